/*
 * Checks how the service turns the signed-in account and the stored profile into what a tutor
 * session needs: a level label, a personalization map, a name to address and a topic. Each test
 * first puts the fakes and the profile into a known state, then builds the service, which lets its
 * queued start-up work run before anything is read. Stored preferences reach the service through
 * the profile, so a test that writes them directly has to initialize the profile again.
 */
#include "account/user_context_service.h"

#include "account/account_fakes.h"
#include "app/frame_fixture.h"
#include "core/diagnostics.h"

using namespace Qt::StringLiterals;

namespace {

class UserContextServiceTest : public FrameFixture {
protected:
    // The default account has an address and a two-word given name, from which the tests expect
    // "Ada" as the name to address.
    UserContextServiceTest() {
        userPool.user = {u"learner-1"_s, u"ada@example.com"_s};
        userPool.attributes = {{u"email"_s, u"ada@example.com"_s},
                               {u"given_name"_s, u"Ada Augusta"_s}};
    }

    std::unique_ptr<UserContextService> makeService() {
        auto service = std::make_unique<UserContextService>(profile, userPool, currentUser, time);
        // Work that was queued while the service was built runs here, so a test sees the service
        // after its first pass over the event loop.
        QCoreApplication::processEvents();
        return service;
    }

    // The service is built on this fake, so it must outlive each service. As a fixture member it
    // does, since the services are locals of the tests.
    FakeUserPoolClient userPool;
};

TEST_F(UserContextServiceTest, TheLearningProfileMapsLevelNamesAndRefusesAnUnknownOne) {
    storeFinishedProfile(u"de"_s);
    signIn();
    auto service = makeService();
    // Names with a space or an underscore and plain codes must all end in a CEFR label: "Upper
    // Intermediate" and "UPPER_INTERMEDIATE" both give B2, and "c2" gives C2.
    for (const auto &[level, label] :
         {std::pair{u"Upper Intermediate"_s, u"B2"_s}, std::pair{u"UPPER_INTERMEDIATE"_s, u"B2"_s},
          std::pair{u"beginner"_s, u"A1"_s}, std::pair{u"c2"_s, u"C2"_s}}) {
        SCOPED_TRACE(level.toStdString());
        // The profile keeps levels upper-cased; the mapping ignores case either way.
        await(preferences.setCefrLevel(level));
        // The level was written to the preferences behind the profile's back, so the profile has
        // to read them again. The one service then returns the new label, which shows that it
        // reads the profile at each call.
        await(profile.initialize());
        EXPECT_EQ(service->learningProfile().cefrLevelLabel(), label);
    }
    await(preferences.setCefrLevel(u"fluent"_s));
    await(profile.initialize());
    // The message is part of what is checked, so the exception is caught by hand. Without the
    // ADD_FAILURE a call that does not throw would pass unnoticed.
    try {
        (void)service->learningProfile();
        ADD_FAILURE() << "an unknown level is refused";
    } catch (const LearningProfileNotConfiguredException &error) {
        EXPECT_EQ(error.message(), u"CEFR level is not configured. Please complete onboarding."_s);
    }
    // Signing out must lead to the same exception as an unusable level, so callers have one case
    // to handle.
    signOut();
    EXPECT_THROW((void)service->learningProfile(), LearningProfileNotConfiguredException);
}

TEST_F(UserContextServiceTest, ThePersonalizationMapHoldsOnlyWhatIsKnownInOrder) {
    signIn();
    await(profile.setInterests({u"travel_adventure"_s, u"knitting"_s}));
    // An empty motivation and a goal of 0 are treated differently: the map keeps "motivation" as
    // an empty string but leaves "dailyGoalMinutes" out.
    await(profile.setMotivation(QString()));
    await(profile.setDailyGoalMinutes(0));
    auto service = makeService();
    // Comparing the whole JSON text also fixes the order of the keys. The known interest is
    // expanded to a title and a focus, while "knitting" passes through as typed.
    EXPECT_EQ(
        service->personalizationInput().toJsonString(),
        uR"({"userName":"Ada","interests":["Travel & Nature: Focus on geography, weather, and storytelling.","knitting"],"motivation":""})"_s);
    // The same service picks up the new goal without being rebuilt, as the map is made afresh on
    // each call.
    await(profile.setDailyGoalMinutes(15));
    EXPECT_EQ(service->personalizationInput()[u"dailyGoalMinutes"].asInteger(), 15);
}

TEST_F(UserContextServiceTest, TheNameToAddressComesFromTheProfileOrTheAttributesButNeverAPoolId) {
    // Each row gives one set of sources and the name expected from them. Nullopt means that no
    // name is better than a wrong one, as for "google_1234567890", while an address used as user
    // name is passed on whole.
    struct Case {
        const char *name;
        std::optional<QString> displayName;
        UserAttributes attributes;
        QString username;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"the profile's nickname, first word",
         u"  Grace  Hopper "_s,
         {},
         u"g@example.com"_s,
         u"Grace"_s},
        {"the given name",
         std::nullopt,
         {{u"given_name"_s, u"Ada Augusta"_s}},
         u"a@x.com"_s,
         u"Ada"_s},
        {"the full name", std::nullopt, {{u"name"_s, u"Alan Turing"_s}}, u"t@x.com"_s, u"Alan"_s},
        {"a Google account without names", std::nullopt, {}, u"google_1234567890"_s, std::nullopt},
        {"a pool id as user name",
         std::nullopt,
         {},
         u"0123456789abcdef0123456789abcdef"_s,
         std::nullopt},
        {"a custom attribute never matches",
         std::nullopt,
         {{u"custom:name"_s, u"Bob"_s}},
         u"bob@example.com"_s,
         u"bob@example.com"_s},
    };
    signIn();
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // The stored name survives from row to row, so it is removed first. Otherwise "Grace"
        // would win in every row after the first.
        await(storage.remove(u"userProfile.displayName"_s));
        if (row.displayName) await(preferences.setDisplayName(*row.displayName));
        await(profile.initialize());
        // The fake is filled before makeService(), so the new service starts from this row's
        // account.
        userPool.attributes = row.attributes;
        userPool.user = {u"learner-1"_s, row.username};
        auto service = makeService();
        EXPECT_EQ(service->userName(), row.expected);
        EXPECT_EQ(service->userId(), u"learner-1"_s);
    }
}

