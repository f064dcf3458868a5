// Renders every account and onboarding screen, in each state worth looking at, at 800 and
// 1400 pixels wide in the light and the dark theme. Runs only when VAMU_SCREENSHOT_DIR names
// the folder for the pictures.
#include <QDir>
#include <QToolButton>
#include <functional>

#include "account/ui/add_language_page.h"
#include "account/ui/forgot_password_page.h"
#include "account/ui/language_pill.h"
#include "account/ui/welcome_page.h"
#include "account_ui/account_screens_fixture.h"
#include "app/state/active_languages_cubit.h"
#include "app/state/user_profile_cubit.h"
#include "ui/motion.h"
#include "ui/screenshot.h"
#include "ui/style/theme.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A test hands scene() a name and a lambda that leads to a state. For the light and then the dark
// theme, scene() builds a new window, runs the lambda and calls shoot(), which saves both widths,
// so one scene yields four pictures. The lambda runs twice against the same application and
// account data, so it has to work a second time on what its first run left behind.
class AccountScreenshots : public AccountScreens {
protected:
    void SetUp() override {
        folder = qEnvironmentVariable("VAMU_SCREENSHOT_DIR");
        // GTEST_SKIP returns from SetUp here, before the clock and the base fixture are set up.
        // GoogleTest still calls TearDown afterwards, so TearDown has to bear running without
        // them.
        if (folder.isEmpty()) GTEST_SKIP() << "set VAMU_SCREENSHOT_DIR to render the screens";
        QDir().mkpath(folder);
        // From here on motion follows a clock that moves when a test advances it, so a picture
        // does not depend on how fast the machine is.
        Motion::setClockForTesting(&clock);
        AccountScreens::SetUp();
    }
    void TearDown() override {
        AccountScreens::TearDown();
        // The clock is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        Motion::setClockForTesting(nullptr);
        // The theme belongs to the whole process and scene() ends in the dark one, which the next
        // test would otherwise inherit.
        Theme::instance().setDark(false);
    }

    void shoot(const QString &name) {
        for (const int width : {800, 1400}) {
            host->resize(width, 900);
            // Lets posted resize and layout events run before the picture is taken. Both widths
            // show the same page object, so the state is not built again between them.
            QCoreApplication::processEvents();
            // Scene "login" in the dark theme at 1400 pixels becomes login-dark-1400.png. The
            // first arg() call fills the three texts together and leaves %4 for the width.
            const QString file =
                u"%1/%2-%3-%4.png"_s.arg(folder, name, dark ? u"dark"_s : u"light"_s).arg(width);
            EXPECT_TRUE(Screenshot::save(host.get(), QSize(width, 900), file))
                << file.toStdString();
        }
    }
    void scene(const QString &name, const std::function<void()> &setUp) {
        for (const bool isDark : {false, true}) {
            dark = isDark;
            Theme::instance().setDark(isDark);
            // Leaves the page that the previous run ended on, so that the new window starts from
            // the root and the lambda does its own navigation.
            router->go(locationOf(RoutePaths::kRoot));
            // A new window: the page on top is made afresh in this theme.
            host = std::make_unique<NavigationHost>(*router, routes,
                                                    RouteContext{app->registry(), *router});
            host->resize(1000, 900);
            host->show();
            // Runs after show(), because pill() looks for visible widgets. A failed ASSERT inside
            // the lambda leaves just the lambda, so the picture is still taken.
            setUp();
            shoot(name);
        }
    }
    LanguagePill *pill(const QString &code) const {
        // Pills for the same language can exist more than once under one object name, so the first
        // visible one is taken. The result is null when none is visible.
        for (auto *pill : screen()->findChildren<LanguagePill *>(u"languagePill_"_s + code))
            if (pill->isVisible()) return pill;
        return nullptr;
    }

    QString folder;
    bool dark = false;
    Motion::ManualClock clock;
};

