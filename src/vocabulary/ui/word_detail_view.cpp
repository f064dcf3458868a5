/*
 * Shows one vocabulary word as a scrolling stack of cards: the word itself, its translation, its
 * grammar and, if it has any, its examples. The constructor copies the word and options, then has
 * a method build each card from the small painted widgets defined here; nothing is refreshed from
 * the word afterwards. Resizing drives what still changes: the translation and grammar cards
 * switch between a row and a column, grammar rows stack their texts, and the decoration comes and
 * goes. Texts measure their own wrapping for each width and keep the result, while pills, tiles,
 * badges and the decoration paint through a picture cache under a key.
 */
#include "vocabulary/ui/word_detail_view.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "ui/cached_picture.h"
#include "ui/icons.h"
#include "ui/rule_line.h"
#include "ui/style/app_fonts.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"
#include "vocabulary/ui/frosted_card.h"
#include "vocabulary/ui/tts_sound_button.h"
#include "vocabulary/ui/vocabulary_style.h"
#include "vocabulary/word_presentation.h"

using namespace Qt::StringLiterals;
namespace S = VocabularyStyle;
namespace P = WordPresentation;

namespace {

constexpr int kCardPadding = 20;
constexpr int kWordDetailViewGap = 16;
constexpr int kTileEdge = 36;
constexpr int kHeroButton = 44;
constexpr int kHeroMinHeight = 190;
constexpr int kWideTop = 16;
constexpr int kWideSide = 16;
constexpr int kMobileTop = 4;
constexpr int kMobileSide = 4;
constexpr int kDecorationSize = 104;
constexpr int kTileEdgeOfRow = 32;
// The translation keeps at least this width beside the decoration; a narrower card leaves the
// decoration out.
constexpr int kTranslationBeside = 140;
// Narrower than this, the translation and grammar cards of the pane beside the list stand one
// above the other: side by side, each would be too narrow for its heading's words.
constexpr int kSideBySideFrom = 2 * 240 + kWordDetailViewGap;

QFont sansWordDetailView(int size, int weight, bool italic = false) {
    QFont font = AppFonts::font(AppFonts::kSans.toString(), size, weight);
    font.setItalic(italic);
    return font;
}

// A one-line label on a rounded tint. Painted rather than styled: a style sheet would put
// every widget of the details through the style sheet engine.
class PillLabel final : public QLabel {
public:
    PillLabel(const QString &content, const QFont &font, const QColor &color, QColor fill,
              const QString &name)
        : _fill(std::move(fill)) {
        setObjectName(name);
        setText(content);
        setTextFormat(Qt::PlainText);
        setFont(font);
        // These margins are the padding between the text and the edge of the tint. The label
        // counts them in its size hint, so the pill grows with its text.
        setContentsMargins(12, 4, 12, 4);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        // The tint has to go down before the base class draws the text, or it would cover it.
        paintCachedPicture(*this, u"pill/"_s + _fill.name(QColor::HexArgb),
                           [this](QPainter &painter) {
                               painter.setPen(Qt::NoPen);
                               painter.setBrush(_fill);
                               // The radius is 12 at most and never more than half the height: a
                               // pill 30 high gets 12, while one 18 high gets 9 and so has fully
                               // round ends.
                               const qreal radius = std::min(12.0, height() / 2.0);
                               painter.drawRoundedRect(QRectF(rect()), radius, radius);
                           });
        QLabel::paintEvent(event);
    }

private:
    QColor _fill;
};

// The square back-to-list button of the narrow pager's hero card, painted for the same reason.
class BackToListButton final : public QToolButton {
public:
    explicit BackToListButton(bool dark) : _dark(dark) {
        setObjectName(u"backToListButton"_s);
        setAccessibleName(Transloco::tr("common.back"));
        setToolTip(Transloco::tr("common.back"));
        setIconSize(QSize(22, 22));
        setFixedSize(kHeroButton, kHeroButton);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The base class isn't called, so the style draws no button frame of its own. Being pressed
    // wins over being hovered, giving a tint of 0.14 instead of 0.1, and 0.06 at rest.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal tint = isDown() ? 0.14 : (underMouse() ? 0.1 : 0.06);
        painter.setPen(QPen(S::cardBorder(_dark), 1));
        painter.setBrush(withOpacity(S::strongText(_dark), tint));
        // A one-pixel pen is centred on its path, so the half-pixel inset puts the border on whole
        // pixels and inside the widget: across 44 pixels the path runs from 0.5 to 43.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // The icon is centred by halving what is left over: 44 less 22 leaves 11 on each side.
        Icons::paint(painter, Icon::arrowBack,
                     QRectF(QPointF(0, 0), QSizeF(iconSize()))
                         .translated((width() - iconSize().width()) / 2.0,
                                     (height() - iconSize().height()) / 2.0),
                     S::strongText(_dark), layoutDirection());
    }

private:
    bool _dark;
};

// Text wrapped at word boundaries (inside a word when one does not fit), all of it or at most
// `maxLines` lines with the last cut by an ellipsis. Lighter than a word-wrapping label, whose
// every height-for-width lays out a text document: the lines are kept for the widths the
// layout asks about.
class WrappedText final : public QWidget {
public:
    static constexpr int kAllLines = 0;

