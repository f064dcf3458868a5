// The sign-in, sign-up, verification and reset screens against the in-process stand-in,
// driven with the mouse and the keyboard.
#include <QToolButton>

#include "account/ui/account_screens_fixture.h"
#include "account/ui/forgot_password_page.h"
#include "account/ui/login_page.h"
#include "account/ui/signup_email_page.h"
#include "account/ui/verify_email_page.h"
#include "core/diagnostics.h"
#include "frame/i18n/app_localizations.h"
#include "frame/i18n/transloco.h"
#include "ui/keyboard_access.h"
#include "ui/snack_bar.h"
#include "ui/style/theme.h"

using namespace Qt::StringLiterals;

namespace {

// Shared by the accounts created behind the screens and by the forms, so the two match at sign-in.
// At 15 characters it passes the eight-character rule.
const QString kPassword = u"Correct-Horse-9"_s;

// One account goes through four screens. The location checks on the way are ASSERTs because later
// steps look fields up by name, and names such as emailField and passwordField occur on more than
// one screen: after a missed navigation the typing would land in the wrong form.
TEST_F(AccountScreens, SignUpByEmailVerifyAndSignInLandOnTheAddLanguageFlow) {
    router->go(SignupArgs{}.toLocation());
    ASSERT_TRUE(find(u"emailButton"_s));
    EXPECT_FALSE(find(u"emailButton"_s)->isEnabled()) << "no provider before the consent";
    tickConsent();
    click(u"emailButton"_s);
    ASSERT_EQ(location(), u"/signup/email"_s);
    EXPECT_FALSE(find<QCheckBox>(u"consentBox"_s)->isChecked()) << "each screen asks anew";
    EXPECT_FALSE(find(u"createAccountButton"_s)->isEnabled());

    type(u"firstNameField"_s, u"Ada"_s);
    type(u"lastNameField"_s, u"Lovelace"_s);
    // Typed with blanks on both sides; the subtitle and the mailbox lookup below use the address
    // without them.
    type(u"emailField"_s, u"  ada@example.com "_s);
    type(u"passwordField"_s, kPassword);
    type(u"confirmPasswordField"_s, kPassword);
    tickConsent();
    click(u"createAccountButton"_s);
    ASSERT_TRUE(waitForLocation(u"/verify-email"_s)) << location().toStdString();
    EXPECT_TRUE(find<QLabel>(u"subtitle"_s)->text().endsWith(u"\nada@example.com"_s))
        << "the address is handed over trimmed";
    // The stored value is an optional inside an optional: the outer one is empty when the read
    // gave no value, the inner one when nothing is stored under the key. value_or folds both cases
    // into an empty value, which fails the comparison.
    const auto consent =
        runTask(app->storage().getString(u"privacy.aiDataSharingConsentVersion"_s));
    EXPECT_EQ(consent.value.value_or(std::nullopt), u"2026-06-05"_s);

    type(u"codeField"_s, cloud.mailedCode(u"ada@example.com"_s, u"signUp"_s));
    QTest::keyClick(find<QLineEdit>(u"codeField"_s), Qt::Key_Return);
    ASSERT_TRUE(waitForLocation(u"/login"_s));
    // The message is looked up on the host window, not on the verification page, because by now
    // the router shows the sign-in page.
    auto *snacks = SnackBarHost::of(host.get());
    ASSERT_NE(snacks, nullptr);
    EXPECT_EQ(snacks->currentText(), u"Email verified! Please sign in."_s);
    EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(app->get<AuthBloc>().state()))
        << "verification does not sign in";

    EXPECT_EQ(find<QLineEdit>(u"emailField"_s)->text(), u"ada@example.com"_s)
        << "the form opens with the address just verified";
    type(u"passwordField"_s, kPassword);
    QTest::keyClick(find<QLineEdit>(u"passwordField"_s), Qt::Key_Return);
    EXPECT_TRUE(waitForLocation(u"/add-language"_s)) << location().toStdString();
}

