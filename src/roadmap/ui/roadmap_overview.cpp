/*
 * Shows a whole level on one scrolling page: hero, progress scrubber, context cards and a timeline
 * with the focused step's card. State comes in through setState(), which stores the model first
 * because the build methods read it, then replaces the hero and the context cards only when their
 * content or the theme changed, and the timeline on each call. Taps, drags and arrow keys change
 * nothing here; they go out through the callbacks, and a new focus shows once it returns in the
 * next setState(). The scrubber lives as long as the page, while timeline rows are thrown away and
 * built anew.
 */
#include "roadmap/ui/roadmap_overview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "domain/roadmap_rules.h"
#include "frame/i18n/transloco.h"
#include "roadmap/ui/roadmap_style.h"
#include "ui/flag_icon.h"
#include "ui/icon_badge.h"
#include "ui/painting/box_shadow.h"
#include "ui/stylish_spinner.h"
#include "ui/thin_scroll_bar.h"

using namespace Qt::StringLiterals;
namespace S = RoadmapStyle;

namespace {

// Installs the layout on the owner, which must not have one yet. The default margins are zero and
// replace those the style would otherwise give.
QVBoxLayout *stack(QWidget *owner, QMargins margins = {}, int spacing = 0) {
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// Locked leaves the switch and shares the final return with any value outside the enum. Without a
// default label the compiler can warn when a new state isn't handled; stateWord() and dotFor()
// follow the same pattern.
QColor stateColor(StepDisplayState state) {
    switch (state) {
        case StepDisplayState::completed:
            return S::kCompletedGreen;
        case StepDisplayState::current:
            return S::kCurrentIndigo;
        case StepDisplayState::locked:
            break;
    }
    return S::kMutedGrey;
}

// A locked step reads as a preview because it can still be focused and its description read; it
// just can't be started.
QString stateWord(StepDisplayState state) {
    switch (state) {
        case StepDisplayState::completed:
            return u"COMPLETED"_s;
        case StepDisplayState::current:
            return u"CURRENT STEP"_s;
        case StepDisplayState::locked:
            break;
    }
    return u"PREVIEW"_s;
}

// The dot is returned without a parent; the RailRowWidget that receives it becomes its owner. The
// large flag matters only for the current step's pulsing dot.
QWidget *dotFor(StepDisplayState state, bool large, bool dark) {
    switch (state) {
        case StepDisplayState::completed:
            return new StaticDot(StaticDot::Kind::done, dark);
        case StepDisplayState::current:
            return new PulsingDot(large);
        case StepDisplayState::locked:
            break;
    }
    return new StaticDot(StaticDot::Kind::locked, dark);
}

// Lets the mouse through, so a press on the icon reaches the tappable row around it.
QWidget *iconLabel(Icon icon, const QColor &color, int size) {
    auto *label = new QLabel;
    label->setPixmap(Icons::make(icon, color, size).pixmap(size, size));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

// --- UnitProgressScrubber ------------------------------------------------------------------

UnitProgressScrubber::UnitProgressScrubber(std::function<void(int)> onFocus, QWidget *parent)
    : QWidget(parent), _onFocus(std::move(onFocus)) {
    setObjectName(u"unitProgressScrubber"_s);
    // Without tracking, Qt sends move events only while a button is held, and the cursor couldn't
    // change on hovering over the track.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(28);
}

void UnitProgressScrubber::setModel(const Model &model) {
    // setState() hands over a model on every update, so an equal one is dropped here to save a
    // repaint.
    if (model == _model) return;
    _model = model;
    update();
}

QSize UnitProgressScrubber::sizeHint() const { return {600, 28}; }

// Drawing and hit testing both start from this rectangle, so they can't drift apart. The fonts
// must match those in paintEvent(), or the texts would run into the track.
QRectF UnitProgressScrubber::trackRect() const {
    const QFontMetricsF label(sans(11, 800, 1.2));
    const QFontMetricsF percent(sans(13, 800));
    const qreal left = label.horizontalAdvance(u"UNIT PROGRESS"_s) + 18;
    // Measured for the widest value rather than the current percent, so the track keeps its length
    // as the number grows. If the left text took 110 pixels and this one 36, a widget 600 wide
    // would have a track from 128 to 546, 418 long.
    const qreal right = percent.horizontalAdvance(u"100%"_s) + 18;
    return {left, (height() - S::kTrackHeight) / 2.0, std::max(0.0, width() - left - right),
            static_cast<qreal>(S::kTrackHeight)};
}

void UnitProgressScrubber::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = _model.dark;
    painter.setFont(sans(11, 800, 1.2));
    painter.setPen(S::textFaint(dark));
    painter.drawText(QRectF(0, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                     u"UNIT PROGRESS"_s);
    painter.setFont(sans(13, 800));
    painter.setPen(S::textStrong(dark));
    painter.drawText(QRectF(0, 0, width(), height()), Qt::AlignVCenter | Qt::AlignRight,
                     QString::number(_model.percent) + u'%');

    const QRectF track = trackRect();
    // In a very narrow widget only the two texts are drawn; the thumb is left out along with the
    // track.
    if (track.width() <= 0) return;
    // An empty roadmap counts as one segment, which avoids dividing by zero and leaves a single
    // grey bar.
    const int segments = std::max(1, _model.total);
    const QColor grey = dark ? withOpacity(Tokens::kWhite, 0.16) : QColor(0xCB, 0xD5, 0xE1);
    const qreal gap = S::kTrackGap;
    // The gaps are taken off first, one fewer than there are segments. With a track of 418, five
    // steps and a gap of 4, each segment would be (418 - 16) / 5 = 80.4 wide.
    const qreal segmentWidth = (track.width() - gap * (segments - 1)) / segments;
    const qreal radius = track.height() / 2;
    // Completed and current steps both count as reached. The check on the total keeps the
    // stand-alone segment of an empty roadmap grey.
    const auto reached = [&](int i) {
        return _model.total >= 1 &&
               positionalStepState(i, _model.currentIndex) != StepDisplayState::locked;
    };
    painter.setPen(Qt::NoPen);
    // A segment narrower than it is high has no room for its rounded ends. The test also catches a
    // negative width, which arises when the gaps alone exceed the track.
    if (segmentWidth < track.height()) {
        // Too many steps for separate segments: one bar, teal up to the last reached one.
        int reachedCount = 0;
        while (reachedCount < _model.total && reached(reachedCount)) ++reachedCount;
        painter.setBrush(grey);
        painter.drawRoundedRect(track, radius, radius);
        // With 40 steps of which 10 are reached, a quarter of the bar is teal. The count stops at
        // the first locked step.
        const qreal fraction = static_cast<qreal>(reachedCount) / segments;
        painter.setBrush(S::kTrackTeal);
        painter.drawRoundedRect(
            QRectF(track.left(), track.top(), track.width() * fraction, track.height()), radius,
            radius);
    } else {
        for (int i = 0; i < segments; ++i) {
            const QRectF piece(track.left() + i * (segmentWidth + gap), track.top(), segmentWidth,
                               track.height());
            // The glow marks the focused segment only if it is reached, and is painted before the
            // segment so that it lies underneath.
            const bool isReached = reached(i);
            if (isReached && i == _model.focusedIndex)
                BoxShadow::paint(painter, piece, radius,
                                 {ShadowToken{withOpacity(S::kTrackTeal, 0.6), {0, 0}, 8, 0}});
            painter.setBrush(isReached ? S::kTrackTeal : grey);
            painter.drawRoundedRect(piece, radius, radius);
        }
    }
    // Centres the thumb on the middle of the focused step's share: with five steps and index 2,
    // 2.5 / 5 puts it half way along. Gaps are ignored, which shifts it from the true segment
    // centre by less than half a gap. With no steps its left edge rests at the start of the track.
    const qreal thumbLeft =
        _model.total == 0
            ? 0
            : (_model.focusedIndex + 0.5) / _model.total * track.width() - S::kThumbSize / 2.0;
    const QRectF thumb(track.left() + thumbLeft, height() / 2.0 - S::kThumbSize / 2.0,
                       S::kThumbSize, S::kThumbSize);
    BoxShadow::paint(painter, thumb, S::kThumbSize / 2.0,
                     {ShadowToken{withOpacity(Tokens::kBlack, 0.18), {0, 2}, 6, 0}});
    painter.setBrush(Tokens::kWhite);
    painter.setPen(QPen(S::kCurrentIndigo, S::kThumbStroke));
    // The pen straddles the outline, so half its width is taken off to keep the ring inside the
    // thumb's square.
    const qreal inset = S::kThumbStroke / 2;
    painter.drawEllipse(thumb.adjusted(inset, inset, -inset, -inset));
}

// Turns a widget position into one relative to the track and reports the step found there, if any.
// The result isn't compared with the focused step, so a slow drag can report the same index many
// times and the receiver must cope with repeats.
void UnitProgressScrubber::focusAt(qreal x) {
    const QRectF track = trackRect();
    const std::optional<int> index = scrubberIndexAt(x - track.left(), track.width(), _model.total);
    if (index && _onFocus) guardSlot(u"RoadmapPage", [this, index] { _onFocus(*index); });
}

// Only x is tested: the full height of the widget counts as track, which makes the thin bar easier
// to hit.
bool UnitProgressScrubber::isOnTrack(qreal x) const {
    // The thumb overhangs the track's ends by half its width.
    const QRectF track = trackRect();
    return x >= track.left() - S::kThumbSize / 2.0 && x <= track.right() + S::kThumbSize / 2.0;
}

void UnitProgressScrubber::mousePressEvent(QMouseEvent *event) {
    event->accept();
    // The label and the percent beside the track move nothing.
    _dragging = event->button() == Qt::LeftButton && isOnTrack(event->position().x());
    // A plain click moves the focus at once, without waiting for a move. Pressing another button
    // clears the drag flag, so it also ends a drag in progress.
    if (_dragging) focusAt(event->position().x());
}

void UnitProgressScrubber::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    const qreal x = event->position().x();
    setCursor(_dragging || isOnTrack(x) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Once a drag has begun the pointer may leave the track; isOnTrack() is asked only at the
    // press and for the cursor. The button state is checked too, so a release that never arrived
    // doesn't leave the thumb following the mouse.
    if (_dragging && (event->buttons() & Qt::LeftButton)) focusAt(x);
}

void UnitProgressScrubber::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    _dragging = false;
}

// --- RailRowWidget -------------------------------------------------------------------------

RailRowWidget::RailRowWidget(QWidget *node, QWidget *body, RailSegments segments, bool focal,
                             QWidget *parent)
    : QWidget(parent), _node(node), _focal(focal) {
    setObjectName(u"railRow"_s);
    // Has to happen before the segments go to the rail view, so that the line is drawn for the
    // same centre that place() uses for the node.
    if (focal) segments.nodeCentre = S::kFocalNodeCentre;
    _rail = new RailView(segments, this);
    auto *row = new QHBoxLayout(this);
    // The left margin reserves the rail's column, which the layout knows nothing about. A focal
    // body keeps its own height at the top, while the others fill the row.
    row->setContentsMargins(S::kRailColumn, focal ? S::kFocalNodeTop - 8 : 4, 0, focal ? 0 : 4);
    row->setSpacing(0);
    row->addWidget(body, 1, focal ? Qt::AlignTop : Qt::Alignment());
    _rail->lower();
    // Body, rail and node all become children of the row and are deleted with it. The node stays
    // outside the layout, so place() has to position it.
    _node->setParent(this);
    _node->raise();
}

void RailRowWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

// Runs on each resize, since neither rail nor node is in the layout. A 22-pixel node in an
// ordinary row 60 high gets its top at 30 - 11 = 19. A focal row uses a fixed centre instead, so
// its dot stays near the top however tall the card grows.
void RailRowWidget::place() {
    _rail->setGeometry(0, 0, S::kRailColumn, height());
    const qreal centre = _focal ? S::kFocalNodeCentre : height() / 2.0;
    const QSize size = _node->size();
    _node->move(static_cast<int>(S::kRailX - size.width() / 2.0),
                static_cast<int>(centre - size.height() / 2.0));
    // The node must stay above the rail, which passes behind it.
    _node->raise();
}

// --- RoadmapOverview -----------------------------------------------------------------------

RoadmapOverview::RoadmapOverview(Callbacks callbacks, QWidget *parent)
    : QScrollArea(parent), _callbacks(std::move(callbacks)) {
    setObjectName(u"roadmapOverview"_s);
    setFrameShape(QFrame::NoFrame);
    // Makes the content follow the viewport's width, so the page scrolls vertically only and the
    // horizontal bar can stay off.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The timeline's slim bar: the full-height groove cost a millisecond of every frame that
    // paints the overview, a page fading in over it included.
    useThinScrollBar(*verticalScrollBar());
    // Needed for keyPressEvent() to receive the arrow keys, after a click as well as through Tab.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    _content = new QWidget;
    _content->setAutoFillBackground(false);
    _content->setMaximumWidth(S::kColumnMaxWidth);
    auto *outer = new QWidget;
    outer->setAutoFillBackground(false);
    auto *centring = new QHBoxLayout(outer);
    centring->setContentsMargins(32, 28, 32, S::kBottomRoom);
    // The content alone has a stretch factor, so it takes the whole width up to its maximum;
    // beyond that the spare width goes to the two sides and centres it.
    centring->addStretch(0);
    centring->addWidget(_content, 1);
    centring->addStretch(0);
    _layout = stack(_content, {}, 24);
    // An empty widget holds the place until the first setState(). It keeps the hero at position 0
    // and the later items in order; the context and rail placeholders below do the same in their
    // own columns.
    _hero = new QWidget;
    _layout->addWidget(_hero);
    _scrubber = new UnitProgressScrubber([this](int index) {
        if (_callbacks.setFocusedStep) _callbacks.setFocusedStep(index);
    });
    _layout->addWidget(_scrubber);
    // The light theme's colour is provisional: setState() sets the right one through the palette
    // on every call.
    _heading = makeText(u"What this level is about"_s, display(S::kSectionTitleSize, 700),
                        S::textStrong(false));
    _layout->addWidget(_heading);
    // Two columns share the width 3 to 2. Each ends in a stretch, so the shorter one stays at the
    // top instead of being pulled to the height of the other.
    auto *row = new QHBoxLayout;
    row->setSpacing(24);
    auto *contextHolder = new QWidget;
    _contextLayout = stack(contextHolder);
    _context = new QWidget;
    _contextLayout->addWidget(_context);
    _contextLayout->addStretch(1);
    auto *sideHolder = new QWidget;
    _sideLayout = stack(sideHolder);
    _rail = new QWidget;
    _sideLayout->addWidget(_rail);
    _sideLayout->addStretch(1);
    row->addWidget(contextHolder, 3);
    row->addWidget(sideHolder, 2);
    _layout->addLayout(row);
    _layout->addStretch(1);
    // Comes after the layout is filled, as QScrollArea expects. The call also switches the
    // widget's background filling on, which is why it has to be turned off once more afterwards.
    setWidget(outer);
    // The page's background shows through.
    outer->setAutoFillBackground(false);
}

// The slot is a reference, so the member itself points to the new widget afterwards. Inserting it
// into the layout also gives it its parent and owner.
void RoadmapOverview::replace(QWidget *&slot, QWidget *next, QVBoxLayout *layout, int position) {
    if (slot) {
        layout->removeWidget(slot);
        slot->hide();
        slot->setParent(nullptr);
        // Deleted only when control is back in the event loop: the replacement may be running
        // inside a click handler of the very widget being removed, for instance when a mini row's
        // tap changes the focus and leads back to setState().
        slot->deleteLater();
    }
    slot = next;
    layout->insertWidget(position, next);
}

void RoadmapOverview::setState(const RoadmapState &state, const OverviewModel &model, bool dark) {
    // Without a roadmap the page keeps what it last showed.
    if (!state.roadmap) return;
    const Roadmap &roadmap = *state.roadmap;
    // The first call counts as a theme change, so every part is built once even if the data equals
    // the defaults.
    const bool themeChanged = !_hasState || dark != _dark;
    _model = model;
    _dark = dark;
    _hasState = true;

    // Joins what the hero displays: title, description, language, total and completed count,
    // ending for example in 12/4. Anything new shown in buildHero() has to be added here, or the
    // hero will keep stale content. The focus is absent on purpose of speed: moving it doesn't
    // rebuild the hero.
    const QString heroKey = roadmap.title + u'\n' + roadmap.description + u'\n' +
                            roadmap.targetLanguage.value_or(QString()) + u'\n' +
                            QString::number(model.total) + u'/' +
                            QString::number(model.completedCount);
    if (themeChanged || heroKey != _heroKey) {
        replace(_hero, buildHero(roadmap, dark), _layout, 0);
        _heroKey = heroKey;
    }
    // Updated in place, never replaced, so a drag survives the setState() calls that it causes.
    _scrubber->setModel({model.total, model.currentIndex, model.focusedIndex, model.percent, dark});
    QPalette palette = _heading->palette();
    palette.setColor(QPalette::WindowText, S::textStrong(dark));
    _heading->setPalette(palette);
    _heading->setContentsMargins(4, 0, 0, 0);
    const QList<ContextCardModel> cards = overviewContextCards(roadmap);
    // The cards are compared by content, so a change of focus or progress leaves them standing.
    if (themeChanged || cards != _contextCards) {
        replace(_context, buildContext(roadmap, dark), _contextLayout, 0);
        _contextCards = cards;
    }
    // Rebuilt on every call, because rows, focused card and busy button depend on the model and on
    // the loading state together.
    replace(_rail, buildRail(state, dark), _sideLayout, 0);
}

// Returns the hero without a parent; replace() gives it one. The counts come from the stored
// model, the texts from the roadmap.
QWidget *RoadmapOverview::buildHero(const Roadmap &roadmap, bool dark) const {
    RoundedFrame::Look look;
    look.radius = S::kHeroRadius;
    // Cyan to mint, soft enough for the indigo title to read on it: pale in the light theme, a
    // deep tint of the page in the dark one.
    look.gradientStart = dark ? withOpacity(S::kHeroStart, S::kHeroDarkAlpha) : S::kHeroPaleStart;
    look.gradientEnd = dark ? withOpacity(S::kHeroEnd, S::kHeroDarkAlpha) : S::kHeroPaleEnd;
    look.border = withOpacity(dark ? S::kHeroEnd : Tokens::kWhite, dark ? 0.28 : 0.9);
    look.shadow = ShadowToken{withOpacity(S::kHeroStart, dark ? 0.18 : 0.22), {0, 8}, 24, 0};
    auto *hero = new RoundedFrame(look);
    hero->setObjectName(u"overviewHero"_s);
    auto *layout = stack(hero, {36, 32, 36, 34}, 14);
    const QString code = RoadmapValidation::requireTargetLanguage(roadmap);

    // The chip's fill is nearly white in both themes, so the indigo text on it needs no dark
    // variant.
    auto *chip = new RoundedFrame(
        {withOpacity(Tokens::kWhite, 0.85), std::nullopt, 1, Tokens::Radius::kPill});
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(10, 6, 14, 6);
    chipRow->setSpacing(8);
    chipRow->addWidget(new FlagIcon(code, 20, 15, 3));
    auto *language = makeText(learningLanguageLabel(code), sans(13, 800), S::kCurrentIndigo, false);
    language->setObjectName(u"learningLanguage"_s);
    chipRow->addWidget(language);
    // Keeps the chip no wider than its flag and label.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    layout->addWidget(chip, 0, Qt::AlignLeft);

    auto *title =
        new GradientLabel(roadmap.title, dark ? S::kTitleOnDarkStart : S::kTitleLightStart,
                          dark ? S::kTitleOnDarkEnd : S::kTitleLightEnd);
    title->setObjectName(u"roadmapTitle"_s);
    title->setFont(display(S::kHeroTitleSize, 800));
    layout->addWidget(title);
    auto *description = makeText(roadmap.description, sans(16, 600),
                                 dark ? withOpacity(Tokens::kWhite, 0.82) : S::kHeroInk);
    description->setMaximumWidth(S::kHeroDescriptionWidth);
    layout->addWidget(description);

    auto *pills = new QHBoxLayout;
    pills->setSpacing(12);
    const QColor pillFill = dark ? withOpacity(Tokens::kWhite, 0.12) : S::kHeroPillFill;
    // With 12 steps and 4 completed, the first pill reads 12 Steps and the last 4 of 12 done.
    const int total = _model.total;
    const QList<std::pair<Icon, QString>> figures{
        {Icon::listAlt, QString::number(total) + u" Steps"_s},
        {Icon::schedule, u"~"_s + QString::number(estimatedHours(total)) + u" hours"_s},
        {Icon::checkCircle,
         QString::number(_model.completedCount) + u" of "_s + QString::number(total) + u" done"_s}};
    for (const auto &[icon, text] : figures) {
        auto *figure = makePill(icon, text, Tokens::kWhite, pillFill);
        figure->setObjectName(u"heroPill"_s);
        pills->addWidget(figure);
    }
    pills->addStretch(1);
    layout->addSpacing(4);
    layout->addLayout(pills);
    return hero;
}

// Draws from the same overviewContextCards() list that setState() compares, so whatever a card
// shows must be part of that model for a change to be noticed.
QWidget *RoadmapOverview::buildContext(const Roadmap &roadmap, bool dark) const {
    auto *column = new QWidget;
    auto *layout = stack(column, {}, 16);
    for (const ContextCardModel &card : overviewContextCards(roadmap)) {
        QString title;
        QColor accent;
        // The where-you-are card keeps this initial icon; the other kinds set their own.
        Icon icon = Icon::locationOn;
        switch (card.kind) {
            case ContextCardModel::Kind::whereYouAre:
                title = Transloco::tr("roadmap.where_you_are");
                accent = S::kCompletedGreen;
                break;
            case ContextCardModel::Kind::challenges:
                title = Transloco::tr("roadmap.your_challenges");
                accent = S::kAmber;
                icon = Icon::warning;
                break;
            case ContextCardModel::Kind::reward:
                title = Transloco::tr("roadmap.the_reward");
                accent = S::kViolet;
                icon = Icon::emojiEvents;
                break;
            case ContextCardModel::Kind::overview:
                title = u"Overview"_s;
                accent = S::kCurrentIndigo;
                icon = Icon::menuBook;
                break;
        }
        RoundedFrame::Look look = glassLook(dark, S::kCardRadius);
        // In the light theme the border takes a tint of the card's accent; in the dark one the
        // glass look's own border stays.
        if (!dark) look.border = withOpacity(accent, 0.28);
        auto *frame = new RoundedFrame(look);
        frame->setObjectName(u"contextCard"_s);
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(22, 20, 22, 22);
        row->setSpacing(16);
        auto *tile =
            new IconBadge(icon, accent, withOpacity(accent, dark ? 0.20 : 0.15), S::kContextTile);
        row->addWidget(tile, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(6);
        texts->addWidget(makeText(title.toUpper(), sans(12, 800, 1.1), accent));
        auto *body = makeText(card.text, sans(15, 500), S::textBody(dark));
        texts->addWidget(body);
        row->addLayout(texts, 1);
        layout->addWidget(frame);
    }
    return column;
}

QWidget *RoadmapOverview::buildTimelineHeader(bool dark) const {
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new IconBadge(Icon::timeline, Tokens::kWhite, S::kCurrentIndigo, 36));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(makeText(u"Your Progress"_s, display(17, 700), S::textStrong(dark), false));
    // The index counts from zero and the text from one: index 3 of 12 reads Step 4 / 12.
    auto *position = makeText(u"Step "_s + QString::number(_model.focusedIndex + 1) + u" / "_s +
                                  QString::number(_model.total),
                              sans(13, 600), S::textFaint(dark), false);
    position->setObjectName(u"timelinePosition"_s);
    texts->addWidget(position);
    row->addLayout(texts, 1);
    PillButton::Look look;
    look.height = 32;
    look.fontSize = 12;
    // One flag decides both the look and, further down, whether the button is enabled, so a pill
    // that looks faint can't be clicked.
    if (_model.currentPillActive) {
        look.gradientStart = S::kActionStart;
        look.gradientEnd = S::kActionEnd;
        look.foreground = Tokens::kWhite;
    } else {
        look.fill = S::glassFill(dark);
        look.outline = S::glassBorder(dark);
        look.foreground = S::textFaint(dark);
    }
    auto *current = new PillButton(u"Current"_s, Icon::gpsFixed, look);
    current->setObjectName(u"currentPill"_s);
    current->setEnabled(_model.currentPillActive);
    // The callback is copied and the button itself is the context, so the connection ends with the
    // button when the timeline is rebuilt and never refers back to the page.
    connect(current, &QAbstractButton::clicked, current, [callback = _callbacks.resetFocusedStep] {
        if (callback) guardSlot(u"RoadmapPage", callback);
    });
    row->addWidget(current, 0, Qt::AlignVCenter);
    return header;
}

// Builds the timeline from top to bottom: header, one widget per model row, then the preparing row
// if there is one. The rows arrive already chosen and ordered in the model.
QWidget *RoadmapOverview::buildRail(const RoadmapState &state, bool dark) const {
    auto *rail = new QWidget;
    rail->setObjectName(u"stepNavigator"_s);
    auto *layout = stack(rail, {}, 0);
    // Stops before anything indexes the steps; the empty widget still fills its slot in the
    // layout.
    if (_model.total == 0) return rail;
    layout->addWidget(buildTimelineHeader(dark));
    layout->addSpacing(12);
    const QList<RoadmapStep> &steps = state.roadmap->steps;
    // The meaning of a row's value depends on its kind: for a collapse row it is a count, so 5
    // reads as five earlier steps completed; for mini and focal rows it is a step index and must
    // lie within the list.
    for (const RailRow &row : _model.rows) {
        const RailSegments segments{row.reached, row.nextReached, row.first, row.last, {}};
        switch (row.kind) {
            case RailRow::Kind::collapse: {
                auto *body = new Tappable;
                body->setObjectName(u"collapseRow"_s);
                auto *inner = new QHBoxLayout(body);
                inner->setContentsMargins(14, 10, 14, 10);
                inner->addWidget(
                    makeText(QString::number(row.value) + u" earlier steps completed"_s,
                             sans(13, 700), S::textBody(dark), false),
                    1);
                inner->addWidget(makeText(u"Show"_s, sans(13, 800), S::kCurrentIndigo, false));
                body->setOnTap(_callbacks.showEarlierSteps);
                // The dashed frame wraps the tappable body and the holder adds the spacing, so a
                // tap in the margin around the frame does nothing.
                auto *dashed = new DashedBorder(body, withOpacity(S::kMutedGrey, 0.9));
                auto *holder = new QWidget;
                auto *holderLayout = stack(holder, {8, 6, 0, 6});
                holderLayout->addWidget(dashed);
                auto *node = new IconBadge(Icon::arrowUpward, S::kMutedGrey,
                                           dark ? QColor(0x1E, 0x29, 0x3B) : Tokens::kWhite, 22);
                layout->addWidget(new RailRowWidget(node, holder, segments, false));
                break;
            }
            case RailRow::Kind::mini:
                layout->addWidget(buildMiniRow(steps[row.value], row, dark));
                break;
            case RailRow::Kind::focal: {
                // The dot takes its state from the row's value, while buildFocusedCard() uses the
                // model's focused index. The two must name the same step, or dot and card would
                // disagree.
                const StepDisplayState state_ = positionalStepState(row.value, _model.currentIndex);
                auto *card = buildFocusedCard(state, dark);
                auto *holder = new QWidget;
                auto *holderLayout = stack(holder, {8, 0, 0, 10});
                holderLayout->addWidget(card);
                auto *focal = new RailRowWidget(dotFor(state_, true, dark), holder, segments, true);
                focal->setObjectName(u"focalRow"_s);
                layout->addWidget(focal);
                break;
            }
        }
    }
    // Stands for a step that isn't in the list yet, so it has no index and can't be tapped. Its
    // segments are unreached and marked last, which ends the rail at the spinner.
    if (_model.generatingRow) {
        auto *box = new RoundedFrame(glassLook(dark, 16));
        box->setObjectName(u"generatingRow"_s);
        auto *texts = stack(box, {14, 10, 14, 10}, 2);
        texts->addWidget(makeText(u"PREPARING"_s, sans(10, 800, 1.2), S::kCurrentIndigo, false));
        texts->addWidget(
            makeText(u"Preparing your next step\u2026"_s, sans(14, 600), S::textBody(dark), false));
        auto *holder = new QWidget;
        stack(holder, {8, 6, 0, 6})->addWidget(box);
        auto *spinner = new StylishSpinner(S::kGeneratingSpinner, S::kCurrentIndigo, S::kViolet);
        layout->addWidget(
            new RailRowWidget(spinner, holder, RailSegments{false, false, false, true, {}}, false));
    }
    return rail;
}

QWidget *RoadmapOverview::buildMiniRow(const RoadmapStep &step, const RailRow &row,
                                       bool dark) const {
    const StepDisplayState state = positionalStepState(row.value, _model.currentIndex);
    const QColor color = stateColor(state);
    auto *body = new Tappable;
    body->setObjectName(u"miniRow"_s);
    // Exposes the zero-based index on the widget, so that a row can be matched to its step from
    // outside.
    body->setProperty("stepIndex", row.value);
    auto *frame = new RoundedFrame({state == StepDisplayState::current
                                        ? withOpacity(S::kCurrentIndigo, dark ? 0.22 : 0.08)
                                        : Qt::transparent,
                                    std::nullopt, 1, 16});
    // The frame covers the tappable body; letting the mouse through makes presses land on the
    // body.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *bodyLayout = stack(body, {8, 4, 0, 4});
    bodyLayout->addWidget(frame);
    auto *inner = new QHBoxLayout(frame);
    inner->setContentsMargins(14, 10, 14, 10);
    inner->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    // For index 3 of a completed step this reads STEP 4, a middle dot and COMPLETED.
    texts->addWidget(
        makeText(u"STEP "_s + QString::number(row.value + 1) + u" \u00B7 "_s + stateWord(state),
                 sans(10, 800, 1.1), color, false));
    texts->addWidget(
        new ElidedLabel(step.title, display(S::kMiniTitleSize, 700),
                        state == StepDisplayState::locked ? S::kMutedGrey : S::textStrong(dark)));
    inner->addLayout(texts, 1);
    const Icon trailing = state == StepDisplayState::completed ? Icon::replay
                          : state == StepDisplayState::current ? Icon::playArrow
                                                               : Icon::lock;
    inner->addWidget(
        iconLabel(trailing, state == StepDisplayState::locked ? S::kMutedGrey : color, 20));
    // Copied into the closure because the row reference belongs to the model, which the next
    // setState() overwrites. The tap only moves the focus and never starts a step, so locked rows
    // accept it as well.
    const int index = row.value;
    body->setOnTap([callback = _callbacks.setFocusedStep, index] {
        if (callback) callback(index);
    });
    return new RailRowWidget(dotFor(state, false, dark), body,
                             RailSegments{row.reached, row.nextReached, row.first, row.last, {}},
                             false);
}

QWidget *RoadmapOverview::buildFocusedCard(const RoadmapState &state, bool dark) const {
    // The focused index must be valid for the step list. buildRail() returns early for an empty
    // roadmap and calls this only for a focal row.
    const int index = _model.focusedIndex;
    const RoadmapStep &step = state.roadmap->steps[index];
    const StepDisplayState display_ = positionalStepState(index, _model.currentIndex);
    // Only the step that is being loaded shows as busy; moving the focus elsewhere meanwhile gives
    // a card with an ordinary button.
    const bool starting = state.isLoading && state.loadingStepIndex == index;
    RoundedFrame::Look look = glassLook(dark, S::kCardRadius);
    auto *card = new RoundedFrame(look);
    card->setObjectName(u"focusedStepCard"_s);
    card->setProperty("stepIndex", index);
    const int pad = S::kFocusedCardPadding;
    auto *layout = stack(card, {pad, pad - 4, pad, pad}, 12);

    auto *top = new QHBoxLayout;
    auto *label = makeText(stateWord(display_) + u" \u00B7 "_s + QString::number(index + 1) +
                               u" OF "_s + QString::number(_model.total),
                           sans(11, 800, 1.2), stateColor(display_), false);
    label->setObjectName(u"focusedLabel"_s);
    top->addWidget(label, 1);
    top->addWidget(new StatusBadge(display_, StatusBadge::Look::main, dark));
    layout->addLayout(top);
    auto *title = makeText(step.title, display(S::kFocusedTitleSize, 700), S::textStrong(dark));
    title->setObjectName(u"focusedTitle"_s);
    layout->addWidget(title);
    layout->addWidget(makeText(step.description, sans(14, 500), S::textBody(dark)));

    // A locked step gets a notice in place of the button, so it has no way to start from here. The
    // notice names the anchor step, counted from one: anchor index 2 reads Complete step 3 to
    // unlock.
    if (display_ == StepDisplayState::locked) {
        auto *notice = new RoundedFrame({withOpacity(dark ? Tokens::kWhite : S::kMutedGrey, 0.10),
                                         withOpacity(S::kMutedGrey, 0.35), 1, 16});
        notice->setObjectName(u"lockedNotice"_s);
        auto *row = new QHBoxLayout(notice);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(8);
        row->addStretch(1);
        row->addWidget(iconLabel(Icon::lockOutline, S::textFaint(dark), 18));
        row->addWidget(makeText(
            u"Complete step "_s + QString::number(_model.anchorIndex + 1) + u" to unlock"_s,
            sans(14, 700), S::textFaint(dark), false));
        row->addStretch(1);
        layout->addWidget(notice);
    } else {
        PillButton::Look buttonLook;
        buttonLook.gradientStart = S::kActionStart;
        buttonLook.gradientEnd = S::kActionEnd;
        buttonLook.foreground = Tokens::kWhite;
        buttonLook.glow = true;
        buttonLook.height = 54;
        buttonLook.fontSize = 15;
        // A finished step offers a review, the current one offers to continue; both go through the
        // same startStep action.
        auto *primary = new PillButton(
            Transloco::tr(display_ == StepDisplayState::completed ? "roadmap.review"
                                                                  : "roadmap.continue"),
            Icon::playArrow, buttonLook);
        primary->setObjectName(u"primaryButton"_s);
        primary->setBusy(starting);
        // Actions, step and index are copied, so a click doesn't depend on the state this card was
        // built from. The busy flag is frozen too, which works because each setState() builds a
        // new card with the current value.
        const RoadmapActions actions = _callbacks.actions;
        connect(primary, &QAbstractButton::clicked, primary, [actions, step, index, starting] {
            if (starting || !actions.startStep) return;
            guardSlot(u"RoadmapPage", [&] { actions.startStep(step, index); });
        });
        layout->addWidget(primary);
    }

    // The list is optional, and both a missing and an empty one leave out the heading together
    // with the rows.
    if (step.satelliteSteps && !step.satelliteSteps->isEmpty()) {
        layout->addSpacing(4);
        layout->addWidget(makeText(Transloco::tr("roadmap.required_activities").toUpper(),
                                   sans(11, 800, 1.1), S::textFaint(dark)));
        const QList<RoadmapSatelliteStep> &satellites = *step.satelliteSteps;
        for (int j = 0; j < satellites.size(); ++j) {
            const RoadmapSatelliteStep &satellite = satellites[j];
            // Depends on the parent step's state and the satellite's place in the list as well as
            // on the satellite itself.
            const SatelliteDisplayState satelliteState =
                getSatelliteState(satellites, display_, step, satellite, j);
            const bool locked = satelliteState == SatelliteDisplayState::locked;
            const bool completed = satelliteState == SatelliteDisplayState::completed;
            auto *row = new Tappable;
            row->setObjectName(u"overviewSatelliteRow"_s);
            // A completed activity gets a thicker green border, the others the usual glass one. As
            // in the mini rows, the frame passes the mouse on to the tappable row.
            auto *frame = new RoundedFrame(
                {S::glassFill(dark),
                 completed ? std::optional<QColor>(S::kCompletedGreen) : S::glassBorder(dark),
                 completed ? 1.5 : 1.0, 14});
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            stack(row)->addWidget(frame);
            auto *inner = new QHBoxLayout(frame);
            inner->setContentsMargins(12, 6, 6, 6);
            inner->setSpacing(10);
            inner->addWidget(makeEmojiLabel(
                locked ? QString::fromUtf16(kLockEmoji) : satelliteEmoji(satellite.type), 18));
            inner->addWidget(new ElidedLabel(satellite.title, sans(14, 600), S::textStrong(dark)),
                             1);
            // Translates the satellite's state into the badge's terms: whatever is neither
            // completed nor locked shows as current.
            const StepDisplayState badgeState = completed ? StepDisplayState::completed
                                                : locked  ? StepDisplayState::locked
                                                          : StepDisplayState::current;
            inner->addWidget(
                new StatusBadge(badgeState, StatusBadge::Look::overviewSatellite, dark));
            // A locked row still gets its handler below, but taps are switched off here and the
            // row is faded; its emoji is a lock instead of the one for its type.
            row->setTappable(!locked);
            const RoadmapActions actions = _callbacks.actions;
            row->setOnTap([actions, index, satellite, j] {
                if (actions.startSatellite) actions.startSatellite(index, satellite, j);
            });
            if (locked) fadeContent(row, S::kLockedOverviewSatelliteOpacity);
            layout->addWidget(row);
        }
    }
    return card;
}

// Returning true reports the paint event as handled. The viewport and its content receive paint
// events of their own, so they still appear.
bool RoadmapOverview::event(QEvent *event) {
    // Without a frame, and without both bars' corner, the area itself draws nothing; its paint
    // would still open a painter on every frame of the pulse below it.
    if (event->type() == QEvent::Paint && frameShape() == QFrame::NoFrame &&
        !(horizontalScrollBar()->isVisible() && verticalScrollBar()->isVisible()))
        return true;
    return QScrollArea::event(event);
}

void RoadmapOverview::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        event->accept();
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // Not limited to the valid range here: Left on the first step passes on -1, so the
        // receiver has to deal with an index outside the list. The view moves only when a new
        // model arrives.
        const int target = _model.focusedIndex + step;
        guardSlot(u"RoadmapPage", [&] {
            if (_callbacks.setFocusedStep) _callbacks.setFocusedStep(target);
        });
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void RoadmapOverview::showEvent(QShowEvent *event) {
    QScrollArea::showEvent(event);
    // Takes the focus on the first show only, so the arrow keys work without a click; when the
    // page is shown again, the focus stays where it is.
    if (_focusTaken) return;
    _focusTaken = true;
    setFocus(Qt::OtherFocusReason);
}

#include "moc_roadmap_overview.cpp"
