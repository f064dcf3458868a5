/*
 * Shows a card over a scrim, in a child widget that covers the whole window. The static functions
 * build or adopt the card, then open() places and reveals it. A button, Escape or a press beside
 * the card ends in finish, which calls the answer at most once; _answered guards this and also
 * marks dialogs that only wait for their deletion. Sizes come from place(), which runs again when
 * the window is resized or the language changes.
 */
#include "ui/alert_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "ui/painting/box_shadow.h"
#include "ui/style/app_fonts.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kDefaultWidth = 420;
constexpr int kWindowMargin = 16;
constexpr int kEmojiSize = 22;
const QColor kScrim{0, 0, 0, 115};
const QColor kDarkCard{0x1A, 0x22, 0x3A};

ThemedLabel *wrapped(const QString &text, TextRole role) {
    auto *label = new ThemedLabel(text, role);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The parent is the context's window, not the context itself, so that the scrim can cover
// everything. The context must not be null.
AlertDialog::AlertDialog(QWidget *context, bool paintsCard, int width, Answer answer,
                         Placement placement)
    : QWidget(context->window()),
      _paintsCard(paintsCard),
      _placement(placement),
      _width(width),
      _answer(std::move(answer)) {
    setObjectName(u"alertDialog"_s);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    window()->installEventFilter(this);
    // When the context goes, the dialog goes too and its answer is not called: with _answered set,
    // a later finish returns at once.
    connect(context, &QObject::destroyed, this, [this] {
        _answered = true;
        deleteLater();
    });
}

AlertDialog *AlertDialog::show(QWidget *context, const Content &content, Answer answer) {
    auto *dialog = new AlertDialog(context, true, kDefaultWidth, std::move(answer));
    auto *card = new QWidget(dialog);
    card->setObjectName(u"alertDialogCard"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl,
                               Tokens::Space::kL + Tokens::Space::kXs);
    column->setSpacing(Tokens::Space::kM);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(Tokens::Space::kS + 2);
    if (content.titleEmoji) {
        auto *emoji = new QLabel(*content.titleEmoji);
        emoji->setFont(AppFonts::font(AppFonts::kSans.toString(), kEmojiSize, 400));
        titleRow->addWidget(emoji, 0, Qt::AlignTop);
    }
    auto *title = wrapped(content.title, TextRole::titleLarge);
    title->setObjectName(u"alertDialogTitle"_s);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto *body = wrapped(content.body, TextRole::bodyMedium);
    body->setObjectName(u"alertDialogBody"_s);
    column->addWidget(body);
    column->addSpacing(Tokens::Space::kS);
    QBoxLayout *actions = nullptr;
    if (content.arrangement == Arrangement::stacked) {
        actions = new QVBoxLayout;
        actions->setSpacing(Tokens::Space::kS);
    } else {
        actions = new QHBoxLayout;
        actions->setSpacing(Tokens::Space::kS);
        // The stretch takes up the spare width, which pushes the buttons to the end of the row.
        actions->addStretch(1);
    }
    for (const Action &action : content.actions) {
        auto *button = new VamuButton(action.text, action.variant);
        button->setObjectName(action.value + u"Button"_s);
        // button() searches by this property, so the values within one dialog should differ; with
        // equal ones it returns the first match.
        button->setProperty("answer", action.value);
        // An action's own accent wins over the one set for the whole content.
        if (action.accent || content.accent)
            button->setAccent(action.accent ? action.accent : content.accent);
        button->setFullWidth(content.arrangement == Arrangement::stacked);
        // Copied into the handler, because the content may be gone by the time of the click.
        const QString value = action.value;
        connect(button, &QAbstractButton::clicked, dialog,
                [dialog, value] { dialog->finish(value); });
        actions->addWidget(button);
    }
    column->addLayout(actions);
    dialog->_card = card;
    dialog->open();
    return dialog;
}

// The wording is called once now and again at each language change, so whatever it captures must
// live as long as the dialog.
AlertDialog *AlertDialog::show(QWidget *context, std::function<Content()> wording, Answer answer) {
    AlertDialog *dialog = show(context, wording(), std::move(answer));
    dialog->_wording = std::move(wording);
    return dialog;
}

void AlertDialog::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !_wording || !_card || _answered) return;
    const Content content = _wording();
    if (auto *title = _card->findChild<QLabel *>(u"alertDialogTitle"_s))
        title->setText(content.title);
    if (auto *body = _card->findChild<QLabel *>(u"alertDialogBody"_s)) body->setText(content.body);
    // Buttons are matched by value, so the wording must give the same values in every language. An
    // action without a button is passed over; none is added here.
    for (const Action &action : content.actions) {
        if (VamuButton *shown = button(action.value)) {
            shown->setText(action.text);
        }
    }
    // Text of another length can change the card's height.
    place();
}