TEST_F(AccountScreenshots, SignedOutScreens) {
    // The wrong-password, email-taken and reset scenes below all rely on this address being
    // registered already.
    createConfirmedAccount(u"shown@example.com"_s, u"Correct-Horse-9"_s);
    scene(u"login"_s, [&] { router->go(locationOf(RoutePaths::kLogin)); });
    scene(u"login-empty-fields"_s, [&] {
        router->go(locationOf(RoutePaths::kLogin));
        click(u"signInButton"_s);
    });
    scene(u"login-wrong-password"_s, [&] {
        router->go(locationOf(RoutePaths::kLogin));
        type(u"emailField"_s, u"shown@example.com"_s);
        type(u"passwordField"_s, u"not-the-one"_s);
        click(u"signInButton"_s);
        // The refusal arrives after the click has returned. Without this wait the picture could
        // show the form before its error.
        runUntil([&] { return !errorBox().isEmpty(); });
    });
    scene(u"signup"_s, [&] { router->go(SignupArgs{}.toLocation()); });
    scene(u"signup-welcome-consented"_s, [&] {
        router->go(SignupArgs{true}.toLocation());
        tickConsent();
    });
    scene(u"signup-email"_s, [&] {
        router->go(SignupArgs{}.toLocation(RoutePaths::kSignupEmail));
        tickConsent();
    });
    scene(u"signup-email-empty-fields"_s, [&] {
        router->go(SignupArgs{}.toLocation(RoutePaths::kSignupEmail));
        tickConsent();
        click(u"createAccountButton"_s);
    });
    scene(u"signup-email-password-rules"_s, [&] {
        router->go(SignupArgs{}.toLocation(RoutePaths::kSignupEmail));
        type(u"firstNameField"_s, u"Ada"_s);
        type(u"lastNameField"_s, u"Lovelace"_s);
        type(u"emailField"_s, u"ada@example.com"_s);
        // The two password entries are short and also differ from each other, which gives the form
        // more than one thing to object to.
        type(u"passwordField"_s, u"short"_s);
        type(u"confirmPasswordField"_s, u"shorter"_s);
        tickConsent();
        click(u"createAccountButton"_s);
    });
    scene(u"signup-email-taken"_s, [&] {
        router->go(SignupArgs{}.toLocation(RoutePaths::kSignupEmail));
        type(u"firstNameField"_s, u"Ada"_s);
        type(u"lastNameField"_s, u"Lovelace"_s);
        type(u"emailField"_s, u"shown@example.com"_s);
        type(u"passwordField"_s, u"Correct-Horse-9"_s);
        type(u"confirmPasswordField"_s, u"Correct-Horse-9"_s);
        tickConsent();
        click(u"createAccountButton"_s);
        runUntil([&] { return !errorBox().isEmpty(); });
    });
    const auto verify = [&] {
        router->go(locationOf(RoutePaths::kVerifyEmail),
                   VerifyEmailArgs{u"new@example.com"_s}.toExtra());
    };
    scene(u"verify-email"_s, verify);
    scene(u"verify-email-short-code"_s, [&] {
        verify();
        type(u"codeField"_s, u"123"_s);
        click(u"verifyButton"_s);
    });
    scene(u"verify-email-resent-and-refused"_s, [&] {
        // The second theme signs up the same address again, which may be refused. The "|| true"
        // accepts either answer, since the scene needs the account to exist and not to be new.
        ASSERT_TRUE(runTask(app->get<IAuthRepository>().signUp(u"pending@example.com"_s, u"P"_s,
                                                               u"E"_s, u"Correct-Horse-9"_s))
                        .ok() ||
                    true);
        router->go(locationOf(RoutePaths::kVerifyEmail),
                   VerifyEmailArgs{u"pending@example.com"_s}.toExtra());
        click(u"resendLink"_s);
        // The resend is answered before the wrong code goes out, so the two requests do not
        // overlap.
        runUntil([&] {
            auto *info = screen()->findChild<AuthMessageBox *>(u"infoBox"_s);
            return info && info->isVisible();
        });
        type(u"codeField"_s, u"000000"_s);
        click(u"verifyButton"_s);
        runUntil([&] { return !errorBox().isEmpty(); });
    });
    scene(u"forgot-password"_s, [&] { router->go(locationOf(RoutePaths::kForgotPassword)); });
    scene(u"forgot-password-no-email"_s, [&] {
        router->go(locationOf(RoutePaths::kForgotPassword));
        click(u"submitButton"_s);
    });
    scene(u"forgot-password-reset-rules"_s, [&] {
        router->go(locationOf(RoutePaths::kForgotPassword));
        type(u"emailField"_s, u"shown@example.com"_s);
        click(u"submitButton"_s);
        auto *page = qobject_cast<ForgotPasswordPage *>(screen());
        // The same button serves both steps: its first click requests the code, and once
        // codeSent() holds, its second click submits the new password.
        runUntil([&] { return page->codeSent(); });
        type(u"newPasswordField"_s, u"short"_s);
        click(u"submitButton"_s);
    });
}