    WrappedText(QString content, const QFont &font, QColor color, int maxLines,
                Qt::Alignment alignment = Qt::AlignLeft, const QString &name = {})
        : _content(std::move(content)),
          _color(std::move(color)),
          _maxLines(maxLines),
          _alignment(alignment) {
        setObjectName(name);
        setFont(font);
        // The text is only painted, so assistive tools would find nothing to read without this.
        // They get the whole content even where the drawn lines end in an ellipsis.
        setAccessibleName(_content);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // Multiplies the number of lines by the font's line height and rounds up, so three lines of
    // 17.5 need 53. Painting advances by the same line height; if the two differed, the last line
    // would be clipped or leave a gap. Empty content needs no height.
    [[nodiscard]] int heightForWidth(int width) const override {
        return static_cast<int>(std::ceil(lines(width).size() * QFontMetricsF(font()).height()));
    }
    // Short text asks for its one-line width. Longer text asks for 400 and the height it wraps to
    // there: a natural width of 900 gives 400, not 900.
    [[nodiscard]] QSize sizeHint() const override {
        const int width = std::min(naturalWidth(), kHintWidth);
        return {width, heightForWidth(width)};
    }
    // Lets a layout squeeze the text to 40 pixels, or to its natural width if that is smaller, so
    // that one long word can't force a card wider.
    [[nodiscard]] QSize minimumSizeHint() const override {
        return {std::min(naturalWidth(), kMinimumWidth), QFontMetrics(font()).height()};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(_color);
        painter.setFont(font());
        const qreal lineHeight = QFontMetricsF(font()).height();
        qreal y = 0;
        for (const QString &line : lines(width())) {
            painter.drawText(QRectF(0, y, width(), lineHeight), _alignment | Qt::AlignTop, line);
            y += lineHeight;
        }
    }
    void changeEvent(QEvent *event) override {
        // Both caches were measured in the old font. They are dropped before the base class
        // handles the event, because that makes the layout ask for sizes again.
        if (event->type() == QEvent::FontChange) {
            _lines.clear();
            _naturalWidth = -1;
        }
        QWidget::changeEvent(event);
    }

private:
    static constexpr int kHintWidth = 400;
    static constexpr int kMinimumWidth = 40;

    // The width of the content on a single line, measured once; -1 means not measured yet. The two
    // spare pixels keep rounding from wrapping a text that should just fit: 80.3 becomes 83.
    [[nodiscard]] int naturalWidth() const {
        if (_naturalWidth < 0)
            _naturalWidth =
                static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(_content)) + 2);
        return _naturalWidth;
    }
    // The result is a reference into the cache, good only until another width is added or the
    // cache is cleared. A caller has to be done with it before asking for a different width, as
    // the paint loop is.
    [[nodiscard]] const QStringList &lines(int width) const {
        const auto found = _lines.constFind(width);
        if (found != _lines.cend()) return *found;
        // A layout asks about a handful of widths; a resized window brings new ones.
        if (_lines.size() > 8) _lines.clear();
        return *_lines.insert(width, layOut(width));
    }
    // Breaks the content into the strings to draw. A width of zero or less gives no lines, and
    // with them a height of zero.
    [[nodiscard]] QStringList layOut(int width) const {
        QStringList shown;
        if (width <= 0 || _content.isEmpty()) return shown;
        QTextLayout layout(_content, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            // The line just created is the last one allowed, so it takes all the remaining text,
            // not just its own share, and is cut only if that doesn't fit. With a limit of 2, this
            // happens when one line is already kept. The text is simplified first, so that a line
            // break in the rest becomes a plain space on the single line.
            if (_maxLines != kAllLines && shown.size() == _maxLines - 1) {
                const QString rest = _content.mid(line.textStart());
                shown.append(
                    QFontMetrics(font()).elidedText(rest.simplified(), Qt::ElideRight, width));
                break;
            }
            // A wrapped line keeps the space it broke at. Left in, it would push a centred line
            // off the middle.
            shown.append(_content.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return shown;
    }

    QString _content;
    QColor _color;
    int _maxLines;
    Qt::Alignment _alignment;
    mutable QHash<int, QStringList> _lines;
    mutable int _naturalWidth = -1;
};

// A rounded square faintly filled with the colour, holding the icon in the colour.
class DetailTileIcon final : public QWidget {
public:
    DetailTileIcon(Icon icon, QColor color, bool dark, int edge)
        : _icon(icon), _color(std::move(color)), _dark(dark) {
        setFixedSize(edge, edge);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // The key lists what the drawing reads besides the widget's size: the icon, the colour
        // with its alpha, and the theme. Anything new that changes the look has to join it, or a
        // picture of another look could be reused.
        const QString key = u"tile/%1/%2/%3"_s.arg(static_cast<int>(_icon))
                                .arg(_color.name(QColor::HexArgb))
                                .arg(_dark);
        paintCachedPicture(*this, key, [this](QPainter &painter) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(_color, _dark ? 0.2 : 0.14));
            // The corners and the inset scale with the edge: a tile of 36 has a radius of 10.8 and
            // an icon of 18, and one of 32 has a radius of 9.6 and an icon of 16.
            painter.drawRoundedRect(rect(), width() * 0.3, width() * 0.3);
            const qreal inset = width() * 0.25;
            Icons::paint(painter, _icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                         _color);
        });
    }

private:
    Icon _icon;
    QColor _color;
    bool _dark;
};

