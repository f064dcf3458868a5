/*
 * Runs a password reset as one form with two steps: the first sends an email address to request a
 * code, the second sends the code with a new password. User actions go to the AuthFormCubit, and
 * its state comes back through render(), which updates the widgets. The codeSent flag in that
 * state decides which fields show and what the button submits. The constructor builds the widgets
 * for both steps, so moving between them only shows or hides fields.
 */
#include "account/ui/forgot_password_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/ui/auth_widgets.h"
#include "core/slot_guard.h"
#include "frame/router/app_router.h"
#include "ui/glass_container.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace A = Tokens::Account;

// The cubit and the router are kept as references, so both must outlive the page.
ForgotPasswordPage::ForgotPasswordPage(AuthFormCubit &cubit, AppRouter &router, QWidget *parent)
    : QWidget(parent), _cubit(cubit), _router(router) {
    setObjectName(u"forgotPasswordPage"_s);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(Tokens::Space::kS, Tokens::Space::kS, Tokens::Space::kS, 0);
    auto *back = AuthUi::backArrow(u"Back"_s, [] { return Tokens::kWhite; });
    _back = back;
    bar->addWidget(back);
    bar->addStretch(1);
    page->addLayout(bar);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kL);
    _title = AuthUi::title(QString(), Qt::AlignHCenter);
    column->addWidget(_title);
    _subtitle = new ThemedLabel(QString(), TextRole::bodyMedium);
    _subtitle->setObjectName(u"subtitle"_s);
    _subtitle->setWordWrap(true);
    _subtitle->setAlignment(Qt::AlignHCenter);
    _subtitle->setColorPicker([](const AppTheme &t) { return t.colors.textSecondary; });
    column->addWidget(_subtitle);
    _errorBox = new AuthMessageBox(AuthMessageBox::Kind::Error);
    column->addWidget(_errorBox);
    _email =
        new AuthTextField(u"Email"_s, {.leadingIcon = Icon::mail, .objectName = u"emailField"_s});
    _email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(_email);
    _code = new AuthTextField(u"Confirmation Code"_s,
                              {.leadingIcon = Icon::vpnKey, .objectName = u"codeField"_s});
    column->addWidget(_code);
    _newPassword = new AuthTextField(u"New Password"_s, {.password = true,
                                                         .leadingIcon = Icon::lock,
                                                         .openEyeWhileHidden = true,
                                                         .objectName = u"newPasswordField"_s});
    column->addWidget(_newPassword);
    _button = AuthUi::primaryButton(QString(), u"submitButton"_s, A::kResetButtonHeight);
    column->addWidget(_button);

    // The look is passed as a function, so its colours come from the theme at the time of the call
    // instead of being fixed here.
    auto *card = AuthUi::themedCard(body, [] {
        GlassContainer::Look look;
        look.padding = QMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl,
                                Tokens::Space::kXl);
        // Translucent, yet opaque enough that the picture does not run through the form.
        QColor fill = Theme::current().surface;
        fill.setAlphaF(Tokens::Account::kResetCardOpacity);
        look.color = fill;
        look.borderColor = Theme::colors().glassHighlight;
        look.blur = 12;
        return look;
    });
    card->setMaximumWidth(A::kResetCardMaxWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *inner = new QWidget;
    auto *centre = new QVBoxLayout(inner);
    centre->setContentsMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl,
                               Tokens::Space::kXl);
    auto *middle = new QHBoxLayout;
    middle->addStretch(1);
    // The card's stretch of 100 against 1 on each side gives it nearly the whole row: of 1020
    // pixels, 1000 go to the card and 10 to each side. Once the card reaches its maximum width,
    // the two stretches share the rest equally and keep it centred.
    middle->addWidget(card, 100);
    middle->addStretch(1);
    centre->addStretch(1);
    centre->addLayout(middle);
    centre->addStretch(1);
    page->addWidget(AuthUi::scrollable(inner), 1);

    connect(_email, &AuthTextField::submitted, this,
            [this] { guardSlot(u"ForgotPasswordPage", [&] { submitRequest(); }); });
    // Submitting from either field of the second step sends both together with the email.
    for (AuthTextField *field : {_code, _newPassword})
        connect(field, &AuthTextField::submitted, this,
                [this] { guardSlot(u"ForgotPasswordPage", [&] { submitConfirm(); }); });
    AuthUi::onClick(_button, [this] {
        // The step is read from the cubit at the time of the click, so one connection serves both
        // steps.
        if (_cubit.state().codeSent)
            submitConfirm();
        else
            submitRequest();
    });
    AuthUi::onClick(_back, [this] { goBack(); });
    AuthUi::onEscape(this, [this] { goBack(); });
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    // Focus given to the page goes to the email field, where the first step begins.
    setFocusProxy(_email->edit());
    // This comes last because render() writes to the widgets built above, which must exist before
    // the first state arrives.
    AuthUi::followForm(this, cubit, u"ForgotPasswordPage",
                       [this](const AuthFormState &state) { render(state); });
}

