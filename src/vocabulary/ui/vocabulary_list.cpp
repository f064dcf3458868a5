/*
 * Shows a list of words, by default without a widget per row. The model holds the words and adds
 * one extra row when more exist, the delegate paints each row straight from the model, and the
 * view turns clicks and keys into callbacks. A change of words resets the model, while a change of
 * highlight or loading state repaints just the rows concerned. In the card style the view also
 * moves one real speaker button over the icon painted on a row, so painting and placing share the
 * same rectangle. The pointers handed out for words point into the model's list and hold until the
 * words are set again.
 */
#include "vocabulary/ui/vocabulary_list.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "ui/cached_picture.h"
#include "ui/keyboard_access.h"
#include "ui/style/app_fonts.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"
#include "vocabulary/ui/tts_sound_button.h"
#include "vocabulary/ui/vocabulary_style.h"
#include "vocabulary/word_presentation.h"

using namespace Qt::StringLiterals;
namespace S = VocabularyStyle;

namespace {

constexpr int kCompactHeight = 56;
constexpr int kCardHeight = 84;
// The gap is the lowest part of a card's own row, not spacing of the list: a row is 84 + 10 = 94
// high and the card is drawn in the upper 84.
constexpr int kCardGap = 10;
constexpr int kTileSize = 44;
constexpr int kSpeakerSize = 36;
constexpr int kChevronSize = 20;
constexpr int kPad = 12;
constexpr qreal kCardRadius = 18;
// Wide enough for any one line, within what text layout can measure.
constexpr qreal kUnboundedLine = 1 << 22;

// Without a translation the word stands alone, so no comma trails after it.
QString accessibleText(const VocabularyWord &word) {
    return word.translation.isEmpty() ? word.word : word.word + u", " + word.translation;
}

// Draws one line as `painter.drawText(box, flags, text)` would, cut with an ellipsis when it
// is wider than the box. A text that fits, as nearly every word does, is shaped once and drawn
// from the glyphs that measured it, rather than shaped once to elide it and again to draw it.
void drawLine(QPainter &painter, const QRectF &box, Qt::Alignment vertical, const QString &text) {
    const QFont font = painter.font();
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A line this wide is not cut while it is measured, so the natural width tells the full length
    // of the text.
    if (line.isValid()) line.setLineWidth(kUnboundedLine);
    layout.endLayout();
    // The measured glyphs are drawn only for a left-to-right painter and a text no wider than the
    // box; anything else takes the slower way through elidedText.
    const bool plain = painter.layoutDirection() == Qt::LeftToRight && line.isValid() &&
                       layout.lineCount() == 1 && line.naturalTextWidth() <= box.width();
    if (!plain) {
        const QFontMetrics metrics(font);
        painter.drawText(box, Qt::AlignLeft | vertical,
                         metrics.elidedText(text, Qt::ElideRight, static_cast<int>(box.width())));
        return;
    }
    const QFontMetricsF metrics(font);
    // The line starts below the font's leading, rounded up to a whole unit. When centred, a
    // leading of 0 and a height of 20 in a box 40 high give an offset of 10; a line taller than
    // its box stands out equally above and below.
    const qreal top = std::ceil(metrics.leading());
    const qreal height = top + metrics.height();
    const qreal offset = vertical & Qt::AlignVCenter ? (box.height() - height) / 2 : 0;
    line.setPosition(QPointF(0, top));
    layout.draw(&painter, QPointF(box.left(), box.top() + offset));
}

}  // namespace

VocabularyListModel::VocabularyListModel(QObject *parent) : QAbstractListModel(parent) {}

// The reset makes the view drop its current row and makes stored persistent indexes invalid. The
// highlighted id and the loading flag are left as they were, so they apply to the new words until
// their own setters change them.
void VocabularyListModel::setWords(QList<VocabularyWord> words, bool hasMore) {
    beginResetModel();
    _words = std::move(words);
    _hasMore = hasMore;
    endResetModel();
}

void VocabularyListModel::setLoadingMore(bool loading) {
    if (_loadingMore == loading) return;
    _loadingMore = loading;
    // Only the load-more row shows the loading state. With 50 words and more to come there are 51
    // rows, so the last is row 50; if it is a plain word, nothing needs painting.
    const int last = rowCount() - 1;
    if (last >= 0 && isLoadMore(index(last))) Q_EMIT dataChanged(index(last), index(last));
}

