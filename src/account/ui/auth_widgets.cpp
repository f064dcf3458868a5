/*
 * Provides the building blocks of the account pages: helpers that wire or make controls, the form
 * widgets, and the scaffold that sets a form beside a picture. The AuthUi helpers return widgets
 * without a parent, which the caller places in a layout. Colours and translated texts are kept
 * current by connections to the theme and language notifiers, bound to the widget concerned so
 * that they end with it. A page gets its form state through followForm() and its layout from
 * AuthScaffold.
 */
#include "account/ui/auth_widgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "account/pages/auth_form_cubit.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "ui/glass_container.h"
#include "ui/gradient_background.h"
#include "ui/snack_bar.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/thin_scroll_bar.h"
#include "ui/tween.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace A = Tokens::Account;

// The view owns the tween. On each frame onFrame runs before update(), so values it stores are in
// place when the view repaints; an empty onFrame just gives a repaint.
Tween *AuthUi::tween(QWidget *view, qreal initial, std::function<void()> onFrame,
                     QEasingCurve::Type curve) {
    auto *tween = new Tween(initial, curve, view);
    QObject::connect(tween, &Tween::valueChanged, view, [view, onFrame = std::move(onFrame)] {
        guardSlot(u"Account", [&] {
            if (onFrame) onFrame();
            view->update();
        });
    });
    return tween;
}

// Calls add up: a second action on the same button runs besides the first. An empty action is
// accepted and ignored.
void AuthUi::onClick(QAbstractButton *button, std::function<void()> action) {
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        guardSlot(u"Account", [&] {
            if (action) action();
        });
    });
}

namespace {

// The narrowest form panel beside the picture.
constexpr int kFormPanelMinWidth = 440;

// Escape that no control of the page took travels up to the page, where this runs the action.
class EscapeFilter final : public QObject {
public:
    // The page becomes the parent, so the filter lives exactly as long as the page it watches.
    EscapeFilter(QWidget *page, std::function<void()> action)
        : QObject(page), _action(std::move(action)) {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // The type is tested first because the cast to QKeyEvent is valid only for key events.
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        guardSlot(u"Account", [&] {
            if (_action) _action();
        });
        // Escape counts as handled even with an empty action, so it does not travel further up to
        // the page's own parents.
        return true;
    }

private:
    std::function<void()> _action;
};

}  // namespace

void AuthUi::onEscape(QWidget *page, std::function<void()> action) {
    // No pointer is kept, as the filter makes itself a child of the page.
    new EscapeFilter(page, std::move(action));
}

// look is called now and after every theme change, so it should read the theme itself when called.
// The caller gets the holder, not the card; sizes and visibility set from outside apply to the
// holder.
QWidget *AuthUi::themedCard(QWidget *child, std::function<GlassLook()> look) {
    auto *card = new GlassContainer(child, look());
    QObject::connect(&Theme::instance(), &Theme::changed, card, [card, look = std::move(look)] {
        guardSlot(u"Account", [&] { card->setLook(look()); });
    });
    // A new look resets the card's size limits; the holder keeps the ones its page sets.
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    return holder;
}

void AuthUi::showSignInNotice(QWidget *page, const std::optional<QString> &notice,
                              std::optional<QString> &shown) {
    // The caller keeps shown between renders, so a notice that stays in the state appears once. An
    // empty notice does not clear it: the sequence "A", nothing, "A" shows one bar, while "A", "B"
    // shows two.
    if (!notice || notice == shown) return;
    shown = notice;
    QWidget *window = page->window();
    // The window gets its snack bar host before the bar is shown in it.
    SnackBarHost::install(window);
    showGlassSnackBar(window, Icon::checkCircle, Tokens::kSuccessGreen, *notice);
}

ThemedLabel *AuthUi::title(const QString &text, Qt::Alignment alignment) {
    auto *label = new ThemedLabel(text, TextRole::headlineMedium);
    label->setWeight(800);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setObjectName(u"title"_s);
    return label;
}

QAbstractButton *AuthUi::link(const QString &text) {
    auto *button = new VamuButton(text, VamuButton::Variant::Text);
    button->setAccessibleName(text);
    return button;
}

FooterRow *AuthUi::footerRow(const QString &text, QAbstractButton *link) {
    return new FooterRow(text, link);
}

