/*
 * Follows the tutor's quota from first talk to refusal, once for a guest and once for a signed-up
 * learner, through the repositories of an app joined to the simulated cloud. Each half first
 * proves that a session opens, then has the cloud mark that owner's quota as spent and tries
 * again. The second attempt must fail and raise the quota signal once. The learner's half also
 * reads the quota status before and after, to show that usage is metered and then counted as
 * exceeded.
 */
#include <QSignalSpy>

#include "account/guest_session_service.h"
#include "data/quota/amplify_quota_repository.h"
#include "data/quota/quota_signal.h"
#include "data/tutor/tutor_repository.h"
#include "journey/journey_fixture.h"

using namespace Qt::StringLiterals;

namespace {

TutorSessionArguments::Fields tutorFields() {
    return {.mode = u"free"_s,
            .targetLanguage = u"de"_s,
            .sourceLanguage = u"en"_s,
            .cefrLevel = u"A1"_s,
            .voiceName = u"Kore"_s};
}

// The "welcome" intent needs both the guest's id and token; without either the arguments'
// constructor throws.
TutorSessionArguments welcomeAsGuest(const GuestSession &session) {
    TutorSessionArguments::Fields fields = tutorFields();
    fields.intent = u"welcome"_s;
    fields.guestId = session.guestId;
    fields.guestToken = session.token;
    return TutorSessionArguments(fields);
}

class GuestJourneyTest : public JourneyTest {
protected:
    static GuestSession startGuest(JourneyApp &app) {
        // value_or(std::nullopt) folds a failed call and a call that found no session into the
        // same empty optional.
        const auto started =
            runTask(app.get<IGuestSessionService>().startSession()).value.value_or(std::nullopt);
        EXPECT_TRUE(started);
        const auto current = runTask(app.get<IGuestSessionService>().getCurrentSession())
                                 .value.value_or(std::nullopt);
        EXPECT_EQ(current, started);
        // ASSERT macros cannot be used in a function that returns a value, so a failed start
        // yields an empty session and the test stops on its empty guestId.
        return started.value_or(GuestSession{});
    }

    static void talkToTheTutor(JourneyApp &app, const GuestSession &session) {
        const auto opened =
            runTask(app.get<ITutorRepository>().startTutorSession(welcomeAsGuest(session)));
        // Guards the dereference of opened.value below. It leaves only this helper, so the calling
        // test carries on after a failure.
        ASSERT_TRUE(opened.ok()) << opened.errorText().toStdString();
        EXPECT_FALSE(opened.value->token().isEmpty());
        EXPECT_TRUE(
            runTask(app.get<ITutorRepository>().logTutorUsage(
                        {u"tutor-model"_s, std::nullopt, 1000, 500, u"2026-12-14T15:00:00Z"_s}))
                .ok());
    }

    // The owner is the key the quota is kept under: a guest's id with "guest:" before it, a
    // learner's id as it stands.
    void spendQuota(const QString &owner) {
        hook(u"quotaSpent"_s, {{u"sub"_s, owner}, {u"spentUsd"_s, 5.0}});
    }

    // The refusal of a spent quota raises exactly one event.
    template <typename Start>
    static void expectOneQuotaEvent(Start start) {
        // The spy has to listen before the refused call starts, or a signal raised during that
        // call would go uncounted.
        QSignalSpy events(&QuotaSignal::instance(), &QuotaSignal::quotaExceeded);
        const auto refused = start();
        EXPECT_FALSE(refused.ok());
        EXPECT_TRUE(isQuotaExceededSignal(refused.errorText()))
            << refused.errorText().toStdString();
        // Lets signals still waiting in the event queue arrive before the count, so a late
        // duplicate is seen too.
        QCoreApplication::processEvents();
        EXPECT_EQ(events.count(), 1);
    }
};

}  // namespace

TEST_F(GuestJourneyTest, AGuestTalksToTheTutorUntilTheQuotaIsSpent) {
    JourneyApp app(cloud, QString());
    const GuestSession session = startGuest(app);
    ASSERT_FALSE(session.guestId.isEmpty());
    talkToTheTutor(app, session);

    spendQuota(u"guest:"_s + session.guestId);
    expectOneQuotaEvent([&] {
        return runTask(app.get<ITutorRepository>().startTutorSession(welcomeAsGuest(session)));
    });

    // Once signed up, the learner's own quota is refused the same way and reads as spent.
    JourneyApp learner(cloud, u"learner-4"_s);
    ITutorRepository &tutor = learner.get<ITutorRepository>();
    // Shares the learner app's own GraphQL client, so the status read is that of the learner who
    // talks to the tutor.
    AmplifyQuotaRepository quota(learner.graphql());
    EXPECT_TRUE(runTask(tutor.startTutorSession(TutorSessionArguments(tutorFields()))).ok());
    EXPECT_TRUE(runTask(tutor.logTutorUsage({u"tutor-model"_s, std::nullopt, 100'000, 50'000,
                                             u"2026-12-14T15:00:00Z"_s}))
                    .ok());
    const auto used = runTask(quota.getStatus());
    ASSERT_TRUE(used.ok()) << used.errorText().toStdString();
    // Checked before the quota is marked as spent, so the amount can only come from the session
    // and the logged usage.
    EXPECT_GT(used.value->spentUsd, 0.0) << "the session and its usage are metered";
    EXPECT_FALSE(used.value->isExceeded());

    spendQuota(u"learner-4"_s);
    expectOneQuotaEvent(
        [&] { return runTask(tutor.startTutorSession(TutorSessionArguments(tutorFields()))); });
    const auto status = runTask(quota.getStatus());
    ASSERT_TRUE(status.ok()) << status.errorText().toStdString();
    EXPECT_TRUE(status.value->isExceeded());
    // percentUsed is a fraction despite its name: a fully spent quota reads as 1.0, not 100.
    EXPECT_DOUBLE_EQ(status.value->percentUsed, 1.0);
}
