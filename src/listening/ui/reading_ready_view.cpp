/*
 * Lays out the introduction of a reading session and rebuilds it whenever the available size calls
 * for another arrangement. The constructor derives the facts from the session once and calls
 * build(), which creates the whole widget tree from those facts and three size flags. resizeEvent
 * compares the current size with the flags and calls build() again only when one would change. A
 * rebuild deletes the old tree, buttons included, so a pointer from startButton() or backButton()
 * must not be kept across a resize. The callbacks stay in the view and are handed to the new
 * buttons each time.
 */
#include "listening/ui/reading_ready_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "frame/i18n/transloco.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "listening/ui/reading_parts.h"
#include "listening/ui/reading_style.h"
#include "roadmap/ui/roadmap_painted.h"
#include "ui/wrap_layout.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;
namespace RS = ReadingStyle;

namespace {

constexpr int kTitleLines = 2;
constexpr int kHintLines = 6;
constexpr int kHintCompactLines = 4;

// A wrapping label cut to at most that many lines.
QLabel *clampedText(const QString &text, const QFont &font, const QColor &colour, int lines) {
    QLabel *label = makeText(text, font, colour, true);
    // This limits the height without adding an ellipsis: lines past the limit are simply not
    // visible. With a line spacing of 20 and two lines the limit is 42 px, the last 2 being slack.
    // A shorter text may still take less.
    label->setMaximumHeight(QFontMetrics(font).lineSpacing() * lines + 2);
    return label;
}

// The frosted pill of the header with an open book, "part 1 of 3" and the level badge.
QWidget *partIndicator(bool dark, bool compact, bool badge) {
    // compact follows the view's height, not its width, and only tightens the padding, the icon
    // and the font. The part numbers are fixed texts, not taken from the session.
    RoundedFrame::Look look = glassLook(dark, Tokens::Radius::kPill);
    look.fill = L::glassFill(dark);
    look.border = L::glassBorder(dark);
    look.shadow.reset();
    auto *pill = new RoundedFrame(look);
    pill->setObjectName(u"readingPartIndicator"_s);
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(12, compact ? 6 : 8, 12, compact ? 6 : 8);
    row->setSpacing(8);
    const QColor accent = L::accent(dark);
    row->addWidget(new FrameIcon(Icon::menuBook, compact ? 16 : 18,
                                 [accent](const AppTheme &) { return accent; }));
    const QString text =
        Transloco::tr("listening.part_indicator", {{u"current"_s, u"1"_s}, {u"total"_s, u"3"_s}});
    auto *label = new ElidedLabel(text, sans(compact ? 13 : 14, 600), L::textStrong(dark));
    row->addWidget(label, 1);
    if (badge) {
        auto *level = new QWidget;
        level->setObjectName(u"levelBadge"_s);
        level->setMaximumWidth(RS::kLevelBadgeMaxWidth);
        auto *levelRow = new QHBoxLayout(level);
        levelRow->setContentsMargins(8, 2, 8, 2);
        levelRow->addWidget(new ElidedLabel(Transloco::tr("listening.section_level.intro"),
                                            sans(11, 700), Tokens::kWhite));
        // The id selector confines the background to the badge, so the label inside doesn't
        // inherit the rule.
        level->setStyleSheet(u"#levelBadge { background: "_s + accent.name() +
                             u"; border-radius: 9px; }"_s);
        level->setAttribute(Qt::WA_StyledBackground);
        row->addWidget(level);
    }
    return pill;
}

}  // namespace

ReadingReadyView::ReadingReadyView(const ReadingSession &session, bool dark,
                                   std::function<void()> onStart, std::function<void()> onBack,
                                   QWidget *parent)
    : QWidget(parent),
      _session(session),
      _facts(ReadingDisplay::readyFacts(session, Transloco::tr("reading.ready_title"),
                                        Transloco::tr("reading.default_topic"))),
      _dark(dark),
      _onStart(std::move(onStart)),
      _onBack(std::move(onBack)) {
    setObjectName(u"readingReadyView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view has usually not been laid out yet, so this first build measures a provisional size.
    // The first resizeEvent corrects it if the real size falls on the other side of a limit.
    build();
}

// Measures the whole window, because the view may be narrower than it. A view without a parent is
// its own window.
bool ReadingReadyView::levelBadgeFits() const {
    const QWidget *top = window();
    return (top ? top->width() : width()) >= RS::kLevelBadgeFrom;
}

void ReadingReadyView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool compactWidth = width() < RS::kCompactWidth;
    const bool compactHeight = height() < RS::kCompactHeight;
    // build() stores the flags it used, so a resize within the same ranges keeps the widgets and
    // their focus. With a width limit of 600, going from 700 to 650 changes nothing, while going
    // from 610 to 590 rebuilds.
    if (compactWidth != _compactWidth || compactHeight != _compactHeight ||
        levelBadgeFits() != _badge)
        build();
}