// Binds one key to whatever property carries the visible text of the widget. A button also gets
// the key as its accessible name.
void AuthUi::translate(QWidget *view, QString key) {
    // A text field is handled first and returns, because its text is what the user typed and must
    // not be overwritten by a translation.
    if (qobject_cast<AuthTextField *>(view)) {
        Transloco::bind(view, "label", std::move(key));
        return;
    }
    // The key is copied here, since the next line moves it away.
    if (qobject_cast<QAbstractButton *>(view)) Transloco::bind(view, "accessibleName", key);
    Transloco::bind(view, "text", std::move(key));
}

// Runs render at once, then after every state change and every language change. The page must be
// built before the call, because the first render happens inside it.
void AuthUi::followForm(QWidget *page, AuthFormCubit &cubit, QStringView component,
                        std::function<void(const AuthFormState &)> render) {
    // The language connection is bound to the page, not to the cubit, so it can fire after the
    // cubit is gone; the guarded pointer then turns the call into a no-op.
    auto show = [form = QPointer<AuthFormCubit>(&cubit), name = component.toString(),
                 render = std::move(render)] {
        if (!form) return;
        guardSlot(name, [&] { render(form->state()); });
    };
    show();
    // The state sent with the signal is not used: show reads the cubit's current state, so one
    // function serves both signals.
    QObject::connect(&cubit, &AuthFormCubit::stateChanged, page, show);
    QObject::connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, page, show);
}

namespace {

// Wrapped texts need their height at the width they get; a resizable scroll area asks the
// content's layout only for its minimum, which would squeeze the rows over each other.
class HeightForWidthFit final : public QObject {
public:
    // Lives with the viewport. The content is held through a guarded pointer because it can be
    // deleted earlier.
    HeightForWidthFit(QWidget *viewport, QWidget *content) : QObject(viewport), _content(content) {
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // Contents without a layout, or whose height does not depend on their width, are left
        // alone.
        if (event->type() == QEvent::Resize && _content && _content->layout() &&
            _content->layout()->hasHeightForWidth()) {
            const int width = static_cast<QResizeEvent *>(event)->size().width();
            // Suppose a column needs 420 pixels of height at width 600 but 500 at width 400. When
            // the viewport narrows to 400 the minimum becomes 500, and a lower viewport then
            // scrolls where it would have squeezed the rows.
            _content->setMinimumHeight(_content->layout()->totalHeightForWidth(width));
        }
        // Only observes: the resize goes on to its normal handling.
        return false;
    }

private:
    QPointer<QWidget> _content;
};

}  // namespace

// Builds "already have an account" with its link at the end of the column. The link is returned so
// that the page can connect it; the row keeps it as a child.
QAbstractButton *AuthUi::addSignInFooter(QVBoxLayout *column) {
    QAbstractButton *signIn = translated(link(QString()), u"auth.sign_in"_s);
    signIn->setObjectName(u"signInLink"_s);
    // Both texts start empty and are filled by their translation keys.
    column->addWidget(translated(footerRow(QString(), signIn), u"auth.already_have_account"_s));
    return signIn;
}

VamuButton *AuthUi::primaryButton(const QString &text, const QString &objectName, int height) {
    auto *button = new VamuButton(text, VamuButton::Variant::Filled);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setFullWidth(true);
    button->setFixedHeight(height);
    return button;
}

QScrollArea *AuthUi::scrollable(QWidget *content) {
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own: it scrolls to the control the keyboard moves to.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Area, viewport and content are all kept from filling themselves, so the page's background
    // shows through.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->viewport()->setObjectName(u"scrollViewport"_s);
    // A name given by the caller is kept; only unnamed content gets the default.
    content->setObjectName(content->objectName().isEmpty() ? u"scrollContent"_s
                                                           : content->objectName());
    content->setAutoFillBackground(false);
    // The viewport is addressed by its object name, so the rule does not reach other plain widgets
    // inside the content.
    scroll->setStyleSheet(u"QScrollArea, QWidget#scrollViewport { background: transparent; }"_s);
    useThinScrollBar(*scroll->verticalScrollBar());
    // The scroll area owns the content from here on.
    scroll->setWidget(content);
    // setWidget turns the content's own fill on.
    content->setAutoFillBackground(false);
    // Watches the viewport and not the content, since the viewport's width is what the content has
    // to fit.
    new HeightForWidthFit(scroll->viewport(), content);
    return scroll;
}