// Each row fills the same open form, submits it and compares the error of all five fields, so a
// row also proves that the fields it does not list show none. The consent is ticked once, as no
// row leaves the form.
TEST_F(AccountScreens, TheEmailFormShowsEachFieldRuleUnderItsField) {
    router->go(SignupArgs{}.toLocation(RoutePaths::kSignupEmail));
    tickConsent();
    // The second row sits on the edges of the rules: a single blank passes as a first name, seven
    // characters are one too few for the password, and the confirmation differs from it by a
    // trailing blank alone, so blanks count when the two are compared.
    const struct {
        const char *why;
        QString first, last, email, password, confirmation;
        // Holds only the fields that must complain. For any other field value() returns an empty
        // string, which is what error() must then return.
        QHash<QString, QString> errors;
    } rows[] = {
        {"everything empty",
         {},
         {},
         {},
         {},
         {},
         {{u"firstNameField"_s, u"Please enter your first name"_s},
          {u"lastNameField"_s, u"Please enter your last name"_s},
          {u"emailField"_s, u"Please enter your email"_s},
          {u"passwordField"_s, u"Please enter your password"_s},
          {u"confirmPasswordField"_s, u"Please confirm your password"_s}}},
        {"a short password and a differing confirmation",
         u" "_s,
         u"L"_s,
         u"a@b.c"_s,
         u"1234567"_s,
         u"1234567 "_s,
         {{u"passwordField"_s, u"Password must be at least 8 characters"_s},
          {u"confirmPasswordField"_s, u"Passwords do not match"_s}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        // Ties each column to its field name so that filling and checking run over the same five
        // fields. The hash has no fixed order, which does no harm because nothing is submitted
        // until all fields are filled.
        const QHash<QString, QString> typed{{u"firstNameField"_s, row.first},
                                            {u"lastNameField"_s, row.last},
                                            {u"emailField"_s, row.email},
                                            {u"passwordField"_s, row.password},
                                            {u"confirmPasswordField"_s, row.confirmation}};
        for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
            // type() adds to what a field already holds, so without this the second row's text
            // would follow the first row's.
            find<QLineEdit>(it.key())->clear();
            type(it.key(), it.value());
        }
        click(u"createAccountButton"_s);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            EXPECT_EQ(field(it.key())->error(), row.errors.value(it.key()))
                << it.key().toStdString();
        EXPECT_EQ(location(), u"/signup/email"_s) << "nothing was sent";
    }
    // The second row's address is well formed, so a mailed code would show that the form had been
    // sent in spite of its errors.
    EXPECT_TRUE(cloud.mailedCode(u"a@b.c"_s, u"signUp"_s).isEmpty());
}

TEST_F(AccountScreens, ATakenAddressShowsThePoolsRefusalAndKeepsTheForm) {
    createConfirmedAccount(u"taken@example.com"_s, kPassword);
    router->go(SignupArgs{}.toLocation(RoutePaths::kSignupEmail));
    type(u"firstNameField"_s, u"Bea"_s);
    type(u"lastNameField"_s, u"Taken"_s);
    type(u"emailField"_s, u"taken@example.com"_s);
    type(u"passwordField"_s, kPassword);
    type(u"confirmPasswordField"_s, kPassword);
    tickConsent();
    click(u"createAccountButton"_s);
    // The answer arrives later, through the event loop, so the checks below wait for the message
    // first.
    ASSERT_TRUE(waitUntil([&] { return !errorBox().isEmpty(); }));
    EXPECT_EQ(errorBox(), u"An account with this email already exists."_s);
    EXPECT_EQ(location(), u"/signup/email"_s);
    EXPECT_TRUE(find(u"createAccountButton"_s)->isEnabled());
    EXPECT_EQ(find<QLineEdit>(u"emailField"_s)->text(), u"taken@example.com"_s);
    // The consent is stored although the sign-up was refused. Only its presence is checked, not
    // its value.
    const auto consent =
        runTask(app->storage().getString(u"privacy.aiDataSharingConsentAcceptedAt"_s));
    EXPECT_TRUE(consent.value.value_or(std::nullopt).has_value()) << "the consent stays recorded";
}

// Covers the two kinds of failure: empty fields, which the form reports under each field, and
// refused credentials, which appear in the box above the form's fields as one message.
TEST_F(AccountScreens, SignInFailuresShowTheirTexts) {
    createConfirmedAccount(u"known@example.com"_s, kPassword);
    router->go(locationOf(RoutePaths::kLogin));
    // Empty fields are reported without a request, so the errors can be read straight after the
    // click and the message box stays empty.
    click(u"signInButton"_s);
    EXPECT_EQ(field(u"emailField"_s)->error(), u"Please enter your email"_s);
    EXPECT_EQ(field(u"passwordField"_s)->error(), u"Please enter your password"_s);
    EXPECT_TRUE(errorBox().isEmpty());

    const struct {
        const char *why;
        QString email;
        QString password;
    } rows[] = {{"a wrong password", u"known@example.com"_s, u"Wrong-Horse-1"_s},
                {"an unknown address", u"nobody@example.com"_s, kPassword}};
    // Both rows expect the same text, so the screen does not tell whether an address has an
    // account.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        // A failed attempt leaves the typed values in place, and type() would add to them.
        find<QLineEdit>(u"emailField"_s)->clear();
        find<QLineEdit>(u"passwordField"_s)->clear();
        type(u"emailField"_s, row.email);
        type(u"passwordField"_s, row.password);
        click(u"signInButton"_s);
        // Read straight after the click, while the request is still out: the form is locked until
        // the answer comes.
        EXPECT_TRUE(qobject_cast<LoginPage *>(screen())->isLoading());
        EXPECT_FALSE(find<QLineEdit>(u"emailField"_s)->isEnabled());
        // In the second row this relies on the first row's message being removed when a new
        // attempt starts. A leftover text would end the wait at once, with the form still locked.
        ASSERT_TRUE(waitUntil([&] { return !errorBox().isEmpty(); }));
        EXPECT_EQ(errorBox(), u"Incorrect email or password."_s);
        EXPECT_TRUE(find(u"signInButton"_s)->isEnabled());
        EXPECT_TRUE(find<QLineEdit>(u"emailField"_s)->isEnabled());
    }
}

