#include "account/ui/signup_email_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/account_form_rules.h"
#include "account/ai_consent_service.h"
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

namespace {

std::optional<QString> translated(const std::optional<QString> &key) {
    if (!key) return std::nullopt;
    return Transloco::tr(*key);
}

}  // namespace

SignupEmailPage::SignupEmailPage(IAuthRepository &auth, AiConsentService *consent,
                                 AppRouter &router, bool fromWelcome,
                                 std::function<void()> openPrivacyPage, QWidget *parent)
    : QWidget(parent), _auth(auth), _consent(consent), _router(router), _fromWelcome(fromWelcome) {
    setObjectName(u"signupEmailPage"_s);
    QVBoxLayout *column = nullptr;
    QWidget *card = authCard(column);

    auto *header = new QHBoxLayout;
    header->setSpacing(Tokens::Space::kS);
    auto *back =
        AuthUi::backArrow(Transloco::tr("common.back"), [] { return Theme::colors().textPrimary; });
    _back = back;
    header->addWidget(back);
    header->addWidget(new BrandRow(Tokens::Account::kLogoHeightNarrow), 1);
    column->addLayout(header);
    column->addWidget(AuthUi::title(Transloco::tr("auth.signup_email_title")));
    _errorBox = new AuthMessageBox(AuthMessageBox::Kind::Error);
    column->addWidget(_errorBox);

    auto *names = new QHBoxLayout;
    names->setSpacing(Tokens::Space::kM);
    _firstName = new AuthTextField(Transloco::tr("auth.first_name_label"),
                                   {.objectName = u"firstNameField"_s});
    _lastName = new AuthTextField(Transloco::tr("auth.last_name_label"),
                                  {.objectName = u"lastNameField"_s});
    names->addWidget(_firstName, 1, Qt::AlignTop);
    names->addWidget(_lastName, 1, Qt::AlignTop);
    column->addLayout(names);
    _email = new AuthTextField(Transloco::tr("auth.email_label"),
                               {.leadingIcon = Icon::mail, .objectName = u"emailField"_s});
    _email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(_email);
    _password = new AuthTextField(
        Transloco::tr("auth.password_label"),
        {.password = true, .leadingIcon = Icon::lock, .objectName = u"passwordField"_s});
    column->addWidget(_password);
    _confirmation = new AuthTextField(
        Transloco::tr("auth.confirm_password_label"),
        {.password = true, .leadingIcon = Icon::lock, .objectName = u"confirmPasswordField"_s});
    column->addWidget(_confirmation);
    _consentRow = new ConsentRow(std::move(openPrivacyPage));
    column->addWidget(_consentRow);
    _submit = AuthUi::primaryButton(Transloco::tr("auth.sign_up_button"), u"createAccountButton"_s);
    column->addWidget(_submit);
    _signIn = AuthUi::addSignInFooter(column);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthScaffold(card, {}));

    connect(_consentRow, &ConsentRow::toggled, this, [this] { refresh(); });
    for (AuthTextField *field : {_firstName, _lastName, _email, _password, _confirmation})
        connect(field, &AuthTextField::submitted, this, [this] { submit(); });
    AuthUi::onClick(_submit, [this] { submit(); });
    AuthUi::onClick(_back, [this] { goBack(); });
    AuthUi::onEscape(this, [this] { goBack(); });
    AuthUi::onClick(_signIn, [this] { _router.go(locationOf(RoutePaths::kLogin)); });
    setFocusProxy(_firstName->edit());
    refresh();
}

void SignupEmailPage::goBack() {
    if (_isLoading) return;
    _router.go(SignupArgs{_fromWelcome}.toLocation(RoutePaths::kSignup));
}

void SignupEmailPage::refresh() {
    _back->setEnabled(!_isLoading);
    for (AuthTextField *field : {_firstName, _lastName, _email, _password, _confirmation})
        field->setLocked(_isLoading);
    _consentRow->setBusy(_isLoading);
    _submit->setEnabled(_consentRow->isChecked() && !_isLoading);
    _submit->setBusy(_isLoading);
    _signIn->setEnabled(!_isLoading);
    _errorBox->setMessage(_errorMessage);
}

bool SignupEmailPage::validate() {
    using namespace AccountFormRules;
    const auto firstName = required(_firstName->text(), u"auth.error_missing_first_name"_s);
    const auto lastName = required(_lastName->text(), u"auth.error_missing_last_name"_s);
    const auto email = required(_email->text(), u"auth.error_missing_email"_s);
    const auto password = signUpPassword(_password->text());
    const auto confirmation = signUpConfirmation(_confirmation->text(), _password->text());
    _firstName->setError(translated(firstName));
    _lastName->setError(translated(lastName));
    _email->setError(translated(email));
    _password->setError(translated(password));
    _confirmation->setError(translated(confirmation));
    return !firstName && !lastName && !email && !password && !confirmation;
}

QCoro::Task<> SignupEmailPage::submit() {
    if (!_consentRow->isChecked() || _isLoading) co_return;
    if (!validate()) co_return;
    QPointer self(this);
    IAuthRepository *auth = &_auth;
    AiConsentService *consent = _consent;
    const QString email = _email->text().trimmed();
    const QString firstName = _firstName->text().trimmed();
    const QString lastName = _lastName->text().trimmed();
    const QString password = _password->text();
    _isLoading = true;
    _errorMessage.reset();
    refresh();
    if (consent) co_await consent->recordAccepted();
    if (!self) co_return;
    QCoro::Task<void> call = auth->signUp(email, firstName, lastName, password);
    const QString otherwise = Transloco::tr("auth.error_unexpected");
    const std::optional<QString> failure = co_await failureTextOf(std::move(call), otherwise);
    if (!self) co_return;
    _isLoading = false;
    if (!failure) {
        refresh();
        _router.go(locationOf(RoutePaths::kVerifyEmail), VerifyEmailArgs{email}.toExtra());
        co_return;
    }
    _errorMessage = failure;
    refresh();
}
