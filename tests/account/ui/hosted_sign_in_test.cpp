// The hosted Apple and Google sign-in as the sign-in screen reports them.
#include "account/ui/account_screens_fixture.h"
#include "account/ui/login_page.h"
#include "core/diagnostics.h"
#include "data/auth/auth_failures.h"
#include "support/frame_fakes.h"

using namespace Qt::StringLiterals;

namespace {

// Each row gives a fake repository one outcome, presses a provider button on a fresh page and
// compares the message on screen with the log. The two can differ: a closed Apple page arrives as
// a failure, yet it is only logged.
TEST_F(AccountScreens, HostedSignInFailuresAsTheLearnerSeesThem) {
    const struct {
        const char *why;
        const char *button;
        // Null means that the call ends without a failure, as for the closed Google page, which
        // must leave no message.
        std::exception_ptr failure;
        QString shown;
        // Empty means that no particular line is looked for, not that the log must be empty.
        QString logged;
    } rows[] = {
        {"a closed Apple page",
         "appleButton",
         std::make_exception_ptr(ServerFailure(u"The user canceled the sign-in."_s)),
         {},
         u"User canceled Apple Sign-In"_s},
        {"an Apple failure", "appleButton",
         std::make_exception_ptr(ServerFailure(u"The browser could not be opened."_s)),
         u"Apple Sign-In failed."_s, u"Apple Sign-In error"_s},
        {"Apple without the e-mail address", "appleButton",
         std::make_exception_ptr(ServerFailure(u"Invalid user attributes: email"_s)),
         u"Apple Sign-In could not finish. Please try again later."_s,
         u"Delete the user of this Apple identity"_s},
        {"a Google network failure", "googleButton", std::make_exception_ptr(NetworkFailure()),
         u"Google Sign-In failed: BackendException: Please check your internet connection."_s,
         u"Google Sign-In error"_s},
        {"a closed Google page", "googleButton", nullptr, {}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        FakeAuthRepository auth;
        // Set before the click, which is what makes the page call the repository.
        auth.callFailure = row.failure;
        AuthFormCubit form(auth, *router);
        LoginPage page(form, *router);
        page.resize(900, 800);
        page.show();
        diag::ScopedCapture log;
        auto *button = page.findChild<QAbstractButton *>(QString::fromLatin1(row.button));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_TRUE(waitUntil([&] { return !page.isLoading(); }));
        EXPECT_EQ(page.errorMessage().value_or(QString()), row.shown);
        if (!row.logged.isEmpty()) {
            EXPECT_TRUE(log.contains(row.logged));
        }
        // No logged line may carry an at sign, so an e-mail address would be noticed in any row.
        for (const QString &line : log.lines()) EXPECT_FALSE(line.contains(u"@"_s));
        EXPECT_TRUE(button->isEnabled());
        if (!row.shown.isEmpty()) {
            EXPECT_FALSE(row.shown.contains(u"Console"_s)) << "no operator guidance on screen";
        }
    }
}

}  // namespace