// color is a function so that the icon can be drawn again in the new colour after a theme change.
QAbstractButton *AuthUi::backArrow(const QString &name, std::function<QColor()> color) {
    auto *back = new QToolButton;
    back->setObjectName(u"backButton"_s);
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    // An icon is a finished picture, so colour and direction changes need a new one. The function
    // is copied into both connections below.
    const auto paintIcon = [back, color = std::move(color)] {
        back->setIcon(
            Icons::make(Icon::arrowBack, color(), 24, QGuiApplication::layoutDirection()));
    };
    paintIcon();
    QObject::connect(&Theme::instance(), &Theme::changed, back, paintIcon);
    // A language change may turn the direction, and the arrow with it.
    QObject::connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, back,
                     paintIcon);
    back->setIconSize(QSize(24, 24));
    back->setAccessibleName(name);
    back->setToolTip(name);
    back->setStyleSheet(
        u"QToolButton { background: transparent; border: none; padding: 6px; }"
        u"QToolButton:hover { background: rgba(127,127,127,40); border-radius: 18px; }"_s);
    return back;
}

// ---------------------------------------------------------------------------------------------

AuthTextField::AuthTextField(const QString &label, Options options, QWidget *parent)
    : QWidget(parent), _options(std::move(options)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kXs);
    _label = new ThemedLabel(label, TextRole::labelLarge);
    // A picker is given here instead of a colour, so the label can ask for its colour under
    // another theme.
    _label->setColorPicker([](const AppTheme &t) { return t.colors.textSecondary; });
    column->addWidget(_label);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    _edit = new QLineEdit;
    _edit->setAccessibleName(label);
    _edit->setPlaceholderText(_options.placeholder);
    if (!_options.objectName.isEmpty()) _edit->setObjectName(_options.objectName);
    // Zero or less leaves QLineEdit's own default limit in place.
    if (_options.maxLength > 0) _edit->setMaxLength(_options.maxLength);
    if (_options.large) _edit->setAlignment(Qt::AlignCenter);
    if (_options.leadingIcon) {
        const QIcon icon = Icons::make(*_options.leadingIcon, Theme::colors().textTertiary, 20);
        _edit->addAction(icon, QLineEdit::LeadingPosition);
    }
    // The buddy ties the label to the input, for its shortcut key and for assistive tools.
    _label->setBuddy(_edit);
    row->addWidget(_edit, 1);
    // _eye stays null for other fields, which is why the methods below test it before use.
    if (_options.password) {
        _eye = new QToolButton;
        _eye->setCursor(Qt::PointingHandCursor);
        _eye->setAutoRaise(true);
        _eye->setIconSize(QSize(22, 22));
        // Reachable with Tab, but a mouse click on it does not take the focus away from the input.
        _eye->setFocusPolicy(Qt::TabFocus);
        row->addSpacing(Tokens::Space::kXs);
        row->addWidget(_eye);
        connect(_eye, &QToolButton::clicked, this, [this] { setObscured(!_obscured); });
    }
    column->addLayout(row);
    _error = new QLabel;
    _error->setObjectName(u"fieldError"_s);
    _error->setWordWrap(true);
    // Hidden, so it takes no room in the column until setError() has a message.
    _error->hide();
    column->addWidget(_error);

    connect(_edit, &QLineEdit::returnPressed, this, &AuthTextField::submitted);
    // textEdited fires for the user's typing and not for setText(), so filling the field from code
    // does not look like input.
    connect(_edit, &QLineEdit::textEdited, this, &AuthTextField::textEdited);
    connect(&Theme::instance(), &Theme::changed, this, &AuthTextField::restyle);
    // The eye's name says what a press does, in the language in force.
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { guardSlot(u"Account", [this] { setObscured(_obscured); }); });
    // Sets the starting echo mode: hidden for a password, plain otherwise.
    setObscured(_options.password);
    restyle();
}

QString AuthTextField::label() const { return _label->text(); }

// The visible label and the input's accessible name must say the same, so they are changed
// together.
void AuthTextField::setLabel(const QString &label) {
    _label->setText(label);
    _edit->setAccessibleName(label);
}

QString AuthTextField::text() const { return _edit->text(); }

void AuthTextField::setText(const QString &text) { _edit->setText(text); }

// Pass nullopt to clear the error. A message that is present but empty still counts as one and
// colours the border. The flag is set before restyle(), which reads it to choose the border
// colours.
void AuthTextField::setError(const std::optional<QString> &message) {
    _hasError = message.has_value();
    _error->setText(message.value_or(QString()));
    _error->setVisible(_hasError);
    restyle();
}