// The dialog becomes the card's parent and so its owner. The card has to draw its own background,
// since paintEvent stops after the scrim here.
AlertDialog *AlertDialog::showCard(QWidget *context, QWidget *card, int width, Answer answer) {
    auto *dialog = new AlertDialog(context, false, width, std::move(answer));
    card->setParent(dialog);
    dialog->_card = card;
    dialog->open();
    return dialog;
}

AlertDialog *AlertDialog::showSheet(QWidget *context, QWidget *card, int width, Answer answer) {
    auto *dialog = new AlertDialog(context, true, width, std::move(answer), Placement::sheet);
    card->setParent(dialog);
    dialog->_card = card;
    dialog->open();
    return dialog;
}

QList<AlertDialog *> AlertDialog::openOn(const QWidget *widget) {
    QList<AlertDialog *> open;
    if (!widget) return open;
    // Dialogs are direct children of their window. Those already answered stay in that list until
    // their deferred deletion, hence the check.
    for (AlertDialog *dialog :
         widget->window()->findChildren<AlertDialog *>(QString(), Qt::FindDirectChildrenOnly))
        if (!dialog->_answered) open.append(dialog);
    return open;
}

VamuButton *AlertDialog::button(const QString &value) const {
    if (!_card) return nullptr;
    for (VamuButton *button : _card->findChildren<VamuButton *>())
        if (button->property("answer").toString() == value) return button;
    return nullptr;
}

// Placed before it is shown, so it first appears at its final size. The card needs its own show()
// because changing a widget's parent hides it. The focus lets Escape reach keyPressEvent.
void AlertDialog::open() {
    place();
    QWidget::show();
    raise();
    _card->show();
    setFocus(Qt::PopupFocusReason);
}

void AlertDialog::finish(std::optional<QString> value) {
    if (_answered) return;
    // Set before anything else, so a second call made while the answer runs does nothing.
    _answered = true;
    hide();
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    // Deferred, because finish may be running inside a click of the dialog's own button, and the
    // answer below is still a member of this object.
    deleteLater();
    if (_answer) guardSlot(u"Frame", [&] { _answer(std::move(value)); });
}

// A 420 wide card that wants 300 px of height in an 800 × 600 window lands at (190, 150); as a
// sheet it would sit at (190, 300), on the lower edge. A sheet may take the full width, but its
// height is limited like a dialog's.
void AlertDialog::place() {
    QWidget *window = parentWidget();
    if (!window) return;
    setGeometry(window->rect());
    if (!_card) return;
    const bool sheet = _placement == Placement::sheet;
    const int margin = sheet ? 0 : kWindowMargin;
    const int width = std::min(_width, window->width() - 2 * margin);
    _card->setFixedWidth(width);
    // Wrapped text gets taller as it gets narrower, so the width has to be settled before the
    // height is asked for.
    const int wanted =
        _card->hasHeightForWidth() ? _card->heightForWidth(width) : _card->sizeHint().height();
    const int height = std::min(wanted, window->height() - 2 * kWindowMargin);
    const int top = sheet ? window->height() - height : (window->height() - height) / 2;
    _card->setGeometry((window->width() - width) / 2, top, width, height);
}

void AlertDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kScrim);
    if (!_card || !_paintsCard) return;
    const bool dark = Theme::isDark();
    QPainterPath shape;
    QRectF box = _card->geometry();
    // A sheet's lower corners lie beyond the window's edge.
    if (_placement == Placement::sheet) box.adjust(0, 0, 0, Tokens::Radius::kCard);
    shape.addRoundedRect(box, Tokens::Radius::kCard, Tokens::Radius::kCard);
    BoxShadow::paint(painter, box, Tokens::Radius::kCard, Theme::colors().shadowElevated);
    painter.fillPath(shape, dark ? kDarkCard : Tokens::kWhite);
    painter.setPen(
        QPen(dark ? withOpacity(Tokens::kWhite, 0.10) : withOpacity(Tokens::kBlack, 0.06), 1));
    painter.drawPath(shape);
}

void AlertDialog::mousePressEvent(QMouseEvent *event) {
    // Accepted in every case, so that a press does not go on to the window behind the scrim.
    event->accept();
    // Presses that the card's own widgets ignore arrive here as well, so the position decides
    // whether it was outside.
    if (_dismissible && _card && !_card->geometry().contains(event->position().toPoint()))
        finish(std::nullopt);
}

void AlertDialog::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape is consumed even when the dialog can't be dismissed, so the window behind does
        // not react to it.
        event->accept();
        if (_dismissible) finish(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AlertDialog::eventFilter(QObject *watched, QEvent *event) {
    // Only follows the window's size; the event itself still goes on to the window.
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

#include "moc_alert_dialog.cpp"
