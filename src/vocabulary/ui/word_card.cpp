/*
 * Shows a dark floating card with a word, its translation, its examples and a speaker button over
 * the window that holds the anchor. The constructor does all the work in order: it finds the place
 * beside the word, builds the content, measures it at the chosen width and shows the card. From
 * then on the card looks after itself and is deleted through `close()`, which also runs when the
 * anchor goes away.
 */
#include "vocabulary/ui/word_card.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"
#include "vocabulary/ui/tts_sound_button.h"
#include "vocabulary/ui/word_definition_view.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kPadding = 16;
constexpr int kRadius = 16;
// The same in both themes, which is why the texts on it are always white.
const QColor kCardFill{0x1E, 0x29, 0x3B};

}  // namespace

// `anchor` must not be null, and `wordBox` is in its coordinates. The card is a child of the
// window, not of the anchor, so the anchor's edges do not clip it.
WordCard::WordCard(QWidget *anchor, const QRect &wordBox, const HighlightedWord &word,
                   const QString &targetLanguage, ITtsService *tts)
    : QWidget(anchor->window()), _word(word), _anchor(anchor) {
    setObjectName(u"wordCard"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    QWidget *layer = anchor->window();
    // A word at (10, 5) in an anchor that sits at (200, 100) in the window comes out at (210,
    // 105); the size stays as it is.
    const QRect inLayer(anchor->mapTo(layer, wordBox.topLeft()), wordBox.size());
    _placement = WordCardPlacement::place(QRectF(inLayer), QSizeF(layer->size()));

    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel *title = WordViews::label(word.word, 18, Tokens::kWhite, true);
    title->setObjectName(u"wordCardWord"_s);
    row->addWidget(title, 1);
    TtsSoundButton::Look speaker;
    speaker.variant = TtsSoundButton::Variant::circle;
    speaker.size = 32;
    speaker.iconSize = 16;
    speaker.color = Tokens::kWhite;
    speaker.backgroundColor = withOpacity(Tokens::kWhite, 0.14);
    speaker.tooltip = u"Pronounce"_s;
    auto *sound = new TtsSoundButton(
        tts, {word.word, targetLanguage, std::nullopt, TtsMode::vocab, std::nullopt}, speaker);
    sound->setObjectName(u"wordCardSpeaker"_s);
    row->addWidget(sound, 0, Qt::AlignTop);
    column->addLayout(row);
    column->addSpacing(8);
    QLabel *translation =
        WordViews::label(word.translation, 16, withOpacity(Tokens::kWhite, 0.9), false, true);
    translation->setObjectName(u"wordCardTranslation"_s);
    column->addWidget(translation);
    if (!word.examples.isEmpty()) {
        column->addSpacing(12);
        for (const QString &example : word.examples)
            column->addWidget(
                WordViews::label(u"\u2022 "_s + example, 14, withOpacity(Tokens::kWhite, 0.8)));
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Otherwise the scroll area and its content could paint their own background over the rounded
    // fill from `paintEvent()`.
    scroll->setStyleSheet(
        u"QScrollArea, QScrollArea > QWidget > QWidget { background: "
        "transparent; }"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    const int width = qRound(_placement.width);
    // The width is fixed first because the height of wrapped text depends on it.
    // `heightForWidth()` gives -1 when the layout has no such dependence, and then the size hint
    // counts.
    content->setFixedWidth(width);
    const int wanted = content->heightForWidth(width) > 0 ? content->heightForWidth(width)
                                                          : content->sizeHint().height();
    // Rounds outwards to whole pixels, so the card is never smaller than the box: an extent from
    // 10.4 to 50.2 becomes 10 to 51. Content taller than the box scrolls.
    setGeometry(_placement.box(wanted, QSizeF(layer->size())).toAlignedRect());
    // The window owns the card, so without this it would stay open after its anchor is gone.
    if (_anchor) connect(_anchor, &QObject::destroyed, this, &WordCard::close);
    show();
    raise();
}

// Disappears at once but is deleted only from the event loop, so a signal handler that is still
// running can call it.
void WordCard::close() {
    hide();
    deleteLater();
}

// Only the rounded shape is filled; the corners outside it let the window show through.
void WordCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCardFill);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

#include "moc_word_card.cpp"