QString AuthTextField::error() const { return _hasError ? _error->text() : QString(); }

// Locks only the input; the eye beside it can still be pressed.
void AuthTextField::setLocked(bool locked) { _edit->setEnabled(!locked); }

void AuthTextField::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Reacts to the whole field being enabled or disabled; setLocked() acts on the input alone and
    // does not come through here.
    if (event->type() == QEvent::EnabledChange) restyle();
}

// Also serves as a refresh: called with the current value it keeps the mode and redraws the eye
// and its texts for the theme and language in force.
void AuthTextField::setObscured(bool obscured) {
    _obscured = obscured;
    _edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (!_eye) return;
    // Reset uses the opposite picture: an open eye while hidden.
    const bool crossed = _options.openEyeWhileHidden ? !obscured : obscured;
    // For a hidden password, crossed is normally true and the struck-out eye is drawn; with
    // openEyeWhileHidden it is false and the eye is open. Pressing the button swaps the picture in
    // both cases.
    _eye->setIcon(Icons::make(crossed ? Icon::visibilityOff : Icon::visibility,
                              Theme::colors().textSecondary, 22));
    _eye->setAccessibleName(obscured ? Transloco::tr("auth.show_password")
                                     : Transloco::tr("auth.hide_password"));
    _eye->setToolTip(_eye->accessibleName());
}

// Derives the whole look from the theme, the options and _hasError, and changes none of them, so
// it can be called whenever one of these may have changed.
void AuthTextField::restyle() {
    const AppTheme &theme = Theme::current();
    const VamuColors &c = theme.colors;
    // An error overrides the normal and the focused border, so it stays visible while the user
    // types the correction.
    const QColor border = _hasError ? theme.error : c.borderStrong;
    const QColor focus = _hasError ? theme.error : theme.primary;
    const QColor fill = theme.dark ? c.glassFillSubtle : Tokens::kWhite;
    const QFont font = theme.font(_options.large ? TextRole::headlineSmall : TextRole::bodyLarge);
    // The wide spacing goes into a copy of the theme's font and applies to large fields only.
    QFont editFont = font;
    if (_options.large) editFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    _edit->setFont(editFont);
    _edit->setMinimumHeight(_options.large ? 60 : 48);
    // arg() fills the lowest number still open, so the order counts: border, radius, then fill,
    // text, selection, focus border and disabled text. HexArgb keeps the alpha of translucent
    // colours, which the plain colour name would drop.
    _edit->setStyleSheet(
        u"QLineEdit { border: 1px solid %1; border-radius: %2px; padding: 0 12px; "
        u"background: %3; color: %4; selection-background-color: %5; }"
        u"QLineEdit:focus { border: 2px solid %6; }"
        u"QLineEdit:disabled { color: %7; }"_s.arg(border.name(QColor::HexArgb))
            .arg(A::kFieldRadius)
            .arg(fill.name(QColor::HexArgb), c.textPrimary.name(QColor::HexArgb),
                 theme.primary.name(QColor::HexArgb), focus.name(QColor::HexArgb),
                 c.textTertiary.name(QColor::HexArgb)));
    // The palette is read, changed in one role and set back, so its other roles survive.
    QPalette placeholder = _edit->palette();
    placeholder.setColor(QPalette::PlaceholderText, c.textMuted);
    _edit->setPalette(placeholder);
    _error->setFont(theme.font(TextRole::bodySmall));
    QPalette errorPalette = _error->palette();
    errorPalette.setColor(QPalette::WindowText, theme.error);
    _error->setPalette(errorPalette);
    // Redraws the eye in the new theme's colour. setObscured() does not call back into restyle(),
    // so this does not loop.
    if (_eye) setObscured(_obscured);
}

// ---------------------------------------------------------------------------------------------

FooterRow::FooterRow(const QString &text, QAbstractButton *link, QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Tokens::Space::kXs);
    // Stretches of 1 on both sides against 100 for the label give the text the room up to its
    // maximum width and centre the row in the rest.
    layout->addStretch(1);
    _label = new ThemedLabel(QString(), TextRole::bodyMedium);
    _label->setObjectName(u"footerText"_s);
    _label->setColorPicker([](const AppTheme &t) { return t.colors.textSecondary; });
    _label->setWordWrap(true);
    _label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(_label, 100);
    // The link is never squeezed below its text.
    link->setSizePolicy(QSizePolicy::Fixed, link->sizePolicy().verticalPolicy());
    layout->addWidget(link);
    layout->addStretch(1);
    // Goes through setText() because that also sets the label's width limits, which depend on the
    // text.
    setText(text);
}

