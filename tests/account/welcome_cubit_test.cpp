// The welcome holder without widgets: where it starts from the location, the back rule and the
// hand-over to the guest tutor.
#include "account/pages/welcome_cubit.h"

#include <gtest/gtest.h>

#include <memory>

#include "account/guest_session_service.h"
#include "app/frame_fixture.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "support/account_fakes.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the cubit against a real router and profile with a fake guest service, so the tests can
// read the outcome from its state and from the router's location.
class WelcomeHolder : public FrameFixture {
protected:
    WelcomeHolder() : router(bloc, profile) {}

    [[nodiscard]] std::unique_ptr<WelcomeCubit> holder(std::optional<QString> target,
                                                       std::optional<QString> native,
                                                       IGuestSessionService *guests) {
        // The first two services are null, so these tests cover only what the cubit does without
        // them. The guest service is passed in because one test needs it missing.
        const WelcomeCubit::Services services{nullptr, nullptr, guests, &profile};
        return std::make_unique<WelcomeCubit>(services, router, target, native);
    }

    AppRouter router;
    FakeGuestSessions guests;
};

TEST_F(WelcomeHolder, TheLocationDecidesWhereTheWelcomeStarts) {
    using Moment = WelcomeState::Moment;
    // Each row holds the codes given by the location, then the moment and codes expected. "ES" is
    // lowered to "es", the unknown "xx" is dropped, and a target equal to the native language is
    // dropped while the native one stays.
    const struct {
        std::optional<QString> target;
        std::optional<QString> native;
        Moment moment;
        std::optional<QString> nativeCode;
        std::optional<QString> targetCode;
    } rows[] = {
        {std::nullopt, std::nullopt, Moment::Hello, std::nullopt, std::nullopt},
        {u"ES"_s, std::nullopt, Moment::Hello, std::nullopt, u"es"_s},
        {u"xx"_s, std::nullopt, Moment::Hello, std::nullopt, std::nullopt},
        {u"es"_s, u"de"_s, Moment::TargetPick, u"de"_s, u"es"_s},
        {u"de"_s, u"de"_s, Moment::TargetPick, u"de"_s, std::nullopt},
    };
    for (const auto &row : rows) {
        // The codes serve as the row's name in a failure, with "-" for one that is absent, as in
        // "es / -".
        const QString trace = row.target.value_or(u"-"_s) + u" / " + row.native.value_or(u"-"_s);
        SCOPED_TRACE(trace.toStdString());
        auto cubit = holder(row.target, row.native, &guests);
        EXPECT_EQ(cubit->state().moment, row.moment);
        EXPECT_EQ(cubit->state().nativeCode, row.nativeCode);
        EXPECT_EQ(cubit->state().targetCode, row.targetCode);
    }
}

TEST_F(WelcomeHolder, TheNativePickMovesToTheTargetStepThroughTheLocation) {
    auto cubit = holder(u"es"_s, std::nullopt, &guests);
    cubit->back();
    EXPECT_EQ(cubit->state().moment, WelcomeState::Moment::Hello) << "no back from the greeting";
    cubit->greeted();
    ASSERT_EQ(cubit->state().moment, WelcomeState::Moment::NativePick);
    // The preset target was also "es", so this pick must clear it, and the new location carries
    // the native language alone.
    runTask(cubit->pick(u"es"_s));
    EXPECT_EQ(cubit->state().nativeCode, u"es"_s);
    EXPECT_FALSE(cubit->state().targetCode) << "the native language is no target";
    EXPECT_EQ(router.location(), (WelcomeArgs{std::nullopt, u"es"_s}.toLocation()));
}

TEST_F(WelcomeHolder, TheTargetPickSeedsTheProfileAndOpensTheGuestTutor) {
    // A native language in the location starts the cubit on the target step, so the single pick
    // below counts as the target.
    auto cubit = holder(std::nullopt, u"en"_s, &guests);
    runTask(cubit->pick(u"de"_s));
    EXPECT_EQ(guests.starts, 1);
    EXPECT_EQ(profile.state().nativeLanguageCode, u"en"_s);
    EXPECT_EQ(profile.state().targetLanguageCode, u"de"_s);
    EXPECT_EQ(router.location(), TutorArgs::guestWelcome(u"en"_s, u"de"_s).toLocation());
}

TEST_F(WelcomeHolder, AHandOverThatCannotHaveAGuestSessionReturnsToTheTargetStep) {
    guests.refuse = true;
    // The same hand-over fails in two ways, by a service that refuses and by no service at all.
    // Only the error text may differ; the state must be equally usable after both.
    for (IGuestSessionService *service : {static_cast<IGuestSessionService *>(&guests),
                                          static_cast<IGuestSessionService *>(nullptr)}) {
        auto cubit = holder(std::nullopt, u"en"_s, service);
        runTask(cubit->pick(u"de"_s));
        const WelcomeState &state = cubit->state();
        EXPECT_EQ(state.moment, WelcomeState::Moment::TargetPick);
        // The hand-off flag must be down again after the failure, so that the learner is not stuck
        // on the target step and can go back.
        EXPECT_FALSE(state.handingOff);
        EXPECT_EQ(state.errorText, Transloco::tr(service ? "welcome.error_guest_session"
                                                         : "welcome.error_service_unavailable"));
        EXPECT_TRUE(state.canGoBack());
        // Going back drops the failed target along with its error text, so the native step opens
        // without a stale message.
        cubit->back();
        EXPECT_EQ(cubit->state().moment, WelcomeState::Moment::NativePick);
        EXPECT_FALSE(cubit->state().targetCode);
        EXPECT_FALSE(cubit->state().errorText);
    }
}

}  // namespace