TEST_F(AccountScreens, AnUnconfirmedAccountIsSentToVerificationWithItsAddress) {
    // Signing up through the repository skips the screens and leaves the account unconfirmed,
    // unlike createConfirmedAccount(). The sign-in below therefore leads to verification although
    // the password is right.
    ASSERT_TRUE(
        runTask(app->get<IAuthRepository>().signUp(u"new@example.com"_s, u"N"_s, u"E"_s, kPassword))
            .ok());
    router->go(locationOf(RoutePaths::kLogin));
    type(u"emailField"_s, u" new@example.com"_s);
    type(u"passwordField"_s, kPassword);
    click(u"signInButton"_s);
    ASSERT_TRUE(waitForLocation(u"/verify-email"_s));
    EXPECT_TRUE(find<QLabel>(u"subtitle"_s)->text().endsWith(u"\nnew@example.com"_s));

    // The two rules of the code field in turn: no digits asks for the code, five digits asks for
    // six.
    click(u"verifyButton"_s);
    EXPECT_EQ(field(u"codeField"_s)->error(), u"Please enter the code"_s);
    type(u"codeField"_s, u"12345"_s);
    click(u"verifyButton"_s);
    EXPECT_EQ(field(u"codeField"_s)->error(), u"Code must be 6 digits"_s);
    // Typed after the 12345 already there: the 6 fills the field and the 7 is dropped.
    type(u"codeField"_s, u"67"_s);
    EXPECT_EQ(find<QLineEdit>(u"codeField"_s)->text(), u"123456"_s) << "a seventh is refused";

    click(u"resendLink"_s);
    // The notice has a box of its own, apart from the error box. The pointer is kept because the
    // same box must still be visible after the failed verification further down.
    auto *info = screen()->findChild<AuthMessageBox *>(u"infoBox"_s);
    ASSERT_TRUE(waitUntil([&] { return info->isVisible(); }));
    EXPECT_EQ(info->text(), u"Verification code resent to new@example.com"_s);
    click(u"verifyButton"_s);
    ASSERT_TRUE(waitUntil([&] { return !errorBox().isEmpty(); }));
    EXPECT_TRUE(info->isVisible()) << "both boxes can show";
    EXPECT_EQ(location(), u"/verify-email"_s);
}