QString FooterRow::text() const { return _label->text(); }

void FooterRow::setText(const QString &text) {
    _label->setText(text.trimmed());
    // A wrapping label asks for little width: it grows to one line first and the row's ends
    // take what is left, so the text wraps only when the card has no room for one line.
    const QFontMetrics metrics(_label->font());
    // The 2 pixels are slack so that a line measured to fit does not wrap. A text measuring 180
    // with a longest word of 60 gets a maximum of 182 and a minimum of 62, provided the cap is
    // larger than that.
    const int oneLine = std::min(metrics.horizontalAdvance(_label->text()) + 2,
                                 Tokens::Account::kFooterTextMaxWidth);
    // Wrapping happens between words, so the longest one is the least width at which nothing is
    // cut.
    int longestWord = 0;
    for (const QString &word : _label->text().split(u' ', Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, metrics.horizontalAdvance(word) + 2);
    // The smaller value is taken because a single word wider than the cap would otherwise push the
    // minimum above the maximum.
    _label->setMinimumWidth(std::min(longestWord, oneLine));
    _label->setMaximumWidth(oneLine);
}

// ---------------------------------------------------------------------------------------------

AuthMessageBox::AuthMessageBox(Kind kind, QWidget *parent) : QLabel(parent), _kind(kind) {
    setObjectName(kind == Kind::Error ? u"errorBox"_s : u"infoBox"_s);
    setWordWrap(true);
    // Messages are shown as written: characters that look like markup are not interpreted.
    setTextFormat(Qt::PlainText);
    // The accessible name tells the kind of box, while setMessage() puts the message itself into
    // the description.
    Transloco::bind(
        this, "accessibleName",
        kind == Kind::Error ? Transloco::key("auth.error_box") : Transloco::key("auth.notice_box"));
    // Starts hidden and appears with the first message.
    hide();
    connect(&Theme::instance(), &Theme::changed, this, &AuthMessageBox::restyle);
    restyle();
}

// nullopt hides the box. A message that is present shows it, even when the text is empty.
void AuthMessageBox::setMessage(const std::optional<QString> &message) {
    setText(message.value_or(QString()));
    setAccessibleDescription(text());
    setVisible(message.has_value());
}

void AuthMessageBox::restyle() {
    const bool error = _kind == Kind::Error;
    const QColor fill = error ? A::kErrorBoxFill : A::kInfoBoxFill;
    const QColor text = error ? A::kErrorBoxText : A::kInfoBoxText;
    setFont(Theme::current().font(TextRole::bodyMedium));
    // The border is derived from the text colour: lighter(170) makes it 1.7 times as bright, so
    // each kind gets a matching frame without a colour of its own.
    setStyleSheet(
        u"QLabel { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; "
        u"padding: 12px; }"_s.arg(fill.name(), text.name(), text.lighter(170).name())
            .arg(A::kFieldRadius));
}

// ---------------------------------------------------------------------------------------------

BrandRow::BrandRow(int logoHeight, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Tokens::Space::kM);
    _logo = new QLabel;
    const QPixmap picture(u":/res/images/vamu_logo_flat.png"_s);
    // If the picture cannot be loaded the label stays empty but keeps its size, so the row does
    // not shift.
    if (!picture.isNull()) _logo->setPixmap(picture);
    // The picture is scaled to the label, so setLogoHeight() only has to resize the label.
    _logo->setScaledContents(true);
    Transloco::bind(_logo, "accessibleName", Transloco::key("auth.logo"));
    setLogoHeight(logoHeight);
    row->addWidget(_logo);
    auto *name = new ThemedLabel(u"Vamu"_s, TextRole::titleLarge);
    name->setWeight(800);
    row->addWidget(name);
    row->addStretch(1);
}

// Width and height are equal, so the logo always sits in a square.
void BrandRow::setLogoHeight(int height) { _logo->setFixedSize(height, height); }

// ---------------------------------------------------------------------------------------------