// The category's icon in a tilted tile among faint circles.
class TranslationDecoration final : public QWidget {
public:
    TranslationDecoration(S::CategoryLook look, bool dark) : _look(std::move(look)), _dark(dark) {
        setObjectName(u"translationDecoration"_s);
        setFixedSize(kDecorationSize, kDecorationSize);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const QString key = u"decoration/%1/%2/%3/%4"_s.arg(static_cast<int>(_look.icon))
                                .arg(_look.tint.name(), _look.iconColor.name())
                                .arg(_dark);
        paintCachedPicture(*this, key, [this](QPainter &painter) {
            painter.setPen(Qt::NoPen);
            const qreal opacity = _dark ? 0.16 : 0.35;
            // The soft blobs.
            painter.setBrush(withOpacity(_look.tint, opacity));
            painter.drawEllipse(QPointF(24, 26), 20, 20);
            painter.drawEllipse(QPointF(86, 82), 16, 16);
            painter.setBrush(withOpacity(_look.iconColor, opacity * 0.5));
            painter.drawEllipse(QPointF(84, 20), 9, 9);
            // The circles above use the widget's own coordinates; from here on the origin is its
            // centre. Moving before rotating makes the tile turn about its middle instead of about
            // the widget's corner. Tilted by 10 degrees, a 60-pixel tile reaches about 35 from the
            // centre, well within the 52 available.
            painter.translate(width() / 2.0, height() / 2.0);
            painter.rotate(-10);
            const QRectF tile(-30, -30, 60, 60);
            painter.setBrush(_look.tint);
            painter.drawRoundedRect(tile, 18, 18);
            // Drawn under the same rotation, so the icon tilts with its tile; the inset of 15
            // leaves it 30 pixels wide.
            Icons::paint(painter, _look.icon, tile.adjusted(15, 15, -15, -15), _look.iconColor);
        });
    }

private:
    S::CategoryLook _look;
    bool _dark;
};