void VocabularyListModel::setHighlightedId(const QString &id) {
    // A null and an empty QString compare as equal, so going from one to the other stores nothing
    // and repaints nothing.
    if (_highlightedId == id) return;
    // The old id is kept because the row that loses the highlight must be painted again as well as
    // the one that gains it.
    const QString previous = std::exchange(_highlightedId, id);
    // Only the rows that change their look are painted again, not thousands of others.
    for (qsizetype row = 0; row < _words.size(); ++row) {
        const QString &wordId = _words.at(row).id;
        if (wordId == previous || wordId == id)
            Q_EMIT dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
    }
}

// Gives null for a row out of range, and so for the load-more row, whose number equals the count
// of words. Callers use that null to tell a word from the other cases. The pointer must not be
// kept past the next setWords.
const VocabularyWord *VocabularyListModel::wordAt(int row) const {
    return row >= 0 && row < _words.size() ? &_words[row] : nullptr;
}

bool VocabularyListModel::isLoadMore(const QModelIndex &index) const {
    return index.isValid() && _hasMore && index.row() == _words.size();
}

// A null id means that nothing is highlighted. The load-more row has no word and so is not
// highlighted either.
bool VocabularyListModel::isHighlighted(const QModelIndex &index) const {
    const VocabularyWord *word = wordAt(index.row());
    return word && !_highlightedId.isNull() && word->id == _highlightedId;
}

int VocabularyListModel::rowCount(const QModelIndex &parent) const {
    // A flat list: rows have no children, so a valid parent has none.
    if (parent.isValid()) return 0;
    const auto count = static_cast<int>(_words.size());
    // The extra row needs at least one word: 50 words with more to come make 51 rows, but no words
    // make 0 rows even when more are said to exist.
    return count + (_hasMore && count > 0 ? 1 : 0);
}

// Answers just the two text roles. Colours, fonts and chips don't pass through here, since the
// delegate asks the model for the word itself.
QVariant VocabularyListModel::data(const QModelIndex &index, int role) const {
    if (isLoadMore(index)) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return Transloco::tr("vocabulary.load_more");
        return {};
    }
    const VocabularyWord *word = wordAt(index.row());
    if (!word) return {};
    if (role == Qt::DisplayRole) return word->word;
    if (role == Qt::AccessibleTextRole) return accessibleText(*word);
    return {};
}

// The fonts are made once here and used for every row. The style and the dark flag stay fixed too,
// so another theme or style needs a new delegate.
VocabularyListDelegate::VocabularyListDelegate(Style style, bool dark, QObject *parent)
    : QStyledItemDelegate(parent),
      _style(style),
      _dark(dark),
      _wordFont(AppFonts::font(AppFonts::kSans.toString(), style == Style::card ? 16 : 15, 700)),
      _smallFont(AppFonts::font(AppFonts::kSans.toString(), 13, 500)),
      _chipFont(AppFonts::font(AppFonts::kSans.toString(), 11, 700)) {}

// Counts inward from the card's right edge: padding, chevron, a gap of 6, then the button. A row
// at 0,0 that is 400 wide and 94 high has a card whose right() is 399, so the button's last column
// is 399 - 12 - 20 - 6 = 361 and its left is 326. Its top is 41 - 18 + 1 = 24, which leaves 24
// above and below it in the 84 high card. Both paintCard and placeSpeaker use this, which keeps
// the real button over the painted icon.
QRect VocabularyListDelegate::speakerRect(const QRect &row) {
    const QRect card = row.adjusted(0, 0, 0, -kCardGap);
    const int right = card.right() - kPad - kChevronSize - 6;
    return {right - kSpeakerSize + 1, card.center().y() - kSpeakerSize / 2 + 1, kSpeakerSize,
            kSpeakerSize};
}

// One height for every row, the load-more row too, so the list lays out thousands of rows
// without measuring them.
QSize VocabularyListDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &) const {
    return {option.rect.width(), _style == Style::card ? kCardHeight + kCardGap : kCompactHeight};
}

void VocabularyListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const {
    const auto *model = qobject_cast<const VocabularyListModel *>(index.model());
    // Rows are read through the model's own methods and not through roles, so a proxy model put in
    // between would leave them blank.
    if (!model) return;
    // The row painters change pen, brush and font freely and may return early; the restore at the
    // end keeps that from reaching the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (model->isLoadMore(index)) {
        paintLoadMore(*painter, option.rect, model->isLoadingMore());
    } else if (const VocabularyWord *word = model->wordAt(index.row())) {
        if (_style == Style::card)
            paintCard(*painter, option.rect, *word);
        else
            paintCompact(*painter, option.rect, *word, model->isHighlighted(index));
    }
    // The keyboard's place in the list.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active)) {
        // On a card the ring stops above the gap, so it goes round the card and not the empty
        // strip. The load-more row has no card and uses its full height.
        const QRect ring = _style == Style::card && !model->isLoadMore(index)
                               ? option.rect.adjusted(1, 1, -1, -kCardGap - 1)
                               : option.rect.adjusted(1, 1, -1, -1);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(S::kIndigo, 2));
        painter->drawRoundedRect(ring, 12, 12);
    }
    painter->restore();
}

void VocabularyListDelegate::paintCompact(QPainter &painter, const QRect &row,
                                          const VocabularyWord &word, bool highlighted) const {
    const QRect box = row.adjusted(4, 2, -4, -2);
    if (highlighted) {
        painter.setPen(QPen(S::kCyan, 1.5));
        painter.setBrush(withOpacity(S::kCyan, 0.14));
        painter.drawRoundedRect(box, 12, 12);
    }
    const QColor textColor = highlighted ? S::kCyan : S::strongText(_dark);
    const QRect text = box.adjusted(kPad, 6, -kPad, -6);
    painter.setFont(_wordFont);
    painter.setPen(textColor);
    // Without a part of speech there is no chip, so the word takes the whole height and is centred
    // in it.
    if (!word.partOfSpeech) {
        drawLine(painter, text, Qt::AlignVCenter, word.word);
        return;
    }
    const QFontMetrics metrics(_wordFont);
    drawLine(painter, QRect(text.left(), text.top(), text.width(), metrics.height()), Qt::AlignTop,
             word.word);
    const QString chip = WordPresentation::partOfSpeechAbbreviation(*word.partOfSpeech);
    // The chip sits at the bottom of the text area: in a row from 0 that is 56 high, that area
    // runs from 8 to 47, so the chip starts at 30 while the word starts at 8.
    drawChip(painter, QPointF(text.left(), text.bottom() - 17), 17, chip,
             highlighted ? S::kCyan : S::mutedText(_dark));
}

// Measures each label once and keeps the result by text alone, which holds because the chip font
// doesn't change after construction. A label measuring 21.3 is rounded up to 22 and gets 8 on each
// side, making 38.
qreal VocabularyListDelegate::chipWidth(const QString &text) const {
    auto found = _chipWidths.constFind(text);
    if (found == _chipWidths.cend())
        found = _chipWidths.insert(
            text, std::ceil(QFontMetricsF(_chipFont).horizontalAdvance(text)) + 16);
    return *found;
}

// The chips repeat a handful of labels (parts of speech, levels) over thousands of rows: each
// is drawn from one picture.
void VocabularyListDelegate::drawChip(QPainter &painter, QPointF topLeft, int height,
                                      const QString &text, const QColor &color) const {
    const QSize size(static_cast<int>(chipWidth(text)), height);
    // The colour belongs in the key, alpha included, because the same label is drawn in one colour
    // on a highlighted row and in another on a plain one.
    const QString key =
        u"chip/%1/%2/%3"_s.arg(color.name(QColor::HexArgb), text).arg(_chipFont.pixelSize());
    const QImage picture =
        cachedPicture(key, size, painter.device()->devicePixelRatioF(), [&](QPainter &chip) {
            const QRectF box(QPointF(0, 0), QSizeF(size));
            chip.setPen(Qt::NoPen);
            chip.setBrush(withOpacity(color, 0.16));
            chip.drawRoundedRect(box, box.height() / 2, box.height() / 2);
            chip.setPen(color);
            chip.setFont(_chipFont);
            chip.drawText(box, Qt::AlignCenter, text);
        });
    painter.drawImage(topLeft, picture);
}