QWidget *ReadingReadyView::infoTile(Icon icon, const QString &value, const QString &label) {
    RoundedFrame::Look look = glassLook(_dark, Tokens::Radius::kLarge);
    look.fill = L::glassFill(_dark);
    look.border = L::glassBorder(_dark);
    look.shadow.reset();
    auto *tile = new RoundedFrame(look);
    tile->setObjectName(u"infoTile"_s);
    // The fixed height keeps the tiles in the row equally tall, whatever their texts.
    tile->setFixedHeight(_compactHeight ? RS::kTileCompactHeight : RS::kTileHeight);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);
    const QColor accent = L::accent(_dark);
    column->addWidget(new FrameIcon(icon, _compactHeight ? 16 : 20,
                                    [accent](const AppTheme &) { return accent; }),
                      0, Qt::AlignHCenter);
    auto *shown = new ElidedLabel(value, sans(_compactHeight ? 15 : 17, 800), L::textStrong(_dark));
    shown->setObjectName(u"tileValue"_s);
    column->addWidget(shown, 0, Qt::AlignHCenter);
    auto *caption = new ElidedLabel(label, sans(12, 500), L::textBody(_dark));
    caption->setObjectName(u"tileLabel"_s);
    column->addWidget(caption, 0, Qt::AlignHCenter);
    // Joins both texts into one name, so a value of 8 is announced together with what it counts.
    tile->setAccessibleName(value + u", " + label);
    return tile;
}

