#include "account/ui/login_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "account/account_form_rules.h"
#include "account/ui/auth_widgets.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/auth/auth_failures.h"
#include "data/auth/auth_repository.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace A = Tokens::Account;

namespace {

// A thin line, the word, and another line.
QWidget *orDivider() {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto line = [] {
        auto *rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        const auto restyle = [rule] {
            rule->setStyleSheet(
                u"color: %1;"_s.arg(Theme::colors().borderSubtle.name(QColor::HexArgb)));
        };
        restyle();
        QObject::connect(&Theme::instance(), &Theme::changed, rule, restyle);
        return rule;
    };
    layout->addWidget(line(), 1);
    auto *word = new ThemedLabel(Transloco::tr("auth.or"), TextRole::bodySmall);
    word->setColorPicker([](const AppTheme &t) { return t.colors.textTertiary; });
    layout->addWidget(word);
    layout->addWidget(line(), 1);
    return row;
}

}  // namespace

LoginPage::LoginPage(IAuthRepository &auth, AppRouter &router, QWidget *parent)
    : QWidget(parent), _auth(auth), _router(router) {
    setObjectName(u"loginPage"_s);
    QVBoxLayout *column = nullptr;
    QWidget *card = authCard(column);

    _brand = new BrandRow(A::kLogoHeightWide);
    column->addWidget(_brand);
    column->addWidget(AuthUi::title(Transloco::tr("auth.hero_title")));
    _errorBox = new AuthMessageBox(AuthMessageBox::Kind::Error);
    column->addWidget(_errorBox);
    _apple = new ProviderButton(Transloco::tr("auth.continue_apple"),
                                u":/res/images/apple_logo.svg"_s, std::nullopt);
    _apple->setObjectName(u"appleButton"_s);
    column->addWidget(_apple);
    _google = new ProviderButton(Transloco::tr("auth.continue_google"),
                                 u":/res/images/google_logo.svg"_s, std::nullopt);
    _google->setObjectName(u"googleButton"_s);
    column->addWidget(_google);
    column->addWidget(orDivider());

    _email = new AuthTextField(Transloco::tr("auth.email_label"),
                               {.leadingIcon = Icon::mail, .objectName = u"emailField"_s});
    _email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(_email);
    _password = new AuthTextField(
        Transloco::tr("auth.password_label"),
        {.password = true, .leadingIcon = Icon::lock, .objectName = u"passwordField"_s});
    column->addWidget(_password);
    _forgot = AuthUi::link(Transloco::tr("auth.forgot_password"));
    _forgot->setObjectName(u"forgotPasswordLink"_s);
    column->addWidget(_forgot, 0, Qt::AlignRight);
    _submit = AuthUi::primaryButton(Transloco::tr("auth.sign_in"), u"signInButton"_s);
    column->addWidget(_submit);
    _signUp = AuthUi::link(Transloco::tr("auth.sign_up"));
    _signUp->setObjectName(u"signUpLink"_s);
    column->addWidget(AuthUi::footerRow(Transloco::tr("auth.no_account"), _signUp));

    _scaffold = new AuthScaffold(card, {});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scaffold);
    connect(_scaffold, &AuthScaffold::layoutChanged, this, [this](bool wide) {
        _brand->setLogoHeight(wide ? A::kLogoHeightWide : A::kLogoHeightNarrow);
    });
    _brand->setLogoHeight(_scaffold->isWide() ? A::kLogoHeightWide : A::kLogoHeightNarrow);

    AuthUi::onClick(_submit, [this] { signIn(); });
    connect(_email, &AuthTextField::submitted, this, [this] {
        if (!_isLoading) signIn();
    });
    connect(_password, &AuthTextField::submitted, this, [this] {
        if (!_isLoading) signIn();
    });
    AuthUi::onClick(_google, [this] { continueWithGoogle(); });
    AuthUi::onClick(_apple, [this] { continueWithApple(); });
    AuthUi::onClick(_forgot, [this] { _router.push(locationOf(RoutePaths::kForgotPassword)); });
    AuthUi::onClick(_signUp, [this] { _router.go(SignupArgs{}.toLocation()); });
    setFocusProxy(_email->edit());
}

void LoginPage::setLoading(bool loading) {
    _isLoading = loading;
    for (QAbstractButton *control : {static_cast<QAbstractButton *>(_apple),
                                     static_cast<QAbstractButton *>(_google), _forgot, _signUp})
        control->setEnabled(!loading);
    _email->setLocked(loading);
    _password->setLocked(loading);
    _submit->setEnabled(!loading);
    _submit->setBusy(loading);
}

void LoginPage::setError(std::optional<QString> message) {
    _errorMessage = std::move(message);
    _errorBox->setMessage(_errorMessage);
}

QCoro::Task<> LoginPage::signIn() {
    if (_isLoading) co_return;
    const auto emailError =
        AccountFormRules::required(_email->text(), u"auth.error_missing_email"_s);
    const auto passwordError =
        AccountFormRules::required(_password->text(), u"auth.error_missing_password"_s);
    _email->setError(emailError ? std::optional(Transloco::tr(*emailError)) : std::nullopt);
    _password->setError(passwordError ? std::optional(Transloco::tr(*passwordError))
                                      : std::nullopt);
    if (emailError || passwordError) co_return;

    QPointer self(this);
    IAuthRepository *auth = &_auth;
    const QString email = _email->text().trimmed();
    const QString password = _password->text();
    setLoading(true);
    setError(std::nullopt);
    std::optional<QString> failure;
    bool unconfirmed = false;
    try {
        co_await auth->signIn(email, password);
    } catch (const AuthFailure &error) {
        if (error.kind() == AuthFailure::Kind::UserNotConfirmed)
            unconfirmed = true;
        else
            failure = error.message();
    } catch (...) {
        failure = Transloco::tr("auth.error_unexpected");
    }
    if (!self) co_return;
    setLoading(false);
    if (unconfirmed) {
        _router.go(locationOf(RoutePaths::kVerifyEmail), VerifyEmailArgs{email}.toExtra());
        co_return;
    }
    if (failure) setError(failure);
}

QCoro::Task<> LoginPage::continueWithGoogle() {
    QPointer self(this);
    IAuthRepository *auth = &_auth;
    std::optional<QString> failure;
    try {
        co_await auth->signInWithGoogleNative();
    } catch (...) {
        const QString text = describeException(std::current_exception());
        diag::print(u"[LoginPage] Google Sign-In error: "_s + text);
        failure = u"Google Sign-In failed: "_s + text;
    }
    if (!self) co_return;
    if (failure) setError(failure);
}

QCoro::Task<> LoginPage::continueWithApple() {
    if (_isLoading) co_return;
    QPointer self(this);
    IAuthRepository *auth = &_auth;
    setLoading(true);
    setError(std::nullopt);
    std::optional<QString> failure;
    try {
        co_await auth->signInWithApple();
    } catch (...) {
        const QString text = describeException(std::current_exception());
        diag::print(u"[LoginPage] Apple Sign-In error: "_s + text);
        const AccountFormRules::AppleSignInOutcome outcome =
            AccountFormRules::appleSignInOutcome(text);
        if (outcome.cancelled) {
            diag::print(u"[LoginPage] User canceled Apple Sign-In"_s);
        } else {
            if (outcome.developerNote)
                diag::print(u"[LoginPage] Apple Sign-In setup: "_s + *outcome.developerNote);
            failure = outcome.message;
        }
    }
    if (!self) co_return;
    setLoading(false);
    if (failure) setError(failure);
}
