/*
 * Builds the sign-in form once, then keeps it in step with the form cubit's state. Clicks and the
 * fields' submit signal go out to the cubit or the router; what comes of them returns through
 * followForm() as states, which render() puts on the widgets. The widgets start with empty texts
 * and get their wording from the translation keys given to AuthUi::translated(). The logo height
 * follows the scaffold's wide or narrow layout.
 */
#include "account/ui/login_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "account/ui/auth_widgets.h"
#include "core/slot_guard.h"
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
        // The colour is written into the style sheet as text, so a theme change does not reach it
        // by itself and the sheet has to be built again. With the rule as the context object, the
        // connection ends when the rule is destroyed.
        const auto restyle = [rule] {
            rule->setStyleSheet(
                u"color: %1;"_s.arg(Theme::colors().borderSubtle.name(QColor::HexArgb)));
        };
        restyle();
        QObject::connect(&Theme::instance(), &Theme::changed, rule, restyle);
        return rule;
    };
    // Both lines get stretch 1 and the word none, so the lines share the spare width equally and
    // the word stays in the middle.
    layout->addWidget(line(), 1);
    auto *word = AuthUi::translated(new ThemedLabel(QString(), TextRole::bodySmall), u"auth.or"_s);
    word->setColorPicker([](const AppTheme &t) { return t.colors.textTertiary; });
    layout->addWidget(word);
    layout->addWidget(line(), 1);
    return row;
}

}  // namespace

// The cubit and the router are kept as references, so both must outlive the page.
LoginPage::LoginPage(AuthFormCubit &cubit, AppRouter &router, const QString &email, QWidget *parent)
    : QWidget(parent), _cubit(cubit), _router(router) {
    setObjectName(u"loginPage"_s);
    // authCard() has to point this at the card's layout: it is null before the call and used right
    // after it.
    QVBoxLayout *column = nullptr;
    QWidget *card = authCard(column);

    _brand = new BrandRow(A::kLogoHeightWide);
    column->addWidget(_brand);
    column->addWidget(AuthUi::translated(AuthUi::title(QString()), u"auth.hero_title"_s));
    _errorBox = new AuthMessageBox(AuthMessageBox::Kind::Error);
    column->addWidget(_errorBox);
    _apple = AuthUi::translated(
        new ProviderButton(QString(), u":/res/images/apple_logo.svg"_s, std::nullopt),
        u"auth.continue_apple"_s);
    _apple->setObjectName(u"appleButton"_s);
    column->addWidget(_apple);
    _google = AuthUi::translated(
        new ProviderButton(QString(), u":/res/images/google_logo.svg"_s, std::nullopt),
        u"auth.continue_google"_s);
    _google->setObjectName(u"googleButton"_s);
    column->addWidget(_google);
    column->addWidget(orDivider());

    _email = AuthUi::translated(
        new AuthTextField(QString(), {.leadingIcon = Icon::mail, .objectName = u"emailField"_s}),
        u"auth.email_label"_s);
    // This is a hint for input methods such as on-screen keyboards; it does not check the address.
    _email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(_email);
    _password = AuthUi::translated(new AuthTextField(QString(), {.password = true,
                                                                 .leadingIcon = Icon::lock,
                                                                 .objectName = u"passwordField"_s}),
                                   u"auth.password_label"_s);
    column->addWidget(_password);
    _forgot = AuthUi::translated(AuthUi::link(QString()), u"auth.forgot_password"_s);
    _forgot->setObjectName(u"forgotPasswordLink"_s);
    column->addWidget(_forgot, 0, Qt::AlignRight);
    _submit =
        AuthUi::translated(AuthUi::primaryButton(QString(), u"signInButton"_s), u"auth.sign_in"_s);
    column->addWidget(_submit);
    // Made before the footer row, which takes the finished link as an argument.
    _signUp = AuthUi::translated(AuthUi::link(QString()), u"auth.sign_up"_s);
    _signUp->setObjectName(u"signUpLink"_s);
    column->addWidget(
        AuthUi::translated(AuthUi::footerRow(QString(), _signUp), u"auth.no_account"_s));

    _scaffold = new AuthScaffold(card, {});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scaffold);
    connect(_scaffold, &AuthScaffold::layoutChanged, this, [this](bool wide) {
        _brand->setLogoHeight(wide ? A::kLogoHeightWide : A::kLogoHeightNarrow);
    });
    // The connection above reports later layout changes; this line applies the layout the scaffold
    // already has, replacing the wide height the row was created with.
    _brand->setLogoHeight(_scaffold->isWide() ? A::kLogoHeightWide : A::kLogoHeightNarrow);

    AuthUi::onClick(_submit, [this] { signIn(); });
    // Submitting from either field takes the same path as the button.
    for (AuthTextField *field : {_email, _password})
        connect(field, &AuthTextField::submitted, this,
                [this] { guardSlot(u"LoginPage", [&] { signIn(); }); });
    AuthUi::onClick(_google, [this] { _cubit.continueWithGoogle(); });
    AuthUi::onClick(_apple, [this] { _cubit.signInWithApple(); });
    AuthUi::onClick(_forgot, [this] { _router.push(locationOf(RoutePaths::kForgotPassword)); });
    AuthUi::onClick(_signUp, [this] { _router.go(SignupArgs{}.toLocation()); });
    _email->setText(email);
    // With the address given, the password is what is left to type.
    setFocusProxy(email.isEmpty() ? _email->edit() : _password->edit());
    // Hooked up last, because render() uses the widgets created above and their pointers are null
    // until then.
    AuthUi::followForm(this, cubit, u"LoginPage",
                       [this](const AuthFormState &state) { render(state); });
}

// Reads both fields at the moment of the call and passes the texts on unaltered; errors in them
// come back as state through render().
void LoginPage::signIn() { _cubit.signIn(_email->text(), _password->text()); }

// Sets everything from the given state and remembers nothing, so a state that is no longer busy
// also undoes the locking. Errors are passed on with every state, so those of the last attempt are
// replaced by what the new state says.
void LoginPage::render(const AuthFormState &state) {
    const bool loading = state.busy;
    // The casts give the list a single element type. Without them the two ProviderButton pointers
    // and the two QAbstractButton pointers would not form one initializer list.
    for (QAbstractButton *control : {static_cast<QAbstractButton *>(_apple),
                                     static_cast<QAbstractButton *>(_google), _forgot, _signUp})
        control->setEnabled(!loading);
    _email->setLocked(loading);
    _password->setLocked(loading);
    _submit->setEnabled(!loading);
    _submit->setBusy(loading);
    _email->setError(state.fieldError(AuthField::Email));
    _password->setError(state.fieldError(AuthField::Password));
    _errorBox->setMessage(state.errorText());
}

#include "moc_login_page.cpp"