void ReadingReadyView::build() {
    _compactWidth = width() < RS::kCompactWidth;
    _compactHeight = height() < RS::kCompactHeight;
    _badge = levelBadgeFits();
    // Must be read before the delete below, which destroys the button along with its focus.
    const bool focused = _start && _start->hasFocus();
    // Deletes the outer row of the previous build and, through Qt's parent ownership, everything
    // in it; the layout drops the deleted row by itself. On the first build the pointer is null
    // and nothing happens.
    delete _content;
    _start = nullptr;
    _back = nullptr;

    _content = new QWidget;
    _content->setMaximumWidth(_compactWidth ? RS::kReadyCompactMaxWidth : RS::kReadyMaxWidth);
    auto *column = new QVBoxLayout(_content);
    // In compact width the bottom margin is the bar's height plus its margin twice, which keeps
    // the card clear of a bar placed there.
    column->setContentsMargins(
        16, 12, 16, _compactWidth ? RS::kBottomBarHeight + 2 * RS::kBottomBarMargin : 24);
    column->setSpacing(_compactHeight ? 10 : 16);

    auto *header = new QHBoxLayout;
    _back = readingPillButton(Icon::arrowBack, Transloco::tr("common.back"), _dark, _onBack);
    _back->setObjectName(u"readyBackButton"_s);
    header->addWidget(_back);
    header->addStretch(1);
    header->addWidget(partIndicator(_dark, _compactHeight, _badge), 0, Qt::AlignRight);
    column->addLayout(header);
    // Together with the equal stretch after the card, this centres the card vertically in the
    // space left under the header.
    column->addStretch(1);

    auto *card = new QWidget;
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(_compactHeight ? 10 : 16);
    // The hero is decoration, so it is the first thing to go when height is short. A radius of
    // half its size makes the frame a circle.
    if (!_compactHeight) {
        RoundedFrame::Look look = glassLook(_dark, RS::kHeroSize / 2.0);
        look.fill = L::glassFill(_dark);
        look.border = L::glassBorder(_dark);
        look.shadow.reset();
        auto *hero = new RoundedFrame(look);
        hero->setObjectName(u"readyHero"_s);
        hero->setFixedSize(RS::kHeroSize, RS::kHeroSize);
        auto *heroLayout = new QVBoxLayout(hero);
        const QColor accent = L::accent(_dark);
        heroLayout->addWidget(
            new FrameIcon(Icon::menuBook, 34, [accent](const AppTheme &) { return accent; }), 0,
            Qt::AlignCenter);
        inside->addWidget(hero, 0, Qt::AlignHCenter);
    }
    // Low height wins over narrow width: a view compact in both gets 22, a narrow but tall one 26,
    // and a roomy one 30.
    const int titleSize = _compactHeight ? 22 : (_compactWidth ? 26 : 30);
    QLabel *title =
        clampedText(_facts.title, display(titleSize, 700), L::textStrong(_dark), kTitleLines);
    title->setObjectName(u"readyTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    inside->addWidget(title);
    QLabel *description =
        clampedText(Transloco::tr("reading.ready_description", {{u"topic"_s, _facts.topic}}),
                    sans(_compactHeight ? 14 : 15, 500), L::textBody(_dark), 2);
    description->setObjectName(u"readyDescription"_s);
    description->setAlignment(Qt::AlignCenter);
    inside->addWidget(description);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    QWidget *time = infoTile(Icon::schedule, u"~"_s + QString::number(_facts.minutes) + u" min"_s,
                             Transloco::tr("reading.read_time"));
    tiles->addWidget(time, 1);
    tiles->addWidget(infoTile(Icon::help, QString::number(_facts.questionCount),
                              Transloco::tr("reading.questions")),
                     1);
    // The level is optional and is only dereferenced when present. All tiles have stretch 1, so
    // two share the row in halves and three in thirds.
    if (_facts.level) tiles->addWidget(infoTile(Icon::school, *_facts.level, u"Livello"_s), 1);
    inside->addLayout(tiles);

    // The heading and the chips appear together or not at all, so no heading is left standing over
    // an empty list.
    if (!_facts.practiceTags.isEmpty() && !_compactHeight) {
        auto *heading =
            readingText(u"In questa lettura praticherai:"_s, 14, 700, L::textStrong(_dark), false);
        heading->setObjectName(u"practiceHeading"_s);
        inside->addWidget(heading);
        auto *chips = new QWidget;
        chips->setObjectName(u"practiceTags"_s);
        auto *wrap = new WrapLayout(chips, 8);
        const QColor accent = L::accent(_dark);
        for (const QString &tag : _facts.practiceTags) {
            QWidget *chip =
                makePill(Icon::spellcheck, tag, L::textStrong(_dark),
                         withOpacity(accent, _dark ? 0.24 : 0.10), withOpacity(accent, 0.35));
            chip->setObjectName(u"practiceTag"_s);
            chip->setAccessibleName(tag);
            wrap->addWidget(chip);
        }
        inside->addWidget(chips);
    }

    auto *hint = new QWidget;
    hint->setObjectName(u"readyHint"_s);
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(12, 10, 12, 10);
    hintRow->setSpacing(10);
    const QColor accent = L::accent(_dark);
    hintRow->addWidget(new FrameIcon(Icon::info, 18, [accent](const AppTheme &) { return accent; }),
                       0, Qt::AlignTop);
    hintRow->addWidget(
        clampedText(Transloco::tr("reading.timer_hint"), sans(_compactHeight ? 13 : 14, 500),
                    L::textBody(_dark), _compactHeight ? kHintCompactLines : kHintLines),
        1);
    // HexArgb keeps the alpha of the glass colours; the plain name() form would drop it and make
    // the box opaque.
    hint->setStyleSheet(u"#readyHint { background: "_s + L::glassFill(_dark).name(QColor::HexArgb) +
                        u"; border: 1px solid "_s + L::glassBorder(_dark).name(QColor::HexArgb) +
                        u"; border-radius: 14px; }"_s);
    hint->setAttribute(Qt::WA_StyledBackground);
    inside->addWidget(hint);

    // _onStart is copied, not moved, because the next rebuild needs it again.
    _start =
        readingActionButton(Transloco::tr("reading.start_reading"), L::accent(_dark), _onStart);
    _start->setObjectName(u"startReadingButton"_s);
    inside->addWidget(_start);

    column->addWidget(readingCard(_dark, card, _compactHeight ? 16 : 24));
    column->addStretch(1);
    QWidget *row = readingCentred(_content);
    // The cast relies on the constructor having installed a QVBoxLayout. Adding the row also gives
    // it a parent, which has to happen before show(), or it would open as a window of its own.
    static_cast<QVBoxLayout *>(layout())->addWidget(row);
    // A child added to a parent that is already visible starts hidden, so a rebuild has to show it
    // before the focus is set.
    row->show();
    // From here _content is the outer row and no longer the column inside it, so that the next
    // build deletes both.
    _content = row;
    if (focused) _start->setFocus(Qt::OtherFocusReason);
}

#include "moc_reading_ready_view.cpp"