ConsentRow::ConsentRow(std::function<void()> openPrivacyPage, QWidget *parent) : QWidget(parent) {
    setObjectName(u"consentRow"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Tokens::Space::kS);
    _box = new QCheckBox;
    _box->setObjectName(u"consentBox"_s);
    _box->setCursor(Qt::PointingHandCursor);
    row->addWidget(_box, 0, Qt::AlignTop);
    // The sentence is a label of its own because a check box cannot show rich text with a link.
    _sentence = new QLabel;
    _sentence->setObjectName(u"consentText"_s);
    _sentence->setWordWrap(true);
    _sentence->setTextFormat(Qt::RichText);
    // Links work by mouse and keyboard, while the text itself cannot be selected.
    _sentence->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    render();
    connect(&Theme::instance(), &Theme::changed, this,
            [this] { guardSlot(u"Account", [this] { render(); }); });
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { guardSlot(u"Account", [this] { render(); }); });
    _sentence->setCursor(Qt::PointingHandCursor);
    // The filter lets a click on the sentence act on the box, as a check box's own text would.
    _sentence->installEventFilter(this);
    row->addWidget(_sentence, 1);
    connect(_sentence, &QLabel::linkActivated, this,
            [this, openPrivacyPage = std::move(openPrivacyPage)] {
                _linkClicked = true;
                guardSlot(u"Account", [&] {
                    if (openPrivacyPage) openPrivacyPage();
                });
            });
    // Connected to the box's own signal, so changes made through the sentence are reported in the
    // same way.
    connect(_box, &QCheckBox::toggled, this, &ConsentRow::toggled);
}

// Rebuilds the sentence as a whole, because the link's colour is written into the HTML and cannot
// follow the theme by itself.
void ConsentRow::render() {
    const QString label = Transloco::tr("auth.ai_consent_label");
    _box->setAccessibleName(label);
    const QColor link =
        Theme::current().dark ? Theme::colors().accentText : Theme::current().primary;
    // The translation is escaped before it joins the HTML, so a "<" or "&" in it appears as a
    // character.
    _sentence->setText(label.toHtmlEscaped() + u" <a href=\"privacy\" style=\"color:"_s +
                       link.name() + u"; text-decoration: underline;\">Privacy Policy</a>."_s);
    _sentence->setFont(Theme::current().font(TextRole::bodySmall));
    QPalette palette = _sentence->palette();
    palette.setColor(QPalette::WindowText, Theme::colors().textSecondary);
    _sentence->setPalette(palette);
}

// Disabling the box does not stop clicks on the sentence, so the flag is kept for eventFilter() to
// check. The privacy link keeps working meanwhile.
void ConsentRow::setBusy(bool busy) {
    _busy = busy;
    _box->setEnabled(!busy);
}

bool ConsentRow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _sentence) {
        if (event->type() == QEvent::MouseButtonPress) _linkClicked = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            // The label reports a link click before the release reaches this filter.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const bool onLink = !_sentence->hasSelectedText() && _linkClicked;
            if (!onLink && !_busy && mouse->button() == Qt::LeftButton)
                _box->setChecked(!_box->isChecked());
            _linkClicked = false;
        }
    }
    // The event is passed on, so the label still handles it.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