// The reset screen is one page with two stages, told apart by codeSent(): first the address, then
// the code and the new password. The same button submits both, so what a click does depends on the
// stage reached.
TEST_F(AccountScreens, ResetThePasswordThenSignInWithTheNewOne) {
    createConfirmedAccount(u"forgetful@example.com"_s, kPassword);
    router->go(locationOf(RoutePaths::kLogin));
    click(u"forgotPasswordLink"_s);
    ASSERT_EQ(location(), u"/forgot-password"_s);
    EXPECT_TRUE(router->canPop()) << "pushed over the sign-in screen";
    auto *page = qobject_cast<ForgotPasswordPage *>(screen());
    ASSERT_NE(page, nullptr);

    // At this stage a missing address is reported in the message box, not under the field as on
    // the sign-in screen.
    click(u"submitButton"_s);
    EXPECT_EQ(errorBox(), u"Please enter your email."_s);
    type(u"emailField"_s, u"nobody@example.com"_s);
    click(u"submitButton"_s);
    // Waits for the end of loading, not for a message: the box may still hold the text of the
    // empty submit, and waiting for any text could end before the answer.
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(errorBox(), u"User not found."_s);
    EXPECT_FALSE(page->codeSent());

    find<QLineEdit>(u"emailField"_s)->clear();
    type(u"emailField"_s, u"forgetful@example.com"_s);
    QTest::keyClick(find<QLineEdit>(u"emailField"_s), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->codeSent(); }));
    EXPECT_EQ(find<QLabel>(u"title"_s)->text(), u"Reset Password"_s);
    // Once the code is out the address is locked, so the code and the new password go with the
    // address the code was mailed to.
    EXPECT_FALSE(find<QLineEdit>(u"emailField"_s)->isEnabled());
    EXPECT_EQ(find<QLineEdit>(u"emailField"_s)->text(), u"forgetful@example.com"_s);

    // Seven characters and no code: both fields must report at the same submit, not one after the
    // other.
    type(u"newPasswordField"_s, u"1234567"_s);
    click(u"submitButton"_s);
    EXPECT_EQ(field(u"codeField"_s)->error(), u"Required"_s);
    EXPECT_EQ(field(u"newPasswordField"_s)->error(), u"Min 8 chars"_s);

    // The trailing blank belongs to the password. If only one of the reset and sign-in screens
    // trimmed it, the final sign-in would be refused.
    const QString newPassword = u"New-Horse-77 "_s;
    find<QLineEdit>(u"newPasswordField"_s)->clear();
    type(u"newPasswordField"_s, newPassword);
    // The code gets a blank on each side and the reset still succeeds; around a code blanks do not
    // count, unlike in the password.
    type(u"codeField"_s,
         u" "_s + cloud.mailedCode(u"forgetful@example.com"_s, u"resetPassword"_s) + u" "_s);
    click(u"submitButton"_s);
    ASSERT_TRUE(waitForLocation(u"/login"_s));
    EXPECT_EQ(SnackBarHost::of(host.get())->currentText(),
              u"Password reset successfully. Please login."_s);

    EXPECT_EQ(find<QLineEdit>(u"emailField"_s)->text(), u"forgetful@example.com"_s);
    type(u"passwordField"_s, newPassword);
    click(u"signInButton"_s);
    EXPECT_TRUE(waitForLocation(u"/add-language"_s)) << "the password was sent with its blank";
}

TEST_F(AccountScreens, KeyboardUseAsOnAnyDesktopForm) {
    router->go(locationOf(RoutePaths::kLogin));
    auto *email = find<QLineEdit>(u"emailField"_s);
    auto *password = find<QLineEdit>(u"passwordField"_s);
    // The key events below go to a named widget, but Tab moves on from the widget that has the
    // focus, so the focus is set first.
    email->setFocus();
    QTest::keyClick(email, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), password);
    QTest::keyClicks(password, u"secret"_s);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The name says what the next press will do, so it must change together with the echo mode.
    auto *eye = field(u"passwordField"_s)->eyeButton();
    EXPECT_EQ(eye->accessibleName(), u"Show password"_s);
    click(eye);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(eye->accessibleName(), u"Hide password"_s);
    // Looks only at what the keyboard can reach: hidden controls and those that take no focus are
    // passed over. Among the rest, buttons and text fields need a name for screen readers.
    for (QWidget *control : screen()->findChildren<QWidget *>()) {
        if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus) continue;
        if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control)) {
            EXPECT_FALSE(control->accessibleName().isEmpty())
                << control->metaObject()->className() << " " << control->objectName().toStdString();
        }
    }

    // The true argument marks a learner who came from the welcome flow. Escape, pressed inside a
    // text field, must lead back to the sign-up screen with that origin still in the location.
    router->go(SignupArgs{true}.toLocation(RoutePaths::kSignupEmail));
    QTest::keyClick(find<QLineEdit>(u"firstNameField"_s), Qt::Key_Escape);
    EXPECT_EQ(location(), u"/signup?source=welcome"_s);
    EXPECT_TRUE(find(u"subtitle"_s)->isVisible());
}