void VocabularyListDelegate::paintCard(QPainter &painter, const QRect &row,
                                       const VocabularyWord &word) const {
    // The inset of half a unit centres the 1 wide border within the outermost row and column, so
    // the line isn't spread over two of them.
    const QRectF card = QRectF(row.adjusted(0, 0, 0, -kCardGap)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(S::cardBorder(_dark), 1));
    painter.setBrush(S::cardFill(_dark));
    painter.drawRoundedRect(card, kCardRadius, kCardRadius);

    const S::CategoryLook look = S::lookOf(WordPresentation::categoryFor(word.partOfSpeech));
    const QRectF tile(card.left() + kPad, card.center().y() - kTileSize / 2.0, kTileSize,
                      kTileSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.tint);
    painter.drawRoundedRect(tile, 12, 12);
    Icons::paint(painter, look.icon, tile.adjusted(11, 11, -11, -11), look.iconColor,
                 painter.layoutDirection());

    const QRect speaker = speakerRect(row);
    // Only a picture, 36 - 9 - 9 = 18 in size like the icon of the real button, which the view
    // lays over it on one row at a time.
    Icons::paint(painter, Icon::volumeUp, QRectF(speaker).adjusted(9, 9, -9, -9), S::kCyan);
    const QRectF chevron(card.right() - kPad - kChevronSize, card.center().y() - kChevronSize / 2.0,
                         kChevronSize, kChevronSize);
    Icons::paint(painter, Icon::chevronRight, chevron, S::mutedText(_dark),
                 painter.layoutDirection());

    // Space is handed out from the right, and the text gets what is left. In a row 400 wide from 0
    // the speaker starts at 326, so this is 318; a level chip 34 wide starts at 284 and moves the
    // edge to 276. The text starts at 68.5, after the tile, and is 207 wide, or 249 without a
    // chip.
    qreal right = speaker.left() - 8;
    if (word.cefrLevel) {
        const qreal width = chipWidth(*word.cefrLevel);
        const QPointF chip(right - width, card.center().y() - 11);
        drawChip(painter, chip, 22, *word.cefrLevel, S::kLevelGreen);
        right = chip.x() - 8;
    }
    const qreal left = tile.right() + kPad;
    // In a very narrow row the left edge can pass the right one; the width is then 0 and not
    // negative.
    const int width = std::max(0, static_cast<int>(right - left));
    const QFontMetrics wordMetrics(_wordFont);
    const QFontMetrics smallMetrics(_smallFont);
    // Centres the two lines as one block. Heights of 22 and 18 with 2 between them make 42, so in
    // a card centred at 42 the word starts at 21 and the translation at 45. An empty translation
    // still counts, so words stand at the same height in every card.
    const qreal top = card.center().y() - (wordMetrics.height() + 2 + smallMetrics.height()) / 2.0;
    painter.setFont(_wordFont);
    painter.setPen(S::strongText(_dark));
    drawLine(painter, QRectF(left, top, width, wordMetrics.height()), Qt::AlignTop, word.word);
    painter.setFont(_smallFont);
    painter.setPen(S::bodyText(_dark));
    drawLine(painter, QRectF(left, top + wordMetrics.height() + 2, width, smallMetrics.height()),
             Qt::AlignTop, word.translation);
}

void VocabularyListDelegate::paintLoadMore(QPainter &painter, const QRect &row,
                                           bool loading) const {
    if (loading) {
        const QRectF ring(row.center().x() - 9, row.center().y() - 9, 18, 18);
        painter.setPen(QPen(S::kCyan, 2));
        // Qt counts arc angles in sixteenths of a degree and a negative span runs clockwise: three
        // quarters of a ring, starting from the top. The angles are constant, so the ring stands
        // still.
        painter.drawArc(ring, 90 * 16, -270 * 16);
        return;
    }
    const QString label = Transloco::tr("vocabulary.load_more");
    const QFontMetrics metrics(_wordFont);
    // Icon, gap and label are centred as one group: a label 76 wide makes 100, so the group starts
    // 50 left of the centre and the text 24 after the icon's left edge.
    const int width = 18 + 6 + metrics.horizontalAdvance(label);
    const int left = row.center().x() - width / 2;
    Icons::paint(painter, Icon::add, QRectF(left, row.center().y() - 9, 18, 18), S::kCyan);
    painter.setFont(_wordFont);
    painter.setPen(S::kCyan);
    painter.drawText(QRect(left + 24, row.top(), width, row.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
}

// The model is kept by reference and not owned, so it must outlive its use by this view. The
// delegate is a child of the view, since setItemDelegate takes no ownership.
VocabularyListView::VocabularyListView(VocabularyListModel &model,
                                       VocabularyListDelegate::Style style, bool dark,
                                       ITtsService *tts, SpeechRequest speech, QWidget *parent)
    : QListView(parent), _model(model), _speech(std::move(speech)) {
    setModel(&model);
    setItemDelegate(new VocabularyListDelegate(style, dark, this));
    // Lets the view measure one row for all. This relies on sizeHint giving every row the same
    // height; rows of different heights would be misplaced.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    // Qt sends `entered` without a pressed button only while tracking is on, and the speaker
    // follows the pointer through that signal.
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    setProperty(KeyboardAccess::kOwnFocusRing, true);
    setAccessibleName(Transloco::tr("nav.vocabulary"));
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        guardSlot(u"VocabularyWidget", [&] { activate(index); });
    });
    // In the compact style the speaker stays null, which the handlers below check before they
    // place it.
    if (style == VocabularyListDelegate::Style::card) {
        TtsSoundButton::Look look;
        look.variant = TtsSoundButton::Variant::icon;
        look.size = 36;
        look.iconSize = 18;
        look.color = VocabularyStyle::kCyan;
        look.tooltip = Transloco::tr("vocabulary.listen");
        // A child of the viewport, because visualRect gives its rectangles in the viewport's
        // coordinates.
        _speaker = new TtsSoundButton(tts, _speech, look, viewport());
        _speaker->setObjectName(u"listSpeaker"_s);
        _speaker->setAccessibleName(Transloco::tr("vocabulary.listen"));
        _speaker->hide();
        connect(this, &QListView::entered, this, [this](const QModelIndex &index) {
            guardSlot(u"VocabularyWidget", [&] { placeSpeaker(index); });
        });
        // After a reset a row number may stand for another word, so the button is hidden until the
        // pointer or the keyboard reaches a row again.
        connect(&model, &QAbstractItemModel::modelReset, this,
                [this] { guardSlot(u"VocabularyWidget", [&] { placeSpeaker({}); }); });
    }
}