TEST_F(UserContextServiceTest, TheAddressIsKeptForTheUsageLogAndNeverWrittenToTheLog) {
    // The capture starts before the service exists, so lines logged during its start-up are
    // searched as well.
    diag::ScopedCapture capture;
    signIn();
    auto service = makeService();
    EXPECT_EQ(service->userEmail(), u"ada@example.com"_s);
    // From here on the pool reports a signed-out user. The refresh must cope with the failure and
    // keep the address it already had.
    userPool.currentUserError = std::make_exception_ptr(
        UserPoolException(UserPoolException::Kind::SignedOut, u"signed out"_s));
    await(service->refreshUserProfile());
    EXPECT_EQ(service->userEmail(), u"ada@example.com"_s);
    EXPECT_FALSE(capture.contains(u"ada@example.com"));
}

TEST_F(UserContextServiceTest, SessionTopicsComeFromTheRouteOrTheLearnersInterests) {
    signIn();
    await(profile.setInterests({u"cooking_gastronomy"_s, u"no_such_interest"_s}));
    auto service = makeService();

    // With two interests the odd count falls on the second, an unknown id. The topic is then
    // "Business & Leadership", not the raw id.
    time.setNow(DateTime::fromMillisecondsSinceEpoch(1'000'001, true));  // odd: the second
    service->prepareSessionForStart();
    EXPECT_EQ(service->config().scenarioTopic, u"Business & Leadership"_s);
    EXPECT_EQ(service->config().scenarioDescription,
              u"Today's focus is Business & Leadership. Start the conversation around this."_s);
    service->prepareSessionForStart();  // a topic once set stays
    EXPECT_EQ(service->config().scenarioTopic, u"Business & Leadership"_s);

    // The description comes first and the topic second, the reverse of their order in
    // TutorSessionConfig.
    service->setGuidedSession(u"Practicing: Food"_s, u"Food"_s);
    service->updateCorrectionMode(false);
    EXPECT_EQ(service->config(),
              (TutorSessionConfig{u"scenario"_s, u"Food"_s, u"Practicing: Food"_s, false}));
    // Without arguments the mode goes back to "free", while the topic, the description and the
    // correction flag stay.
    service->setMode();
    EXPECT_EQ(service->config(),
              (TutorSessionConfig{u"free"_s, u"Food"_s, u"Practicing: Food"_s, false}));

    time.setNow(DateTime::fromMillisecondsSinceEpoch(1'000'000, true));
    // A second service is needed because the first keeps the topic it has. The even count falls on
    // the first interest, cooking.
    UserContextService even(profile, userPool, currentUser, time);
    even.prepareSessionForStart();
    EXPECT_EQ(even.config().scenarioTopic, u"Cooking & Food"_s);
    EXPECT_EQ(even.selectedVoice().displayName, u"Sarah"_s);
}

}  // namespace