// The texts the form shows: labels, control texts and the names screen readers read.
QStringList shownTexts(const QWidget *screen) {
    QStringList texts;
    for (const QWidget *view : screen->findChildren<QWidget *>()) {
        // Asks whether the widget would show if the screen did, so the result does not depend on
        // the window itself being on display.
        if (!view->isVisibleTo(screen)) continue;
        if (const auto *label = qobject_cast<const QLabel *>(view))
            texts << label->text() << label->accessibleName();
        if (const auto *control = qobject_cast<const QAbstractButton *>(view))
            texts << control->text() << control->accessibleName();
        // Of a text field only the name is taken, so what was typed is never mistaken for one of
        // the form's texts.
        if (qobject_cast<const QLineEdit *>(view)) texts.append(view->accessibleName());
    }
    return texts;
}

// True when one of the texts is the given one or begins with it (a subtitle followed by the
// address, a sentence followed by its link).
bool showsText(const QStringList &texts, const QString &wanted) {
    // An empty wanted text is a prefix of everything and would match any non-empty list, so the
    // keys checked with this need texts in the table.
    return std::any_of(texts.begin(), texts.end(),
                       [&](const QString &text) { return text.startsWith(wanted); });
}

// A language change while a sign-in form is open: the form stays with what was typed, and
// every text of the table shows in the new language, right to left for Arabic: the messages of
// the fields that failed their rules and the names screen readers read among them.
TEST_F(AccountScreens, ALanguageChangeRewordsTheOpenFormInPlace) {
    // An empty member switches its step off: no typed field means nothing is typed, no keys means
    // the wording is not compared, and no submit function means the form is not sent.
    struct Form {
        const char *name;
        std::function<void(AppRouter &)> open;
        QString typedField;
        QStringList keys;
        // Submits the form with only the typed field filled in, so the others show their rules.
        std::function<void()> submit;
    };
    // The error keys leave out the field that is typed into. For sign-in the e-mail field holds
    // 123456, so only the missing password is listed; for sign-up by e-mail the first name is
    // filled and the other four fields are listed.
    const QList<Form> forms = {
        {"sign-in",
         [](AppRouter &r) { r.go(locationOf(RoutePaths::kLogin)); },
         u"emailField"_s,
         {u"auth.hero_title"_s, u"auth.continue_apple"_s, u"auth.continue_google"_s, u"auth.or"_s,
          u"auth.email_label"_s, u"auth.password_label"_s, u"auth.forgot_password"_s,
          u"auth.sign_in"_s, u"auth.sign_up"_s, u"auth.no_account"_s, u"auth.logo"_s,
          u"auth.show_password"_s, u"auth.error_missing_password"_s},
         [this] { click(u"signInButton"_s); }},
        {"sign-up",
         [](AppRouter &r) { r.go(SignupArgs{true}.toLocation()); },
         QString(),
         {u"auth.welcome_signin_title"_s, u"auth.welcome_signin_subtitle"_s,
          u"auth.continue_apple"_s, u"auth.continue_google"_s, u"auth.continue_email"_s,
          u"auth.ai_consent_label"_s, u"auth.already_have_account"_s, u"auth.sign_in"_s,
          u"auth.logo"_s}},
        {"sign-up by e-mail",
         [](AppRouter &r) { r.go(SignupArgs{}.toLocation(RoutePaths::kSignupEmail)); },
         u"firstNameField"_s,
         {u"auth.signup_email_title"_s, u"auth.first_name_label"_s, u"auth.last_name_label"_s,
          u"auth.email_label"_s, u"auth.password_label"_s, u"auth.confirm_password_label"_s,
          u"auth.ai_consent_label"_s, u"auth.sign_up_button"_s, u"auth.already_have_account"_s,
          u"auth.sign_in"_s, u"common.back"_s, u"auth.logo"_s, u"auth.show_password"_s,
          u"auth.error_missing_last_name"_s, u"auth.error_missing_email"_s,
          u"auth.error_missing_password"_s, u"auth.error_missing_confirm_password"_s},
         [this] {
             // The create button stays disabled until the consent is ticked, and without the
             // submit no field would show its error.
             tickConsent();
             click(u"createAccountButton"_s);
         }},
        {"verification",
         [](AppRouter &r) {
             // The address travels beside the location, not in it, and the page puts it after the
             // subtitle.
             r.go(locationOf(RoutePaths::kVerifyEmail),
                  VerifyEmailArgs{u"ada@example.com"_s}.toExtra());
         },
         u"codeField"_s,
         {u"auth.verify_email_title"_s, u"auth.verify_subtitle"_s, u"auth.verify_button"_s,
          u"auth.logo"_s}},
        // Its texts are fixed: it keeps them and what was typed.
        {"password reset",
         [](AppRouter &r) { r.go(locationOf(RoutePaths::kForgotPassword)); },
         u"emailField"_s,
         {}},
    };
    // Both tables are loaded on their own, so the expected texts do not depend on the interface
    // language in force when they are read.
    const auto english = AppLocalizations::forLocale(QLocale(u"en_US"_s));
    const auto arabic = AppLocalizations::forLocale(QLocale(u"ar_SA"_s));
    for (const Form &form : forms) {
        SCOPED_TRACE(form.name);
        InterfaceLocale::apply(QLocale(u"en_US"_s));
        form.open(*router);
        // The guarded pointer turns null if the page is destroyed. A rebuilt form then fails the
        // comparison below and leaves no dangling pointer behind.
        const QPointer<QWidget> page = screen();
        ASSERT_NE(page, nullptr);
        // Six digits suit each of the typed fields, the code field with its limit of six among
        // them.
        if (!form.typedField.isEmpty()) type(form.typedField, u"123456"_s);
        if (form.submit) form.submit();
        // A message open over the form at the time of the change.
        SnackBarHost *snacks = SnackBarHost::install(host.get());
        // The text is given as a function, so it can be asked for again after the change; a
        // finished string would stay English.
        showWindowSnackBar(page, Icon::info, Qt::darkYellow,
                           [] { return Transloco::tr("auth.session_not_remembered"); });
        // The back arrow's picture, which points the other way right to left.
        const auto arrow = [&page] {
            // Forms without a back button give a null image. The mirrored check is then skipped,
            // and the last comparison holds because two null images are equal.
            auto *back = page->findChild<QAbstractButton *>(u"backButton"_s);
            return back ? back->icon().pixmap(24).toImage() : QImage();
        };
        const QImage leftToRight = arrow();

        InterfaceLocale::apply(QLocale(u"ar_SA"_s));
        // Lets queued events run, so that updates posted by the change have arrived before the
        // texts are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(snacks->currentText(), arabic->translate("auth.session_not_remembered"));
        ASSERT_EQ(screen(), page.data()) << "the form is not built anew";
        EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
        if (!leftToRight.isNull()) {
            EXPECT_NE(arrow(), leftToRight);
        }
        if (!form.typedField.isEmpty()) {
            EXPECT_EQ(find<QLineEdit>(form.typedField)->text(), u"123456"_s);
        }
        const QStringList texts = shownTexts(page);
        for (const QString &key : form.keys) {
            const QString before = english->translate(key).trimmed();
            const QString after = arabic->translate(key).trimmed();
            // With the same text in both languages the two checks below would contradict each
            // other, so such a key cannot be used here.
            ASSERT_NE(before, after) << key.toStdString();
            EXPECT_TRUE(showsText(texts, after)) << key.toStdString();
            EXPECT_FALSE(showsText(texts, before)) << key.toStdString();
        }

        // The way back must restore direction, arrow and texts on the same page. It also leaves
        // English in force for the next form and for later tests.
        InterfaceLocale::apply(QLocale(u"en_US"_s));
        QCoreApplication::processEvents();
        EXPECT_EQ(page->layoutDirection(), Qt::LeftToRight);
        EXPECT_EQ(arrow(), leftToRight);
        for (const QString &key : form.keys)
            EXPECT_TRUE(showsText(shownTexts(page), english->translate(key).trimmed()))
                << key.toStdString();
    }
}