// The round badge of a section heading: the icon in white on the heading's colour.
class HeadingBadge final : public QWidget {
public:
    HeadingBadge(Icon icon, QColor color) : _icon(icon), _color(std::move(color)) {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const QString key =
            u"badge/%1/%2"_s.arg(static_cast<int>(_icon)).arg(_color.name(QColor::HexArgb));
        paintCachedPicture(*this, key, [this](QPainter &painter) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(_color);
            painter.drawEllipse(QRectF(rect()));
            Icons::paint(painter, _icon, QRectF(rect()).adjusted(7, 7, -7, -7), Tokens::kWhite);
        });
    }

private:
    Icon _icon;
    QColor _color;
};

// The translation card's inside: the texts, and the decoration on their right while the card
// has room for both. Its minimum is the texts' own, so that a narrow card beside the grammar
// card does not push the pair wider than the details.
class TranslationBody final : public QWidget {
public:
    // The row takes both widgets as children of this one, so the two pointers stay valid for its
    // lifetime and are not deleted by hand.
    TranslationBody(QWidget *texts, QWidget *decoration) : _texts(texts), _decoration(decoration) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(_texts, 1);
        row->addWidget(_decoration, 0, Qt::AlignVCenter);
    }
    [[nodiscard]] QSize minimumSizeHint() const override {
        return {_texts->minimumSizeHint().width(), QWidget::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        // The decoration's 104, the row's spacing of 12 and the 140 for the texts make 256: at 256
        // the decoration shows, at 255 it doesn't. The 12 has to match the spacing set in the
        // constructor.
        const bool room = event->size().width() >= kDecorationSize + 12 + kTranslationBeside;
        // Visibility is asked relative to this widget, because before the window is shown plain
        // visibility is false for everything. Acting only on a change avoids laying out the row
        // again on each resize.
        if (room != _decoration->isVisibleTo(this)) _decoration->setVisible(room);
    }

private:
    QWidget *_texts;
    QWidget *_decoration;
};

// A round badge in the colour holding the icon in white, then the heading upper-cased.
QWidget *sectionHeading(const char *key, Icon icon, const QColor &color, bool dark) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *badge = new HeadingBadge(icon, color);
    layout->addWidget(badge);
    // The stretch gives the heading all the width beside the badge, where a long translated
    // heading wraps onto further lines.
    layout->addWidget(new WrappedText(Transloco::tr(key).toUpper(), sansWordDetailView(13, 800),
                                      S::strongText(dark), WrappedText::kAllLines, Qt::AlignLeft,
                                      u"sectionHeading"_s),
                      1);
    return row;
}

FrostedCard *card(QWidget *body, bool dark, const QString &name) {
    auto *container = new FrostedCard(
        body, QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding), dark);
    container->setObjectName(name);
    return container;
}

