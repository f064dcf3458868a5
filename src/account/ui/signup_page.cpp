/*
 * Builds the first sign-up step: three ways to register, locked behind a consent box. Toggling the
 * box goes to the cubit, and the provider buttons unlock only when the resulting state comes back
 * through render(); the toggle handler itself does not enable them. Account actions go to the
 * cubit, and only the sign-in link talks to the router.
 */
#include "account/ui/signup_page.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "account/ui/auth_widgets.h"
#include "core/slot_guard.h"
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
    // The flag picks the heading, and the subtitle below exists only on the way from the welcome
    // flow; neither choice changes after construction.
    column->addWidget(
        AuthUi::translated(AuthUi::title(QString()),
                           fromWelcome ? u"auth.welcome_signin_title"_s : u"auth.hero_title"_s));
    if (fromWelcome) {
        auto *subtitle = AuthUi::translated(new ThemedLabel(QString(), TextRole::bodyLarge),
                                            u"auth.welcome_signin_subtitle"_s);
        subtitle->setObjectName(u"subtitle"_s);
        subtitle->setWordWrap(true);
        subtitle->setColorPicker([](const AppTheme &t) { return t.colors.textSecondary; });
        column->addWidget(subtitle);
    }
    _errorBox = new AuthMessageBox(AuthMessageBox::Kind::Error);
    column->addWidget(_errorBox);
    // A provider button takes either a bundled image or an icon: the two brands pass a picture and
    // no icon, the e-mail button the reverse.
    _apple = AuthUi::translated(
        new ProviderButton(QString(), u":/res/images/apple_logo.svg"_s, std::nullopt),
        u"auth.continue_apple"_s);
    _apple->setObjectName(u"appleButton"_s);
    _google = AuthUi::translated(
        new ProviderButton(QString(), u":/res/images/google_logo.svg"_s, std::nullopt),
        u"auth.continue_google"_s);
    _google->setObjectName(u"googleButton"_s);
    _email = AuthUi::translated(new ProviderButton(QString(), QString(), Icon::mail),
                                u"auth.continue_email"_s);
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
    // The e-mail choice is the only one that passes on how the page was reached.
    AuthUi::onClick(_email, [this] { _cubit.continueWithEmail(_fromWelcome); });
    AuthUi::onClick(_signIn, [this] { _router.go(locationOf(RoutePaths::kLogin)); });
    // Focus lands on the consent box, because the provider buttons stay disabled until it is
    // ticked.
    setFocusProxy(_consentRow->checkBox());
    AuthUi::followForm(this, cubit, u"SignupPage",
                       [this](const AuthFormState &state) { render(state); });
}

void SignupPage::render(const AuthFormState &state) {
    // A running request locks all three providers even with consent given, so a second sign-up
    // cannot be started from here meanwhile.
    const bool usable = state.consented && !state.busy;
    _apple->setEnabled(usable);
    _google->setEnabled(usable);
    _email->setEnabled(usable);
    _apple->setBusy(state.busy);
    _signIn->setEnabled(!state.busy);
    _consentRow->setBusy(state.busy);
    _errorBox->setMessage(state.errorText());
}

#include "moc_signup_page.cpp"