TEST_F(AccountScreens, TabWalksTheSignInFormWithARingOnEachStopAndEnterPressesTheFocusedOne) {
    router->go(locationOf(RoutePaths::kLogin));
    auto *email = find<QLineEdit>(u"emailField"_s);
    auto *password = find<QLineEdit>(u"passwordField"_s);
    // The tab order from top to bottom, with the eye button directly after its password field. The
    // pointers are fetched once, so the walk also relies on the theme change keeping these
    // widgets.
    const QList<QWidget *> expected = {find(u"appleButton"_s),
                                       find(u"googleButton"_s),
                                       email,
                                       password,
                                       field(u"passwordField"_s)->eyeButton(),
                                       find(u"forgotPasswordLink"_s),
                                       find(u"signInButton"_s),
                                       find(u"signUpLink"_s)};
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Theme::instance().setDark(dark);
        // The reason marks the focus as brought by the keyboard, as a real Tab would, which a
        // plain setFocus() does not.
        expected.first()->setFocus(Qt::TabFocusReason);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QWidget *focused = QApplication::focusWidget();
            EXPECT_EQ(focused, expected[i])
                << "stop " << i << " is " << (focused ? focused->metaObject()->className() : "");
            // The failure is already recorded above; going on would use a null pointer.
            if (!focused) break;
            // Every stop shows where the keyboard is: the kit's ring, its own, or the caret.
            const bool ownRing = focused->property(KeyboardAccess::kOwnFocusRing).toBool() ||
                                 qobject_cast<QLineEdit *>(focused);
            // The ring has to be a child of the focused control, so one left behind on the
            // previous stop does not count.
            QWidget *ring = KeyboardAccess::visibleRing();
            EXPECT_TRUE(ownRing || (ring && ring->parentWidget() == focused)) << "stop " << i;
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        // Back from the first field to the provider buttons.
        email->setFocus(Qt::BacktabFocusReason);
        QTest::keyClick(email, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), find(u"googleButton"_s));
    }
    // The theme is shared by the whole process and the loop ends in dark, so later tests would
    // otherwise inherit it.
    Theme::instance().setDark(false);

    // Enter on the focused sign-in button submits, as a click does; Space too.
    find(u"signInButton"_s)->setFocus(Qt::TabFocusReason);
    // The key goes to whatever holds the focus, not to the button by name, so a button that failed
    // to take the focus would be noticed. The form is still empty, and the e-mail rule proves the
    // submit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(
        waitUntil([&] { return field(u"emailField"_s)->error() == u"Please enter your email"_s; }));
    createConfirmedAccount(u"keys@example.com"_s, kPassword);
    type(u"emailField"_s, u"keys@example.com"_s);
    type(u"passwordField"_s, kPassword);
    find(u"signInButton"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(waitForLocation(u"/add-language"_s)) << location().toStdString();
}