// Margins are cleared because a new layout otherwise takes them from the style, and they would add
// to the card's own padding. The layout installs itself on the owner, which must not have one
// already.
QVBoxLayout *column(QWidget *owner, int spacing = 12) {
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

// Starts with the texts side by side, which is what isStacked() has to report until the first
// resize corrects it.
GrammarDetailRow::GrammarDetailRow(const QString &label, const QString &value, bool dark,
                                   QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"grammarRow"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    row->addWidget(
        new DetailTileIcon(S::iconOf(P::grammarIconFor(label)), S::kCyan, dark, kTileEdgeOfRow), 0,
        Qt::AlignTop);
    // The tile stays outside this inner layout, so turning its direction moves the label and value
    // but leaves the tile on their left.
    _texts = new QBoxLayout(QBoxLayout::LeftToRight);
    _texts->setSpacing(4);
    _label = new WrappedText(label, sansWordDetailView(12, 800), S::mutedText(dark),
                             WrappedText::kAllLines, Qt::AlignLeft, u"grammarLabel"_s);
    _texts->addWidget(_label, 0, Qt::AlignTop);
    _value = new WrappedText(value, sansWordDetailView(15, 600), S::strongText(dark),
                             WrappedText::kAllLines, Qt::AlignLeft, u"grammarValue"_s);
    _texts->addWidget(_value, 1, Qt::AlignTop);
    row->addLayout(_texts, 1);
    // One fixed width for the label in each row makes the values of all unstacked rows start at
    // the same place.
    _label->setFixedWidth(kLabelColumn);
}

QSize GrammarDetailRow::minimumSizeHint() const {
    // What the stacked row needs: the label's column is given only to a row that has room for
    // it, so it must not hold the card wider than its place.
    const QMargins margins = layout()->contentsMargins();
    // The texts' own hints are asked for directly, since the fixed label width doesn't affect
    // them. If both texts are long, the row needs 32 for the tile, 12 of spacing and 40 for the
    // texts: 84 in all.
    const int texts =
        std::max(_label->minimumSizeHint().width(), _value->minimumSizeHint().width());
    return {margins.left() + kTileEdgeOfRow + layout()->spacing() + texts + margins.right(),
            QWidget::minimumSizeHint().height()};
}

void GrammarDetailRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The event's width decides, so the row is rearranged as soon as its new size is known.
    arrange(event->size().width());
}

void GrammarDetailRow::arrange(int width) {
    const bool stacked = width < kStackBelow;
    // Without this early return each resize would set the direction and widths again and set off
    // another layout pass.
    if (stacked == isStacked()) return;
    _texts->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (stacked) {
        // A fixed width is a minimum and a maximum together, so both have to be lifted. With only
        // one released, the stacked label would still be held to its column's width.
        _label->setMinimumWidth(0);
        _label->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        _label->setFixedWidth(kLabelColumn);
    }
}