void ForgotPasswordPage::goBack() {
    // Without a page to return to, as when this one is the first in the history, the login page
    // takes its place.
    if (_router.canPop())
        _router.pop();
    else
        _router.go(locationOf(RoutePaths::kLogin));
}

void ForgotPasswordPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The picture is loaded on the first paint and then shared by all instances. If loading fails,
    // the image is null and the plain fill shows beneath the shade.
    static const QImage picture(u":/res/images/login_background_mobile.png"_s);
    p.fillRect(rect(), Tokens::kBrandIndigo);
    if (!picture.isNull()) {
        // The larger ratio makes the picture cover the page, with the excess cut off evenly. For a
        // page of 800 by 600 and a picture of 400 by 400, the ratios are 2 and 1.5. The picture is
        // drawn at 800 by 800 from y = -100, losing 100 pixels at the top and at the bottom.
        const qreal scale =
            std::max(qreal(width()) / picture.width(), qreal(height()) / picture.height());
        const QSizeF drawn(picture.width() * scale, picture.height() * scale);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(
            QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn),
            picture);
    }
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, A::kResetShadeTop);
    shade.setColorAt(1, A::kResetShadeBottom);
    p.fillRect(rect(), shade);
}

void ForgotPasswordPage::submitRequest() { _cubit.requestPasswordReset(_email->text()); }

void ForgotPasswordPage::submitConfirm() {
    // The email is read from its field again, so it has to be the address the code was requested
    // for. render() locks that field once the code is sent.
    _cubit.resetPassword(_email->text(), _code->text(), _newPassword->text());
}

// Sets the widgets from the whole state each time, so it can run again with the same state. Only
// the focus and the notice depend on what was shown before.
void ForgotPasswordPage::render(const AuthFormState &state) {
    const bool codeSent = state.codeSent;
    _title->setText(codeSent ? u"Reset Password"_s : u"Forgot Password"_s);
    _subtitle->setText(
        codeSent ? u"Enter the confirmation code sent to your email and your new password."_s
                 : u"Enter your email to receive a password reset code."_s);
    _errorBox->setMessage(state.errorText());
    _email->setLocked(codeSent || state.busy);
    // The code field is made visible here, ahead of the focus request below, since a hidden widget
    // cannot take the focus right away.
    _code->setVisible(codeSent);
    _code->setError(state.fieldError(AuthField::Code));
    _newPassword->setVisible(codeSent);
    _newPassword->setError(state.fieldError(AuthField::NewPassword));
    _button->setText(codeSent ? u"Reset Password"_s : u"Send Code"_s);
    // The accessible name was not tied to the text, so it is set again whenever the label may have
    // changed.
    _button->setAccessibleName(_button->text());
    _button->setEnabled(!state.busy);
    _button->setBusy(state.busy);
    // Later states, such as busy or an error, also have codeSent set. Without the remembered flag
    // each of them would pull the focus out of the new password field.
    if (codeSent && !_showsCodeStep) _code->edit()->setFocus();
    _showsCodeStep = codeSent;
    AuthUi::showSignInNotice(this, state.signInNotice, _shownNotice);
}

#include "moc_forgot_password_page.cpp"