TEST_F(AccountScreens, AtEightHundredPixelsTheFormsShowAllThatWasTyped) {
    // A field too narrow for its text scrolls it, and the first letters leave the field.
    const auto showsAll = [](QLineEdit *edit) {
        // The check compares how far the caret moves from an empty field to the end of the text
        // with the width of that text. A scrolled field keeps its caret inside the edge, so the
        // distance comes out too short.
        const QString text = edit->text();
        // The scroll follows the caret when the field paints.
        edit->clear();
        // repaint() paints at once, where update() would only queue it and the caret would be read
        // too early.
        edit->repaint();
        const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        edit->setText(text);
        edit->end(false);
        edit->repaint();
        // With the empty caret at 10 and a text 150 pixels wide, an unscrolled caret ends at 160
        // and 150 passes against 149. If the field stopped it at 130, the 120 would fail. The one
        // pixel allows for rounding.
        const int advance = edit->fontMetrics().horizontalAdvance(text);
        return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() - start >= advance - 1;
    };
    host->resize(800, 900);
    const struct {
        QUrl location;
        QHash<QString, QString> typed;
    } forms[] = {
        {SignupArgs{}.toLocation(RoutePaths::kSignupEmail),
         {{u"firstNameField"_s, u"Augusta"_s},
          {u"lastNameField"_s, u"Lovelace"_s},
          {u"emailField"_s, u"ada.lovelace@example.com"_s}}},
        {locationOf(RoutePaths::kLogin), {{u"emailField"_s, u"ada.lovelace@example.com"_s}}},
    };
    for (const auto &form : forms) {
        router->go(form.location);
        // Lets the layout settle, so the fields are measured at their final width.
        QCoreApplication::processEvents();
        for (auto typed = form.typed.cbegin(); typed != form.typed.cend(); ++typed) {
            SCOPED_TRACE(
                QString(AppLocation::text(form.location) + u" "_s + typed.key()).toStdString());
            type(typed.key(), typed.value());
            auto *edit = find<QLineEdit>(typed.key());
            EXPECT_TRUE(showsAll(edit)) << "field " << edit->width() << " px wide for "
                                        << edit->fontMetrics().horizontalAdvance(edit->text());
        }
    }
}