// The word and options are stored before the body runs because the card methods read them from the
// members, not from the arguments.
WordDetailView::WordDetailView(const VocabularyWord &word, WordDetailOptions options,
                               QWidget *parent)
    : QScrollArea(parent), _word(word), _options(std::move(options)) {
    setObjectName(u"wordDetailView"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    auto *layout = column(content, kWordDetailViewGap);
    // Only an absent padding falls back to the default: an explicit 0 is kept as 0. The defaults
    // are 4 on mobile and 16 otherwise.
    const int side =
        _options.horizontalPadding.value_or(_options.isMobile ? kMobileSide : kWideSide);
    const int top = _options.topPadding.value_or(_options.isMobile ? kMobileTop : kWideTop);
    layout->setContentsMargins(side, top, side, kWordDetailViewGap);
    layout->addWidget(heroCard());
    // On mobile the two cards go straight into the column and no pair is made, which is how
    // resizing knows to leave them alone.
    if (_options.isMobile) {
        layout->addWidget(translationCard());
        layout->addWidget(grammarCard());
    } else {
        // Begins as a row whatever the width; the first resize turns it into a column if there
        // isn't enough room.
        _pair = new QBoxLayout(QBoxLayout::LeftToRight);
        _pair->setSpacing(kWordDetailViewGap);
        _pair->addWidget(translationCard(), 1, Qt::AlignTop);
        _pair->addWidget(grammarCard(), 1, Qt::AlignTop);
        layout->addLayout(_pair);
    }
    if (!_word.examples.isEmpty()) layout->addWidget(contextCard());
    // Takes up any height left under the cards, so that they keep their natural heights at the top
    // instead of being stretched.
    layout->addStretch(1);
    // The scroll area takes ownership of the content here. The layout is already installed by now,
    // which the scroll area needs in order to size the content from it.
    setWidget(content);
    // The scroll area fills the widget it takes; the page's background shows through.
    content->setAutoFillBackground(false);
}

// Also false on mobile, where there is no pair to ask.
bool WordDetailView::cardsSideBySide() const {
    return _pair && _pair->direction() == QBoxLayout::LeftToRight;
}

void WordDetailView::resizeEvent(QResizeEvent *event) {
    // Arranged before the scroll area lays out its content at the new width.
    if (_pair) {
        // Has to be worked out just as in the constructor, or the switch would come at a width
        // other than the one the cards really get.
        const int side =
            _options.horizontalPadding.value_or(_options.isMobile ? kMobileSide : kWideSide);
        // The event carries the viewport's size, so a scroll bar that takes up space is already
        // left out. The cards need 496 between the margins: with sides of 16, a viewport of 528
        // puts them side by side and 527 stacks them.
        const bool sideBySide = event->size().width() - 2 * side >= kSideBySideFrom;
        if (sideBySide != cardsSideBySide())
            _pair->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
    QScrollArea::resizeEvent(event);
    // The scroll area places its scroll bar for the range of the size it had before and shows
    // or hides it for the new range only once the event loop turns: the first frame at a size
    // where the details fit would carry a scroll bar with nothing to scroll, painted with the
    // rest. Placing the viewport again now takes the range just set.
    setViewportMargins(viewportMargins());
}

// Lays the card out on a grid of three columns: back button and speaker in the top corners, the
// word in the middle, and the level at the bottom left.
QWidget *WordDetailView::heroCard() {
    const bool dark = _options.dark;
    auto *body = new QWidget;
    body->setMinimumHeight(kHeroMinHeight);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    // Both outer columns reserve the same 52 pixels, a button of 44 plus 8, so the word stays
    // centred on the card even when there is no back button.
    grid->setColumnMinimumWidth(0, kHeroButton + 8);
    grid->setColumnMinimumWidth(2, kHeroButton + 8);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    // Without a callback there is no button at all, rather than one that does nothing.
    if (_options.onBackToList) {
        auto *back = new BackToListButton(dark);
        // The handler holds its own copy of the callback, so a click doesn't read the view's
        // options.
        const std::function<void()> onBack = _options.onBackToList;
        connect(back, &QToolButton::clicked, this,
                [onBack] { guardSlot(u"VocabularyWidget", [&] { onBack(); }); });
        grid->addWidget(back, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    }

    TtsSoundButton::Look look;
    look.variant = TtsSoundButton::Variant::circle;
    look.size = kHeroButton;
    look.iconSize = 20;
    look.color = S::kCyan;
    look.backgroundColor = withOpacity(S::kCyan, 0.14);
    look.tooltip = Transloco::tr("vocabulary.listen");
    auto *speaker = new TtsSoundButton(
        _options.tts, {_word.word, _options.languageCode, std::nullopt, _options.ttsMode, {}},
        look);
    speaker->setObjectName(u"detailSpeaker"_s);
    speaker->setAccessibleName(Transloco::tr("vocabulary.listen"));
    grid->addWidget(speaker, 0, 2, Qt::AlignRight | Qt::AlignTop);

    auto *centre = new QWidget;
    auto *centreColumn = column(centre, 6);
    // A very long word or phrase stops after two lines, whereas the IPA below it may take as many
    // as it needs.
    auto *wordText = new WrappedText(_word.word, sansWordDetailView(34, 800), S::strongText(dark),
                                     2, Qt::AlignHCenter, u"heroWord"_s);
    centreColumn->addWidget(wordText);
    if (_word.ipa) {
        centreColumn->addWidget(
            new WrappedText(P::formatIpa(*_word.ipa), sansWordDetailView(17, 500), S::kCyan,
                            WrappedText::kAllLines, Qt::AlignHCenter, u"heroIpa"_s));
    }
    grid->addWidget(centre, 1, 1, Qt::AlignVCenter);

    auto *level = new PillLabel(P::shownLevel(_word.cefrLevel), sansWordDetailView(13, 800),
                                S::kLevelGreen, withOpacity(S::kLevelGreen, 0.14), u"heroLevel"_s);
    // The pill spans two columns so that a wide level text spreads under the word. In the first
    // column alone it would widen that column and push the word off centre.
    grid->addWidget(level, 2, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    return card(body, dark, u"heroCard"_s);
}

// Shows at most three lines of the translation; the category that picks the decoration's icon and
// colours comes from the part of speech.
QWidget *WordDetailView::translationCard() {
    const bool dark = _options.dark;
    auto *texts = new QWidget;
    auto *textColumn = column(texts);
    textColumn->addWidget(sectionHeading("vocabulary.translation", Icon::star, S::kCyan, dark));
    textColumn->addWidget(new WrappedText(_word.translation, sansWordDetailView(20, 700),
                                          S::strongText(dark), 3, Qt::AlignLeft,
                                          u"translationText"_s));
    // When the decoration is taller than the texts, the spare height goes below them, which keeps
    // the heading at the top of the card.
    textColumn->addStretch(1);
    auto *decoration =
        new TranslationDecoration(S::lookOf(P::categoryFor(_word.partOfSpeech)), dark);
    return card(new TranslationBody(texts, decoration), dark, u"translationCard"_s);
}

QWidget *WordDetailView::grammarCard() {
    const bool dark = _options.dark;
    auto *body = new QWidget;
    auto *layout = column(body, 8);
    layout->addWidget(
        sectionHeading("vocabulary.grammar_definition", Icon::menuBook, S::kViolet, dark));
    if (_word.partOfSpeech) {
        auto *pill =
            new PillLabel(P::localizedPartOfSpeech(*_word.partOfSpeech),
                          sansWordDetailView(13, 700), dark ? S::kViolet : QColor(0x6D, 0x28, 0xD9),
                          withOpacity(S::kViolet, 0.18), u"grammarPill"_s);
        // The left alignment keeps the pill as wide as its text; without it the column would
        // stretch the tint across the card.
        layout->addWidget(pill, 0, Qt::AlignLeft);
    }
    // The list is kept in a local so that the loop and its look at the last row work on the same
    // rows, which stay alive throughout.
    const QList<P::GrammarRow> rows = P::grammarRows(_word.grammar);
    for (const P::GrammarRow &row : rows) {
        layout->addWidget(new GrammarDetailRow(row.label, row.value, dark));
        if (row != rows.constLast()) layout->addWidget(makeRuleLine(S::divider(dark)));
    }
    // The notes come last, in italics, and an absent value adds nothing below the rows.
    if (const std::optional<QString> notes = P::grammarNotes(_word.grammar))
        layout->addWidget(new WrappedText(*notes, sansWordDetailView(14, 500, true),
                                          S::bodyText(dark), WrappedText::kAllLines, Qt::AlignLeft,
                                          u"grammarNotes"_s));
    return card(body, dark, u"grammarCard"_s);
}

// Called only when the word has examples, so the heading never stands over an empty card.
QWidget *WordDetailView::contextCard() {
    const bool dark = _options.dark;
    auto *body = new QWidget;
    auto *layout = column(body, 8);
    layout->addWidget(
        sectionHeading("vocabulary.context", Icon::formatQuote, S::kLevelGreen, dark));
    for (qsizetype i = 0; i < _word.examples.size(); ++i) {
        // Each stored example is one string, split here into the sentence and, where there is one,
        // its translation, which gets its own line below.
        const P::Example example = P::splitExample(_word.examples[i]);
        auto *row = new QWidget;
        row->setObjectName(u"exampleRow"_s);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 8, 0, 8);
        rowLayout->setSpacing(12);
        rowLayout->addWidget(new DetailTileIcon(Icon::formatQuote, S::kLevelGreen, dark, kTileEdge),
                             0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(new WrappedText(example.sentence, sansWordDetailView(15, 600),
                                         S::strongText(dark), WrappedText::kAllLines, Qt::AlignLeft,
                                         u"exampleSentence"_s));
        if (example.translation)
            texts->addWidget(
                new WrappedText(*example.translation, sansWordDetailView(14, 500, true), S::kCyan,
                                WrappedText::kAllLines, Qt::AlignLeft, u"exampleTranslation"_s));
        rowLayout->addLayout(texts, 1);
        layout->addWidget(row);
        // Comparing positions puts a rule between rows but not after the last: three examples get
        // two rules. Two examples with the same text are still told apart.
        if (i + 1 < _word.examples.size()) layout->addWidget(makeRuleLine(S::divider(dark)));
    }
    return card(body, dark, u"contextCard"_s);
}

#include "moc_word_detail_view.cpp"
