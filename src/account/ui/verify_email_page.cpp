#include "account/ui/verify_email_page.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "account/account_form_rules.h"
#include "account/auth_failure_text.h"
#include "account/ui/auth_widgets.h"
#include "data/auth/auth_repository.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace A = Tokens::Account;

VerifyEmailPage::VerifyEmailPage(IAuthRepository &auth, AppRouter &router, QString email,
                                 QWidget *parent)
    : QWidget(parent), _auth(auth), _router(router), _email(std::move(email)) {
    setObjectName(u"verifyEmailPage"_s);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kL);
    column->addWidget(new BrandRow(A::kLogoHeightWide));
    column->addWidget(AuthUi::title(Transloco::tr("auth.verify_email_title")));
    auto *subtitle = new ThemedLabel(Transloco::tr("auth.verify_subtitle") + u"\n"_s + _email,
                                     TextRole::bodyLarge);
    subtitle->setObjectName(u"subtitle"_s);
    subtitle->setWordWrap(true);
    subtitle->setColorPicker([](const AppTheme &t) { return t.colors.textSecondary; });
    column->addWidget(subtitle);
    _errorBox = new AuthMessageBox(AuthMessageBox::Kind::Error);
    column->addWidget(_errorBox);
    _infoBox = new AuthMessageBox(AuthMessageBox::Kind::Info);
    column->addWidget(_infoBox);
    _code = new AuthTextField(u"Verification Code"_s, {.placeholder = u"000000"_s,
                                                       .maxLength = AccountFormRules::kCodeLength,
                                                       .large = true,
                                                       .objectName = u"codeField"_s});
    _code->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *count = new ThemedLabel(u"0/6"_s, TextRole::bodySmall);
    count->setObjectName(u"codeCount"_s);
    count->setColorPicker([](const AppTheme &t) { return t.colors.textTertiary; });
    count->setAlignment(Qt::AlignRight);
    connect(_code->edit(), &QLineEdit::textChanged, count, [count](const QString &text) {
        count->setText(QString::number(text.size()) + u"/6"_s);
    });
    column->addWidget(_code);
    column->addWidget(count);
    _verify = AuthUi::primaryButton(Transloco::tr("auth.verify_button"), u"verifyButton"_s);
    column->addWidget(_verify);
    _resend = new VamuButton(u"Resend"_s, VamuButton::Variant::Text);
    _resend->setObjectName(u"resendLink"_s);
    _resend->setAccessibleName(u"Resend"_s);
    column->addWidget(AuthUi::footerRow(u"Didn't receive the code? "_s, _resend));
    _backToSignIn = AuthUi::link(u"Back to Sign In"_s);
    _backToSignIn->setObjectName(u"backToSignInLink"_s);
    column->addWidget(_backToSignIn, 0, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthScaffold(content, {.breakpoint = A::kVerifyBreakpoint,
                                                 .panel = AuthScaffold::Panel::Plain,
                                                 .wideSideMargin = A::kVerifyWideSideMargin,
                                                 .narrowSideMargin = A::kVerifyNarrowSideMargin}));

    connect(_code, &AuthTextField::submitted, this, [this] { submit(); });
    AuthUi::onClick(_verify, [this] { submit(); });
    AuthUi::onClick(_resend, [this] { resendCode(); });
    AuthUi::onClick(_backToSignIn, [this] { _router.go(locationOf(RoutePaths::kLogin)); });
    setFocusProxy(_code->edit());
    refresh();
}

void VerifyEmailPage::refresh() {
    _code->setLocked(_isLoading);
    _verify->setEnabled(!_isLoading);
    _verify->setBusy(_isLoading);
    _resend->setEnabled(!_isLoading && !_isResending);
    _resend->setBusy(_isResending);
    _backToSignIn->setEnabled(!_isLoading);
    _errorBox->setMessage(_errorMessage);
    _infoBox->setMessage(_successMessage);
}

QCoro::Task<> VerifyEmailPage::submit() {
    if (_isLoading) co_return;
    const auto codeError = AccountFormRules::verificationCode(_code->text());
    _code->setError(codeError);
    if (codeError) co_return;
    QPointer self(this);
    IAuthRepository *auth = &_auth;
    const QString email = _email;
    const QString code = _code->text().trimmed();
    _isLoading = true;
    _errorMessage.reset();
    refresh();
    QCoro::Task<void> call = auth->confirmSignUp(email, code);
    const QString otherwise = u"An unexpected error occurred."_s;
    const std::optional<QString> failure = co_await failureTextOf(std::move(call), otherwise);
    if (!self) co_return;
    _isLoading = false;
    if (!failure) {
        refresh();
        AuthUi::goToSignIn(this, _router, u"Email verified! Please sign in."_s);
        co_return;
    }
    _errorMessage = failure;
    refresh();
}

QCoro::Task<> VerifyEmailPage::resendCode() {
    if (_isLoading || _isResending) co_return;
    QPointer self(this);
    IAuthRepository *auth = &_auth;
    const QString email = _email;
    _isResending = true;
    _errorMessage.reset();
    _successMessage.reset();
    refresh();
    QCoro::Task<void> call = auth->resendSignUpCode(email);
    const QString otherwise = u"Failed to resend code. Please try again."_s;
    const std::optional<QString> failure = co_await failureTextOf(std::move(call), otherwise);
    if (!self) co_return;
    _isResending = false;
    if (failure)
        _errorMessage = failure;
    else
        _successMessage = u"Verification code resent to "_s + email;
    refresh();
}