TEST_F(AccountScreens, TheHeroPictureShowsOnlyAboveTheBreakpoint) {
    // Each row names the last width without the picture: sign-in and sign-up hide it at 600 and
    // show it at 601, verification hides it at 800 and shows it at 801.
    const struct {
        QString path;
        int narrowest;  // the widest window that is still narrow
    } rows[] = {{u"/login"_s, 600}, {u"/signup"_s, 600}, {u"/verify-email"_s, 800}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        router->go(AppLocation::fromText(row.path));
        auto *hero = find(u"heroPicture"_s);
        // Both widths are tried on the same open page, so the picture has to follow a resize and
        // not just the width at which the page was opened.
        host->resize(row.narrowest, 700);
        QCoreApplication::processEvents();
        EXPECT_FALSE(hero->isVisible());
        host->resize(row.narrowest + 1, 700);
        QCoreApplication::processEvents();
        EXPECT_TRUE(hero->isVisible());
    }
}

TEST_F(AccountScreens, TheCardFitsItsPanelAtEveryWidth) {
    // Beside the picture the form panel has four tenths of the window: at 800 it used to be
    // narrower than the card, which cut off the footer's link. (Just above the breakpoint the
    // panel is still a little narrower than the card's narrowest form.)
    const struct {
        QString path;
        QString link;
    } screens[] = {{u"/login"_s, u"signUpLink"_s}, {u"/signup"_s, u"signInLink"_s}};
    for (const auto &screen : screens) {
        router->go(AppLocation::fromText(screen.path));
        // The first two widths have no picture beside the form; from 660 on the panel shares the
        // window with it. The same page is resized through all of them.
        for (const int width : {360, 600, 660, 700, 800, 1000, 1400}) {
            SCOPED_TRACE(QString(screen.path + u" at "_s + QString::number(width)).toStdString());
            host->resize(width, 760);
            QCoreApplication::processEvents();
            QWidget *viewport = find(u"scrollViewport"_s);
            QWidget *link = find(screen.link);
            ASSERT_TRUE(viewport && link);
            // Content wider than the viewport would be cut off at the side.
            EXPECT_LE(find(u"scrollContent"_s)->width(), viewport->width());
            // A link squeezed below its size hint would lose part of its text even while inside
            // the panel.
            EXPECT_GE(link->width(), link->sizeHint().width());
            // The link's place is taken in viewport coordinates. QRect::right() is the last pixel
            // inside, so a link 60 wide at 300 ends at 359 and just fits a viewport 360 wide.
            const QRect shown(link->mapTo(viewport, QPoint(0, 0)), link->size());
            EXPECT_LE(shown.right(), viewport->rect().right());
            EXPECT_GE(shown.left(), 0);
        }
    }
}

}  // namespace