TEST_F(AccountScreenshots, WelcomeFlow) {
    scene(u"welcome-hello"_s, [&] { router->go(WelcomeArgs{u"es"_s}.toLocation()); });
    scene(u"welcome-native"_s, [&] {
        router->go(WelcomeArgs{}.toLocation());
        // The greeting scene above leaves the clock standing. Moving it 1500 ms takes the page
        // past the greeting without real waiting.
        clock.advance(1500ms);
    });
    scene(u"welcome-target"_s, [&] {
        router->go(WelcomeArgs{u"es"_s}.toLocation());
        clock.advance(1500ms);
        click(pill(u"de"_s));
        // Picking a language moves the page on, so the picture waits until the page itself reports
        // the target choice.
        runUntil([&] {
            return qobject_cast<WelcomePage *>(screen())->moment() ==
                   WelcomePage::Moment::TargetPick;
        });
    });
    scene(u"guest-tutor"_s,
          [&] { router->go(TutorArgs::guestWelcome(u"de"_s, u"es"_s).toLocation()); });
}

TEST_F(AccountScreenshots, AddLanguageFlow) {
    const QString sub = signUpAndSignIn(*app, u"shots@example.com"_s);
    // Opens the page and waits until it has loaded. The null check keeps the condition false,
    // rather than crashing, if another page is on top.
    const auto open = [&] {
        router->go(locationOf(RoutePaths::kAddLanguage));
        auto *page = qobject_cast<AddLanguagePage *>(screen());
        runUntil([&] { return page && page->hasOpened(); });
        return page;
    };
    scene(u"add-language-native"_s, [&] { open(); });
    // The scenes share one account whose data grows, so their order matters: first no native
    // language, then English, then a saved roadmap. The same route opens on a different step each
    // time.
    ASSERT_TRUE(runTask(app->get<UserProfileCubit>().setNativeLanguage(u"en"_s)).ok());
    scene(u"add-language-target"_s, [&] { open(); });
    scene(u"add-language-coarse-level"_s, [&] {
        open();
        click(pill(u"es"_s));
    });
    scene(u"add-language-motivation-work"_s, [&] {
        open();
        click(pill(u"es"_s));
        click(u"coarseCard_B1"_s);
        click(u"motivationPill_work"_s);
        click(u"buildButton"_s);
    });
    Roadmap german = draftRoadmap(sub);
    ASSERT_TRUE(runTask(app->get<IRoadmapRepository>().saveRoadmap(german)).ok());
    // Saving writes to the repository. The cubit has to load again before the pages can see the
    // new roadmap's language.
    ASSERT_TRUE(runTask(app->get<ActiveLanguagesCubit>().loadFromRoadmaps()).ok());
    scene(u"add-language-further-target"_s, [&] {
        open();
        click(pill(u"fr"_s));
        click(u"backChip"_s);
        auto *page = qobject_cast<AddLanguagePage *>(screen());
        // Confirms that going back stayed inside the add-language page rather than leaving it.
        ASSERT_NE(page, nullptr);
    });
    scene(u"add-language-cefr-level"_s, [&] {
        open();
        click(pill(u"fr"_s));
        click(u"cefrPill_B2"_s);
        // Choosing B2 moves on from the level step, so one step back is taken to photograph it.
        click(u"backChip"_s);
    });
}

}  // namespace