void VocabularyListView::activate(const QModelIndex &index) {
    if (!index.isValid()) return;
    if (_model.isLoadMore(index)) {
        // Further clicks while a load runs are ignored, provided the owner has marked it through
        // setLoadingMore.
        if (onLoadMore && !_model.isLoadingMore()) onLoadMore();
        return;
    }
    if (onWordChosen) onWordChosen(index.row());
}

void VocabularyListView::showRow(int row) {
    // A row out of range is ignored, -1 included. EnsureVisible scrolls only as far as needed, and
    // not at all when the row is already in full view.
    if (row >= 0 && row < _model.rowCount()) scrollTo(_model.index(row), EnsureVisible);
}

void VocabularyListView::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // These keys act on the current row and don't reach the base class; with no current
            // row, activate does nothing.
            guardSlot(u"VocabularyWidget", [&] { activate(currentIndex()); });
            event->accept();
            return;
        default:
            QListView::keyPressEvent(event);
    }
}

// Moving by keyboard takes the speaker along. Pointer and keyboard share the one button, so the
// latest move decides its row.
void VocabularyListView::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QListView::currentChanged(current, previous);
    if (_speaker) placeSpeaker(current);
}

void VocabularyListView::scrollContentsBy(int dx, int dy) {
    // The base class scrolls first, so that visualRect then gives the row's new place.
    QListView::scrollContentsBy(dx, dy);
    if (_speaker && _speakerRow.isValid()) placeSpeaker(_speakerRow);
}

void VocabularyListView::resizeEvent(QResizeEvent *event) {
    // The button hangs from the right edge of its row, so a new width moves it even when the row
    // stays where it is.
    QListView::resizeEvent(event);
    if (_speaker && _speakerRow.isValid()) placeSpeaker(_speakerRow);
}

void VocabularyListView::placeSpeaker(const QModelIndex &index) {
    // While it is loading, the button keeps its request, so passing over other rows doesn't give
    // it another word's text.
    if (!_speaker || _speaker->isLoading()) return;
    const VocabularyWord *word = index.isValid() ? _model.wordAt(index.row()) : nullptr;
    if (!word) {
        _speakerRow = QPersistentModelIndex();
        _speaker->hide();
        return;
    }
    _speakerRow = QPersistentModelIndex(index);
    SpeechRequest request = _speech;
    request.text = word->word;
    // Scrolling and resizing come through here often for the same word. The request is replaced
    // just when the text differs; its other fields always come from the same `_speech`.
    if (_speaker->request().text != request.text) _speaker->setRequest(std::move(request));
    _speaker->setGeometry(VocabularyListDelegate::speakerRect(visualRect(index)));
    _speaker->show();
}

#include "moc_vocabulary_list.cpp"
