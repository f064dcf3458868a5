/*
 * Builds the e-mail registration form and ties it to AuthFormCubit, which holds the form's state.
 * Typed text stays in the fields until submit() hands it over in one call; the consent goes to the
 * cubit as soon as it is toggled. Each state the cubit publishes returns through render(), which
 * sets locks, errors and the busy look from that state alone.
 */
#include "account/ui/signup_email_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/ui/auth_widgets.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;

SignupEmailPage::SignupEmailPage(AuthFormCubit &cubit, AppRouter &router, bool fromWelcome,
                                 std::function<void()> openPrivacyPage, QWidget *parent)
    : QWidget(parent), _cubit(cubit), _router(router), _fromWelcome(fromWelcome) {
    setObjectName(u"signupEmailPage"_s);
    QVBoxLayout *column = nullptr;
    // authCard() sets column, passed by reference, to the layout inside the card; the rest of the
    // form is added to it.
    QWidget *card = authCard(column);

    auto *header = new QHBoxLayout;
    header->setSpacing(Tokens::Space::kS);
    auto *back = AuthUi::backArrow(QString(), [] { return Theme::colors().textPrimary; });
    // The same key serves the accessible name and the tooltip, so screen reader and pointer users
    // get the same word.
    Transloco::bind(back, "accessibleName", u"common.back"_s);
    Transloco::bind(back, "toolTip", u"common.back"_s);
    _back = back;
    header->addWidget(back);
    header->addWidget(new BrandRow(Tokens::Account::kLogoHeightNarrow), 1);
    column->addLayout(header);
    column->addWidget(AuthUi::translated(AuthUi::title(QString()), u"auth.signup_email_title"_s));
    _errorBox = new AuthMessageBox(AuthMessageBox::Kind::Error);
    column->addWidget(_errorBox);

    auto *names = new QHBoxLayout;
    names->setSpacing(Tokens::Space::kM);
    _firstName =
        AuthUi::translated(new AuthTextField(QString(), {.objectName = u"firstNameField"_s}),
                           u"auth.first_name_label"_s);
    _lastName = AuthUi::translated(new AuthTextField(QString(), {.objectName = u"lastNameField"_s}),
                                   u"auth.last_name_label"_s);
    // Aligned to the top so that the two fields stay level when one of them grows taller than the
    // other.
    names->addWidget(_firstName, 1, Qt::AlignTop);
    names->addWidget(_lastName, 1, Qt::AlignTop);
    column->addLayout(names);
    _email = AuthUi::translated(
        new AuthTextField(QString(), {.leadingIcon = Icon::mail, .objectName = u"emailField"_s}),
        u"auth.email_label"_s);
    // Asks an on-screen keyboard for address characters; it is a hint and does not check the
    // address.
    _email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(_email);
    _password = AuthUi::translated(new AuthTextField(QString(), {.password = true,
                                                                 .leadingIcon = Icon::lock,
                                                                 .objectName = u"passwordField"_s}),
                                   u"auth.password_label"_s);
    column->addWidget(_password);
    _confirmation = AuthUi::translated(
        new AuthTextField(
            QString(),
            {.password = true, .leadingIcon = Icon::lock, .objectName = u"confirmPasswordField"_s}),
        u"auth.confirm_password_label"_s);
    column->addWidget(_confirmation);
    _consentRow = new ConsentRow(std::move(openPrivacyPage));
    column->addWidget(_consentRow);
    _submit = AuthUi::translated(AuthUi::primaryButton(QString(), u"createAccountButton"_s),
                                 u"auth.sign_up_button"_s);
    column->addWidget(_submit);
    _signIn = AuthUi::addSignInFooter(column);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthScaffold(card, {}));

    connect(_consentRow, &ConsentRow::toggled, this, [this](bool checked) {
        guardSlot(u"SignupEmailPage", [&] { _cubit.setConsented(checked); });
    });
    // Submitting from any of the five fields takes the same path as the button.
    for (AuthTextField *field : {_firstName, _lastName, _email, _password, _confirmation})
        connect(field, &AuthTextField::submitted, this,
                [this] { guardSlot(u"SignupEmailPage", [&] { submit(); }); });
    AuthUi::onClick(_submit, [this] { submit(); });
    // Both ways out go through the cubit with _fromWelcome, while the sign-in link below goes
    // straight to the router.
    AuthUi::onClick(_back, [this] { _cubit.leaveSignUpForm(_fromWelcome); });
    AuthUi::onEscape(this, [this] { _cubit.leaveSignUpForm(_fromWelcome); });
    AuthUi::onClick(_signIn, [this] { _router.go(locationOf(RoutePaths::kLogin)); });
    setFocusProxy(_firstName->edit());
    // Comes last because render() uses the widget members without null checks, so they must all
    // exist by the time a state arrives.
    AuthUi::followForm(this, cubit, u"SignupEmailPage",
                       [this](const AuthFormState &state) { render(state); });
}

void SignupEmailPage::submit() {
    // The texts go over just as the fields return them, with no comparing of the two passwords
    // here; field errors come back in the state.
    _cubit.signUp({.firstName = _firstName->text(),
                   .lastName = _lastName->text(),
                   .email = _email->text(),
                   .password = _password->text(),
                   .confirmation = _confirmation->text()});
}

void SignupEmailPage::render(const AuthFormState &state) {
    _back->setEnabled(!state.busy);
    for (AuthTextField *field : {_firstName, _lastName, _email, _password, _confirmation})
        field->setLocked(state.busy);
    _firstName->setError(state.fieldError(AuthField::FirstName));
    _lastName->setError(state.fieldError(AuthField::LastName));
    _email->setError(state.fieldError(AuthField::Email));
    _password->setError(state.fieldError(AuthField::Password));
    _confirmation->setError(state.fieldError(AuthField::Confirmation));
    _consentRow->setBusy(state.busy);
    // Needs the consent and an idle form: with consent given and a request running, the button is
    // disabled and shows busy.
    _submit->setEnabled(state.consented && !state.busy);
    _submit->setBusy(state.busy);
    _signIn->setEnabled(!state.busy);
    _errorBox->setMessage(state.errorText());
}

#include "moc_signup_email_page.cpp"
