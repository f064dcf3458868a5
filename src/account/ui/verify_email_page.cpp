/*
 * Shows one code field for the address given at construction and turns submit, resend and return
 * into calls on the cubit and the router. Confirming and resending both use the stored address,
 * since the page has no field for it. Results arrive as states in render(), where a busy state
 * locks every control and a resending one only the resend link.
 */
#include "account/ui/verify_email_page.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "account/account_form_rules.h"
#include "account/ui/auth_widgets.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace A = Tokens::Account;

VerifyEmailPage::VerifyEmailPage(AuthFormCubit &cubit, AppRouter &router, QString email,
                                 QWidget *parent)
    : QWidget(parent), _cubit(cubit), _router(router), _email(std::move(email)) {
    setObjectName(u"verifyEmailPage"_s);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kL);
    column->addWidget(new BrandRow(A::kLogoHeightWide));
    column->addWidget(AuthUi::translated(AuthUi::title(QString()), u"auth.verify_email_title"_s));
    auto *subtitle = new ThemedLabel(QString(), TextRole::bodyLarge);
    // The subtitle joins a translation and the address, so it is written by hand, and again on
    // each language change.
    const auto writeSubtitle = [subtitle, this] {
        subtitle->setText(Transloco::tr("auth.verify_subtitle") + u"\n"_s + _email);
    };
    writeSubtitle();
    // The label is the context object, so the connection ends with the label the lambda writes to.
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, subtitle,
            [writeSubtitle] { guardSlot(u"VerifyEmailPage", writeSubtitle); });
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
    // A keyboard hint for digits; the hint itself does not stop other characters.
    _code->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // Written once here because textChanged reports later edits only. The 6 is a literal here and
    // in the lambda, so a change to kCodeLength must be made in both.
    auto *count = new ThemedLabel(u"0/6"_s, TextRole::bodySmall);
    count->setObjectName(u"codeCount"_s);
    count->setColorPicker([](const AppTheme &t) { return t.colors.textTertiary; });
    count->setAlignment(Qt::AlignRight);
    connect(_code->edit(), &QLineEdit::textChanged, count, [count](const QString &text) {
        guardSlot(u"VerifyEmailPage",
                  [&] { count->setText(QString::number(text.size()) + u"/6"_s); });
    });
    column->addWidget(_code);
    column->addWidget(count);
    _verify = AuthUi::translated(AuthUi::primaryButton(QString(), u"verifyButton"_s),
                                 u"auth.verify_button"_s);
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

    // One lambda serves the field's submitted signal and the button; the code is read when it
    // runs, not when it is connected.
    const auto submit = [this] { _cubit.confirmSignUp(_email, _code->text()); };
    connect(_code, &AuthTextField::submitted, this,
            [submit] { guardSlot(u"VerifyEmailPage", submit); });
    AuthUi::onClick(_verify, submit);
    AuthUi::onClick(_resend, [this] { _cubit.resendCode(_email); });
    AuthUi::onClick(_backToSignIn, [this] { _router.go(locationOf(RoutePaths::kLogin)); });
    setFocusProxy(_code->edit());
    // Connected once all widgets are built, as render() uses them unchecked.
    AuthUi::followForm(this, cubit, u"VerifyEmailPage",
                       [this](const AuthFormState &state) { render(state); });
}

void VerifyEmailPage::render(const AuthFormState &state) {
    _code->setLocked(state.busy);
    _code->setError(state.fieldError(AuthField::Code));
    // The length of the code does not gate the button: a short code goes to the cubit like any
    // other.
    _verify->setEnabled(!state.busy);
    _verify->setBusy(state.busy);
    // Two flags lock the link: confirming blocks a resend, and a resend under way blocks another,
    // but only the latter shows the link as busy.
    _resend->setEnabled(!state.busy && !state.resending);
    _resend->setBusy(state.resending);
    _backToSignIn->setEnabled(!state.busy);
    _errorBox->setMessage(state.errorText());
    _infoBox->setMessage(state.info);
    // _shownNotice stays with the page because the same notice can still be in the state at the
    // next render.
    AuthUi::showSignInNotice(this, state.signInNotice, _shownNotice);
}

#include "moc_verify_email_page.cpp"