ProviderButton::ProviderButton(const QString &text, QString picturePath, std::optional<Icon> icon,
                               QWidget *parent)
    : QAbstractButton(parent), _picture(std::move(picturePath)), _icon(icon) {
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(A::kButtonHeight);
    // The colours are read from the theme while painting, so a repaint is enough after a change.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

// Changes the drawing only: the button is still enabled and clickable unless the caller disables
// it.
void ProviderButton::setBusy(bool busy) {
    _busy = busy;
    update();
}

QSize ProviderButton::sizeHint() const {
    // Measured with the same font that paintEvent() draws with, so the hint fits the label.
    const QFontMetrics metrics(Theme::current().font(TextRole::labelLarge));
    return {metrics.horizontalAdvance(text()) + 3 * A::kProviderIconSize + 48, A::kButtonHeight};
}

// The painting is done by hand, so hovering has to be recorded and a repaint requested here and in
// leaveEvent().
void ProviderButton::enterEvent(QEnterEvent *event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ProviderButton::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ProviderButton::paintEvent(QPaintEvent *) {
    const AppTheme &theme = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the border, up to 2 pixels wide with focus, inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = box.height() / 2;
    QColor fill = theme.dark ? theme.colors.glassFillSubtle : Tokens::kWhite;
    if (_hovered && isEnabled()) fill = theme.colors.accentSoft;
    // Set once before drawing, so a disabled button fades as a whole, border and picture included.
    p.setOpacity(isEnabled() ? 1.0 : 0.45);
    p.setPen(QPen(hasFocus() ? theme.primary : theme.colors.borderStrong, hasFocus() ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    if (_busy) {
        p.setPen(
            QPen(theme.primary, Tokens::Spinner::kPlainStroke / 1.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: 90 * 16
        // starts at the top and 270 * 16 draws three quarters of a circle. The arc takes the place
        // of both icon and label.
        p.drawArc(QRectF(box.center() - QPointF(10, 10), QSizeF(20, 20)), 90 * 16, 270 * 16);
        return;
    }
    const QFont font = theme.font(TextRole::labelLarge);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal iconSize = A::kProviderIconSize;
    const qreal gap = Tokens::Space::kM;
    // A pill narrower than its label (a narrow card, a long translation) shortens the
    // label instead of pushing the icon and the text past its ends.
    const qreal room = std::max<qreal>(0, box.width() - 2 * Tokens::Space::kS - iconSize - gap);
    const QString label = metrics.elidedText(text(), Qt::ElideRight, room);
    const qreal textWidth = metrics.horizontalAdvance(label);
    // Icon, gap and label are centred as one group. Were they 20, 12 and 100 wide around a centre
    // of 150, the group would start at 84, with the icon at 84 to 104 and the text from 116. Right
    // to left the text would run from 84 to 184 and the icon from 196.
    const qreal width = iconSize + gap + textWidth;
    const qreal left = box.center().x() - width / 2;
    // Right to left the icon leads at the right and the text follows to its left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF iconBox(rtl ? left + width - iconSize : left, box.center().y() - iconSize / 2,
                         iconSize, iconSize);
    // right() of a QRectF is the true edge, not one less as for the integer QRect, so adding the
    // gap is exact.
    const QRectF textBox(rtl ? left : iconBox.right() + gap, box.top(), textWidth, box.height());
    if (!_picture.isEmpty()) {
        QSvgRenderer picture(_picture);
        // The picture is recognised by "apple" in its path, so renaming the resource would switch
        // this off.
        if (theme.dark && _picture.contains(u"apple")) {
            // The black apple would vanish on the dark pill: draw it in the text colour.
            QImage glyph(iconBox.size().toSize() * devicePixelRatioF(),
                         QImage::Format_ARGB32_Premultiplied);
            glyph.fill(Qt::transparent);
            QPainter g(&glyph);
            picture.render(&g);
            // SourceIn keeps the glyph's transparency and replaces its colour, so the fill below
            // tints the shape and leaves the surroundings clear.
            g.setCompositionMode(QPainter::CompositionMode_SourceIn);
            g.fillRect(glyph.rect(), theme.colors.textPrimary);
            // Painting on the image has to be finished before it is drawn.
            g.end();
            p.drawImage(iconBox, glyph);
        } else {
            picture.render(&p, iconBox);
        }
    } else if (_icon) {
        // The drawn icon is used only when no picture path was given; without either, the space
        // stays blank.
        Icons::paint(p, *_icon, iconBox, theme.colors.textPrimary, layoutDirection());
    }
    p.setPen(theme.colors.textPrimary);
    p.drawText(textBox, Qt::AlignCenter, label);
}

// ---------------------------------------------------------------------------------------------

HeroPicture::HeroPicture(QString path, QWidget *parent) : QWidget(parent), _path(std::move(path)) {
    setObjectName(u"heroPicture"_s);
    // Promises Qt that every pixel is painted, so it skips clearing the background. The solid fill
    // at the start of paintEvent() keeps the promise even when the picture fails to load.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HeroPicture::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Tokens::kBrandIndigo);
    // Decoded at the first paint and kept, so resizing does not load the file again.
    static const QImage image(_path);
    if (!image.isNull()) {
        // Cover, anchored at the left middle.
        const qreal scale =
            std::max(qreal(width()) / image.width(), qreal(height()) / image.height());
        // The larger ratio wins, so both sides are covered. A picture of 1000 by 500 in a widget
        // of 600 by 900 has ratios 0.6 and 1.8; it is drawn 1800 by 900 and loses the part beyond
        // the right edge.
        const QSizeF drawn(image.width() * scale, image.height() * scale);
        const QRectF target(0, (height() - drawn.height()) / 2, drawn.width(), drawn.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
    }
    // The shade is drawn last and also covers the plain fill when there is no picture.
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, A::kHeroShadeTop);
    shade.setColorAt(1, A::kHeroShadeBottom);
    p.fillRect(rect(), shade);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Fills itself with the theme's surface colour. As an opaque widget it must cover its whole area
// on every paint.
class PlainPanel final : public QWidget {
public:
    PlainPanel() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Theme::current().surface);
    }
};

}  // namespace

// Sets the picture and the form panel side by side by their shares, and centres the content in a
// scrolling panel. The scaffold takes the content into its layout and overrides its maximum width
// and size policy.
AuthScaffold::AuthScaffold(QWidget *content, Options options, QWidget *parent)
    : QWidget(parent), _options(options) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _hero = new HeroPicture(u":/res/images/login_hero.jpg"_s);
    row->addWidget(_hero, A::kHeroShares);
    if (options.panel == Panel::Plain)
        _panel = new PlainPanel;
    else
        _panel = new GradientBackground;
    _panel->setObjectName(u"formPanel"_s);
    row->addWidget(_panel, A::kFormShares);

    auto *panelLayout = new QVBoxLayout(_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    _inner = new QWidget;
    panelLayout->addWidget(AuthUi::scrollable(_inner));
    _column = new QVBoxLayout(_inner);
    auto *middle = new QHBoxLayout;
    content->setMaximumWidth(options.maxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    middle->addStretch(1);
    middle->addWidget(content, 100);
    middle->addStretch(1);
    // Stretches above and below centre a short form; a form higher than the panel scrolls.
    _column->addStretch(1);
    _column->addLayout(middle);
    _column->addStretch(1);
    // Sets a first layout from the width before any resize; resizeEvent() corrects it once the
    // real size is known.
    applyWidth(width());
}

void AuthScaffold::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

// Decides between picture with form and form alone, then fits the side margins to the panel. It
// runs on every resize, but layoutChanged goes out only when the picture is shown or hidden.
void AuthScaffold::applyWidth(int width) {
    // A width equal to the breakpoint still counts as narrow.
    const bool wide = width > _options.breakpoint;
    int side = wide ? _options.wideSideMargin : _options.narrowSideMargin;
    // Beside the picture the form keeps room for what is typed (a whole e-mail address at
    // 800 pixels): the picture gives up its share first.
    _panel->setMinimumWidth(wide ? kFormPanelMinWidth : 0);
    // A narrow form panel beside the picture keeps its room for the card.
    const int panel = wide ? std::max(width * A::kFormShares / (A::kHeroShares + A::kFormShares),
                                      std::min(width, kFormPanelMinWidth))
                           : width;
    // The card's shadow already keeps it off the panel's edges.
    side = std::min(side, std::max(0, (panel - A::kCardMinWidth) / 2 - side));
    // For a panel of 440, a least card width of 360 and a wanted margin of 24, half the spare room
    // is 40; less 24 leaves 16, so the margin is 16. It falls to 0 when half the spare room is no
    // larger than the wanted margin.
    _column->setContentsMargins(side, _options.verticalMargin, side, _options.verticalMargin);
    // The picture is checked as well, because at the first call _wide may already match while the
    // picture has not been hidden yet. isHidden() tells the explicit setting; isVisible() would be
    // false until the window is shown.
    if (wide == _wide && _hero->isHidden() == !wide) return;
    _wide = wide;
    _hero->setVisible(wide);
    // The call from the constructor comes before anyone can connect, so pages cannot rely on this
    // signal for the starting layout.
    Q_EMIT layoutChanged(wide);
}

// Gives back two things: the card to place in a page, and through column the empty layout inside
// it, which the caller fills afterwards.
QWidget *authCard(QVBoxLayout *&column) {
    auto *body = new QWidget;
    column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kL);
    return AuthUi::themedCard(body, [] {
        GlassContainer::Look look;
        look.padding = QMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl,
                                Tokens::Space::kXl);
        look.borderRadius = Tokens::Radius::kCard;
        look.color = Theme::colors().glassFill;
        look.borderColor = Theme::colors().glassHighlight;
        look.boxShadow = Theme::colors().shadowCard;
        return look;
    });
}

#include "moc_auth_widgets.cpp"
