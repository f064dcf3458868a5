#include "account/ui/signup_page.h"

#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

#include "account/ai_consent_service.h"
#include "account/ui/auth_widgets.h"
#include "core/exceptions.h"
#include "data/auth/auth_repository.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"

using namespace Qt::StringLiterals;

SignupPage::SignupPage(IAuthRepository &auth, AiConsentService *consent, AppRouter &router,
                       bool fromWelcome, std::function<void()> openPrivacyPage, QWidget *parent)
    : QWidget(parent), _auth(auth), _consent(consent), _router(router), _fromWelcome(fromWelcome) {
    setObjectName(u"signupPage"_s);
    QVBoxLayout *column = nullptr;
    QWidget *card = authCard(column);
    column->addWidget(new BrandRow(Tokens::Account::kLogoHeightWide));
    column->addWidget(AuthUi::title(
        Transloco::tr(fromWelcome ? "auth.welcome_signin_title" : "auth.hero_title")));
    if (fromWelcome) {
        auto *subtitle =
            new ThemedLabel(Transloco::tr("auth.welcome_signin_subtitle"), TextRole::bodyLarge);
        subtitle->setObjectName(u"subtitle"_s);
        subtitle->setWordWrap(true);
        subtitle->setColorPicker([](const AppTheme &t) { return t.colors.textSecondary; });
        column->addWidget(subtitle);
    }
    _errorBox = new AuthMessageBox(AuthMessageBox::Kind::Error);
    column->addWidget(_errorBox);
    _apple = new ProviderButton(Transloco::tr("auth.continue_apple"),
                                u":/res/images/apple_logo.svg"_s, std::nullopt);
    _apple->setObjectName(u"appleButton"_s);
    _google = new ProviderButton(Transloco::tr("auth.continue_google"),
                                 u":/res/images/google_logo.svg"_s, std::nullopt);
    _google->setObjectName(u"googleButton"_s);
    _email = new ProviderButton(Transloco::tr("auth.continue_email"), QString(), Icon::mail);
    _email->setObjectName(u"emailButton"_s);
    column->addWidget(_apple);
    column->addWidget(_google);
    column->addWidget(_email);
    _consentRow = new ConsentRow(std::move(openPrivacyPage));
    column->addWidget(_consentRow);
    _signIn = AuthUi::addSignInFooter(column);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthScaffold(card, {}));

    connect(_consentRow, &ConsentRow::toggled, this, [this] { refresh(); });
    AuthUi::onClick(_apple, [this] { continueWithApple(); });
    AuthUi::onClick(_google, [this] { continueWithGoogle(); });
    AuthUi::onClick(_email, [this] { continueWithEmail(); });
    AuthUi::onClick(_signIn, [this] { _router.go(locationOf(RoutePaths::kLogin)); });
    setFocusProxy(_consentRow->checkBox());
    refresh();
}

void SignupPage::refresh() {
    const bool usable = _consentRow->isChecked() && !_isLoading;
    _apple->setEnabled(usable);
    _google->setEnabled(usable);
    _email->setEnabled(usable);
    _apple->setBusy(_isLoading);
    _signIn->setEnabled(!_isLoading);
    _consentRow->setBusy(_isLoading);
    _errorBox->setMessage(_errorMessage);
}

void SignupPage::continueWithEmail() {
    if (!_consentRow->isChecked() || _isLoading) return;
    if (_consent) _consent->recordAccepted();
    _router.go(SignupArgs{_fromWelcome}.toLocation(RoutePaths::kSignupEmail));
}

QCoro::Task<> SignupPage::continueWithGoogle() {
    if (!_consentRow->isChecked() || _isLoading) co_return;
    QPointer self(this);
    IAuthRepository *auth = &_auth;
    AiConsentService *consent = _consent;
    if (consent) co_await consent->recordAccepted();
    if (!self) co_return;
    std::optional<QString> failure;
    try {
        co_await auth->signInWithGoogleNative();
    } catch (...) {
        failure = u"Google Sign-In failed: "_s + describeException(std::current_exception());
    }
    if (!self || !failure) co_return;
    _errorMessage = failure;
    refresh();
}

QCoro::Task<> SignupPage::continueWithApple() {
    if (!_consentRow->isChecked() || _isLoading) co_return;
    QPointer self(this);
    IAuthRepository *auth = &_auth;
    AiConsentService *consent = _consent;
    _isLoading = true;
    _errorMessage.reset();
    refresh();
    std::optional<QString> failure;
    try {
        if (consent) co_await consent->recordAccepted();
        co_await auth->signInWithApple();
    } catch (...) {
        failure = u"Apple Sign-In failed: "_s + describeException(std::current_exception());
    }
    if (!self) co_return;
    _isLoading = false;
    if (failure) _errorMessage = failure;
    refresh();
}
