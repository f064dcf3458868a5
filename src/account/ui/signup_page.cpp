#include "account/ui/signup_page.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "account/ui/auth_widgets.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"

using namespace Qt::StringLiterals;

SignupPage::SignupPage(AuthFormCubit &cubit, AppRouter &router, bool fromWelcome,
                       std::function<void()> openPrivacyPage, QWidget *parent)
    : QWidget(parent), _cubit(cubit), _router(router), _fromWelcome(fromWelcome) {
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

    connect(_consentRow, &ConsentRow::toggled, this, [this](bool checked) {
        guardSlot(u"SignupPage", [&] { _cubit.setConsented(checked); });
    });
    AuthUi::onClick(_apple, [this] { _cubit.signUpWithApple(); });
    AuthUi::onClick(_google, [this] { _cubit.continueWithGoogle(); });
    AuthUi::onClick(_email, [this] { _cubit.continueWithEmail(_fromWelcome); });
    AuthUi::onClick(_signIn, [this] { _router.go(locationOf(RoutePaths::kLogin)); });
    setFocusProxy(_consentRow->checkBox());
    connect(&cubit, &AuthFormCubit::stateChanged, this, [this](const AuthFormState &state) {
        guardSlot(u"SignupPage", [&] { render(state); });
    });
    render(cubit.state());
}

void SignupPage::render(const AuthFormState &state) {
    const bool usable = state.consented && !state.busy;
    _apple->setEnabled(usable);
    _google->setEnabled(usable);
    _email->setEnabled(usable);
    _apple->setBusy(state.busy);
    _signIn->setEnabled(!state.busy);
    _consentRow->setBusy(state.busy);
    _errorBox->setMessage(state.error);
}
