/*
 * Shows the roadmap as one scrolled column: a header, optional context cards, the steps joined by
 * connectors and an optional placeholder. RoadmapTimeline::setModel turns the model into a list of
 * items and tells the lazy column how many there are and which ones changed; the column asks
 * makeItem for a widget by index, and makeItem reads the stored model. Step cards and satellite
 * rows report taps and retries through the RoadmapActions they copy. Because items are built on
 * request, a step may have no card at a given moment, and cardOf then returns null.
 */
#include "roadmap/ui/roadmap_timeline.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "roadmap/roadmap_state_helpers.h"
#include "roadmap/ui/roadmap_style.h"
#include "ui/flag_icon.h"
#include "ui/icon_badge.h"
#include "ui/keyboard_access.h"
#include "ui/lazy_column.h"
#include "ui/painting/box_shadow.h"
#include "ui/style/app_fonts.h"
#include "ui/stylish_spinner.h"
#include "ui/thin_scroll_bar.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace S = RoadmapStyle;

namespace {

QVBoxLayout *vbox(QWidget *owner, QMargins margins = {}, int spacing = 0) {
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// Any type outside the three known strings gets a neutral colour: white on the dark theme,
// see-through black on the light one.
QColor satelliteKindColor(const QString &type, bool dark) {
    if (type == u"listening") return S::kAmber;
    if (type == u"reading") return S::kCompletedGreen;
    if (type == u"tutor_bot") return S::kCurrentBlue;
    return dark ? Tokens::kWhite : withOpacity(Tokens::kBlack, 0.45);
}

// Lets satellites use the same StatusBadge as steps. Locked leaves the switch and shares the final
// return, which also covers a value outside the enum.
StepDisplayState asStepState(SatelliteDisplayState state) {
    switch (state) {
        case SatelliteDisplayState::completed:
            return StepDisplayState::completed;
        case SatelliteDisplayState::current:
            return StepDisplayState::current;
        case SatelliteDisplayState::locked:
            break;
    }
    return StepDisplayState::locked;
}

// A step card keeps the shadow's room at its sides, so its edges line up with the other glass
// cards, and only the shadow's drop below it, so the connector meets the next card.
QMargins stepCardRoom(bool dark) {
    const QMargins room = softShadowRoom(dark);
    // StepCard adds these margins to its layout and takes them off the rectangle it paints. Both
    // sides must use the same function, or the content and the glass behind it drift apart.
    return {room.left(), 0, room.right(), dark ? 0 : S::kCardShadowDrop};
}

QWidget *header(const TimelineModel &model, bool dark) {
    auto *widget = new QWidget;
    auto *layout = vbox(widget, {0, 8, 0, 0}, 14);

    auto *top = new QHBoxLayout;
    const QMargins room = softShadowRoom(dark);
    // The stretch pushes the pill to the right. The row is added to the layout even when nothing
    // is updating, and then holds just this stretch.
    top->addStretch(1);
    if (model.isUpdating) {
        RoundedFrame::Look look;
        look.fill = S::glassFill(dark);
        look.border = S::glassBorder(dark);
        look.radius = Tokens::Radius::kPill;
        auto *updating = new RoundedFrame(look);
        updating->setObjectName(u"updatingPill"_s);
        auto *row = new QHBoxLayout(updating);
        row->setContentsMargins(10, 5, 12, 5);
        row->setSpacing(6);
        row->addWidget(new StylishSpinner(14, S::kCurrentIndigo, S::kViolet));
        row->addWidget(makeText(u"Updating..."_s, sans(12, 600), S::textBody(dark), false));
        top->addWidget(updating);
        // Moves the pill in by the shadow's room, so that it ends at the card's visible edge and
        // not at the edge of its shadow.
        top->addSpacing(room.right());
    }
    layout->addLayout(top);

    RoundedFrame::Look cardLook = glassLook(dark, S::kHeaderRadius);
    auto *card = new RoundedFrame(cardLook);
    auto *inner = vbox(card, {24, 22, 24, 24}, 10);
    auto *chip = new RoundedFrame({withOpacity(dark ? Tokens::kWhite : S::kCurrentIndigo, 0.10),
                                   std::nullopt, 1, Tokens::Radius::kPill});
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(8, 5, 12, 5);
    chipRow->setSpacing(8);
    chipRow->addWidget(new FlagIcon(model.languageCode, 20, 15, 3));
    auto *language = makeText(learningLanguageLabel(model.languageCode), sans(13, 700),
                              dark ? Tokens::kWhite : S::kCurrentIndigo, false);
    language->setObjectName(u"learningLanguage"_s);
    chipRow->addWidget(language);
    // Maximum keeps the chip no wider than its contents need, whatever the width of the card.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    inner->addWidget(chip, 0, Qt::AlignLeft);
    auto *title = new GradientLabel(model.title, dark ? S::kTitleDarkStart : S::kTitleLightStart,
                                    dark ? S::kTitleDarkEnd : S::kTitleLightEnd);
    title->setObjectName(u"roadmapTitle"_s);
    title->setFont(display(S::kHeaderTitleSize, 700));
    inner->addWidget(title);
    inner->addWidget(makeText(model.description, sans(15, 500), S::textBody(dark)));
    layout->addWidget(card);

    // The header depends on the number of steps through this pill, which is why setModel also
    // compares the step counts when it decides whether to rebuild the header.
    auto *count = makePill(
        Icon::layers,
        Transloco::tr("roadmap.steps_count", {{u"count"_s, QString::number(model.steps.size())}}),
        Tokens::kWhite, S::kCompletedGreen);
    count->setObjectName(u"stepsCount"_s);
    auto *countRow = new QHBoxLayout;
    countRow->addSpacing(room.left());
    countRow->addWidget(count);
    countRow->addStretch(1);
    layout->addLayout(countRow);
    return widget;
}

QWidget *contextSection(const QList<ContextCardModel> &cards, bool dark) {
    auto *widget = new QWidget;
    auto *layout = vbox(widget, {}, 12);
    for (const ContextCardModel &model : cards) {
        QString key;
        QColor accent;
        // The whereYouAre kind keeps this icon; the other cases replace it.
        Icon icon = Icon::locationOn;
        switch (model.kind) {
            case ContextCardModel::Kind::whereYouAre:
                key = u"roadmap.where_you_are"_s;
                accent = S::kCompletedGreen;
                break;
            case ContextCardModel::Kind::challenges:
                key = u"roadmap.your_challenges"_s;
                accent = S::kAmber;
                icon = Icon::warning;
                break;
            // An overview card is presented as a reward, with the same heading, accent and icon;
            // the body text comes from the model either way.
            case ContextCardModel::Kind::reward:
            case ContextCardModel::Kind::overview:
                key = u"roadmap.the_reward"_s;
                accent = S::kViolet;
                icon = Icon::emojiEvents;
                break;
        }
        auto *card = new RoundedFrame(glassLook(dark, 20));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(18, 16, 18, 16);
        row->setSpacing(14);
        row->addWidget(new IconBadge(icon, accent, withOpacity(accent, dark ? 0.22 : 0.14), 40), 0,
                       Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(makeText(Transloco::tr(key), sans(13, 800, 0.4), accent));
        texts->addWidget(makeText(model.text, sans(14, 500), S::textBody(dark)));
        row->addLayout(texts, 1);
        layout->addWidget(card);
    }
    return widget;
}

// The bar below a step's card, coloured by the step's state.
class Connector final : public QWidget {
public:
    // The bar's offset includes the shadow's room on the left, because the card above is painted
    // that much further in. Without it the bar would shift against the card's edge from one theme
    // to the other.
    Connector(StepDisplayState state, bool dark)
        : _state(state), _dark(dark), _left(S::kConnectorLeft + softShadowRoom(dark).left()) {
        setFixedHeight(S::kConnectorHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const QRectF bar(_left, 0, S::kConnectorWidth, height());
        // The gradient runs down the bar from top to bottom, so stop 0 lies at the card above and
        // stop 1 at the next item.
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        switch (_state) {
            case StepDisplayState::completed:
                fill.setColorAt(0, withOpacity(S::kCompletedGreen, 0.6));
                fill.setColorAt(1, withOpacity(S::kCompletedGreen, 0.4));
                break;
            case StepDisplayState::current:
                fill.setColorAt(0, withOpacity(S::kCurrentIndigo, 0.4));
                fill.setColorAt(1, withOpacity(S::kViolet, 0.4));
                break;
            case StepDisplayState::locked: {
                // A locked step has no hue of its own: the bar is a faint white on dark and a
                // faint black on light, fading slightly downwards.
                const QColor base = _dark ? Tokens::kWhite : Tokens::kBlack;
                fill.setColorAt(0, withOpacity(base, _dark ? 0.15 : 0.12));
                fill.setColorAt(1, withOpacity(base, _dark ? 0.10 : 0.08));
                break;
            }
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(bar, 2, 2);
    }

private:
    StepDisplayState _state;
    bool _dark;
    int _left;
};

QWidget *placeholderCard(bool dark) {
    RoundedFrame::Look look = glassLook(dark);
    look.fill = withOpacity(look.fill, S::kPlaceholderOpacity);
    // The card casts no shadow, yet makeItem still wraps it in the shadow's margins, so its sides
    // line up with those of the step cards.
    look.shadow.reset();
    auto *card = new RoundedFrame(look);
    card->setObjectName(u"nextStepPlaceholder"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(22, 22, 22, 22);
    row->setSpacing(14);
    row->addWidget(new StylishSpinner(S::kPlaceholderSpinner, S::kCurrentIndigo, S::kViolet));
    row->addWidget(makeText(u"Preparing your next step\u2026"_s, sans(15, 600), S::textBody(dark)),
                   1);
    return card;
}

}  // namespace

// --- RecoverableFailurePanel ---------------------------------------------------------------

RecoverableFailurePanel::RecoverableFailurePanel(const std::optional<QString> &text,
                                                 std::function<void()> onDismiss,
                                                 std::function<void()> onRetry, bool compact,
                                                 QWidget *parent)
    : QWidget(parent) {
    // Serves two places: the compact form sits inside a SatelliteRow, the larger one inside a
    // StepCard. The flag changes padding, spacing, icon and text size, while the buttons and their
    // wiring stay the same.
    setObjectName(u"recoverableFailurePanel"_s);
    const int pad = compact ? 10 : 14;
    auto *layout = vbox(this, {pad, pad, pad, pad}, compact ? 8 : 12);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *icon = new QLabel;
    const int iconSize = compact ? 16 : 20;
    icon->setPixmap(Icons::make(Icon::errorOutline, S::kDanger, iconSize).pixmap(iconSize));
    top->addWidget(icon, 0, Qt::AlignTop);
    _text = makeText(failurePanelText(text), sans(compact ? 12 : 14, 600), S::kDanger);
    _text->setObjectName(u"failureText"_s);
    top->addWidget(_text, 1);
    layout->addLayout(top);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *retry = new VamuButton(u"Regenerate"_s, VamuButton::Variant::Filled);
    retry->setObjectName(u"regenerateButton"_s);
    retry->setIcon(Icon::refresh);
    retry->setAccent(S::kDanger);
    auto *dismiss = new VamuButton(u"Dismiss"_s, VamuButton::Variant::Text);
    dismiss->setObjectName(u"dismissButton"_s);
    dismiss->setAccent(S::kDanger);
    // Either callback may be empty, and its button then does nothing. The lambdas hold copies, so
    // the panel does not depend on the caller's objects.
    connect(retry, &QAbstractButton::clicked, this, [onRetry] {
        if (onRetry) guardSlot(u"RoadmapPage", onRetry);
    });
    connect(dismiss, &QAbstractButton::clicked, this, [onDismiss] {
        if (onDismiss) guardSlot(u"RoadmapPage", onDismiss);
    });
    buttons->addWidget(retry);
    buttons->addWidget(dismiss);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

// Reads the label, so the result is the text after failurePanelText and not the optional that was
// passed in.
QString RecoverableFailurePanel::text() const { return _text->text(); }

void RecoverableFailurePanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setOpacity(fadeOf(this));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(S::kDanger, 0.35), 1));
    painter.setBrush(withOpacity(S::kDanger, 0.10));
    // A pen 1 wide is centred on its path, so the path is moved in by half of that to keep the
    // whole stroke inside the widget. At a width of 100 the path runs from 0.5 to 99.5 and the
    // stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// --- SatelliteRow --------------------------------------------------------------------------

SatelliteRow::SatelliteRow(int stepIndex, const RoadmapSatelliteStep &satellite, int satelliteIndex,
                           SatelliteDisplayState state, bool failed,
                           const std::optional<QString> &failure, bool dark,
                           const RoadmapActions &actions, QWidget *parent)
    : Tappable(parent), _state(state), _satelliteIndex(satelliteIndex), _dark(dark) {
    setObjectName(u"satelliteRow"_s);
    const bool locked = state == SatelliteDisplayState::locked;
    // Completion outranks the type: a finished row has a solid green border whatever it holds,
    // while a current or locked one shows its type's colour, slightly see-through.
    _border = state == SatelliteDisplayState::completed
                  ? S::kCompletedGreen
                  : withOpacity(satelliteKindColor(satellite.type, dark), 0.8);
    auto *layout = vbox(this, {12, 8, 10, 8}, 8);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // The lock takes the place of the type's emoji, so on a locked row only the border colour
    // still tells the type.
    row->addWidget(makeEmojiLabel(
        locked ? QString::fromUtf16(kLockEmoji) : satelliteEmoji(satellite.type), 20));
    row->addWidget(new ElidedLabel(satellite.title, sans(14, 600), S::textStrong(dark)), 1);
    row->addWidget(new StatusBadge(asStepState(state), StatusBadge::Look::satellite, dark));
    layout->addLayout(row);
    // One callable serves both the row's tap and the panel's Regenerate button. It captures
    // copies, since setModel may replace the model while this row is still on screen.
    const auto start = [actions, stepIndex, satellite, satelliteIndex] {
        if (actions.startSatellite) actions.startSatellite(stepIndex, satellite, satelliteIndex);
    };
    // The flag alone decides whether the panel appears; the failure text is optional and may be
    // absent even then.
    if (failed)
        layout->addWidget(new RecoverableFailurePanel(failure, actions.clearFailure, start, true));
    setTappable(!locked);
    setOnTap(start);
    setAccessibleName(satellite.title);
    // Must match the corner radius of 16 that paintEvent gives the panel, or the focus ring would
    // not follow the row's outline.
    setProperty(KeyboardAccess::kFocusRingRadius, 16);
    if (locked) fadeContent(this, S::kLockedSatelliteOpacity);
}

void SatelliteRow::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    // The glass is painted by hand here, so the opacity that the constructor sets on a locked row
    // through fadeContent has to be applied to the painter as well.
    painter.setOpacity(fadeOf(this));
    RoundedFrame::Look look;
    look.fill = S::glassFill(_dark);
    look.border = _border;
    look.borderWidth = 1.5;
    look.radius = 16;
    paintPanel(painter, QRectF(rect()), look, devicePixelRatioF(), _panel, QRectF(event->rect()));
}

// --- StepCard ------------------------------------------------------------------------------

StepCard::StepCard(const StepCardModel &model, bool dark, const RoadmapActions &actions,
                   QWidget *parent)
    : Tappable(parent), _model(model), _dark(dark) {
    setObjectName(u"stepCard"_s);
    const bool locked = model.state == StepDisplayState::locked;
    const int pad = S::kCardPadding;
    // The padding is measured from the painted card, so the shadow's room comes on top of it. In
    // the light theme the bottom margin is 20 + 6 = 26, in the dark one 20; the top is 20 in both.
    auto *layout = vbox(this, QMargins(pad, pad, pad, pad) + stepCardRoom(dark), 12);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(
        makeEmojiLabel(locked ? QString::fromUtf16(kLockEmoji) : getEmojiForStep(model.step.icon),
                       S::kStepEmojiSize),
        0, Qt::AlignVCenter);
    auto *title = makeText(model.step.title, display(19, 700), S::textStrong(dark));
    title->setObjectName(u"stepTitle"_s);
    top->addWidget(title, 1);
    auto *badge = new StatusBadge(model.state, StatusBadge::Look::main, dark);
    badge->setObjectName(u"mainActivityBadge"_s);
    top->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(makeText(model.step.description, sans(14, 500), S::textBody(dark)));

    // The handler keeps its own step and index, so a later tap still reports the step this card
    // was built for, even if the timeline has moved on to another model.
    const RoadmapStep step = model.step;
    const int index = model.index;
    const auto start = [actions, step, index] {
        if (actions.startStep) actions.startStep(step, index);
    };
    // Regenerate runs the same start as a tap on the card; Dismiss goes to clearFailure.
    if (model.mainFailure)
        layout->addWidget(
            new RecoverableFailurePanel(model.failureText, actions.clearFailure, start, false));

    // Stays null for a loading and for a locked step; the focus policy at the end of the
    // constructor depends on that.
    PillButton *status = nullptr;
    // Loading comes before the state, so a step that is being started shows the spinner in place
    // of its pill, whether it is current or completed.
    if (model.loadingHere) {
        auto *spinner = new StylishSpinner(28, S::kCurrentIndigo, S::kViolet);
        spinner->setObjectName(u"stepSpinner"_s);
        layout->addWidget(spinner, 0, Qt::AlignLeft);
    } else if (model.state != StepDisplayState::locked) {
        const bool current = model.state == StepDisplayState::current;
        PillButton::Look look;
        // Locked was ruled out above, so the other branch is the completed step: an outlined green
        // pill for going through it again, which stands back from the filled one of the current
        // step.
        if (current) {
            look.gradientStart = S::kMainGradientStart;
            look.gradientEnd = S::kCurrentBlue;
            look.foreground = Tokens::kWhite;
        } else {
            look.outline = S::kCompletedGreen;
            look.fill = withOpacity(S::kCompletedGreen, 0.08);
            look.foreground = S::kCompletedGreen;
        }
        status = new PillButton(Transloco::tr(current ? "roadmap.continue" : "roadmap.review"),
                                current ? Icon::playArrow : Icon::refresh, look);
        status->setObjectName(current ? u"continueButton"_s : u"reviewButton"_s);
        // Pills on several completed cards carry the same word, so the step's title is added for
        // screen readers to tell them apart.
        status->setAccessibleName(status->text() + u": "_s + model.step.title);
        // The card's tap does the work for the mouse; the keyboard reaches the pill, which
        // does the same.
        status->setAttribute(Qt::WA_TransparentForMouseEvents);
        QObject::connect(status, &QAbstractButton::clicked, this, [this] { tap(); });
        layout->addWidget(status, 0, Qt::AlignLeft);
    }

    // A missing list and an empty one are treated alike: no heading and no rows.
    if (model.step.satelliteSteps && !model.step.satelliteSteps->isEmpty()) {
        layout->addSpacing(4);
        layout->addWidget(makeText(Transloco::tr("roadmap.required_activities").toUpper(),
                                   sans(11, 800, 1.0), S::textFaint(dark)));
        const QList<RoadmapSatelliteStep> &satellites = *model.step.satelliteSteps;
        for (int j = 0; j < satellites.size(); ++j) {
            // The list of states may be shorter than the list of satellites; those without a state
            // count as locked. With three satellites and two states, the third row is locked.
            const SatelliteDisplayState state = j < model.satelliteStates.size()
                                                    ? model.satelliteStates[j]
                                                    : SatelliteDisplayState::locked;
            // Each row receives the step's failure text, but a row shows it only when
            // failedSatellite equals its position j.
            layout->addWidget(new SatelliteRow(index, satellites[j], j, state,
                                               model.failedSatellite == j, model.failureText, dark,
                                               actions));
        }
    }
    setTappable(model.isTappable());
    setOnTap(start);
    setAccessibleName(model.step.title);
    // One stop per action: the pill, when there is one, stands for the card.
    if (status) setFocusPolicy(Qt::NoFocus);
    if (locked) fadeContent(this, S::kLockedOpacity);
}

void StepCard::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setOpacity(fadeOf(this));
    // Takes off the margins that the constructor added, so the glass ends short of the widget's
    // edges and leaves the shadow its room.
    const QRectF card = QRectF(rect()) - QMarginsF(stepCardRoom(_dark));
    RoundedFrame::Look look = glassLook(_dark, S::kCardRadius);
    // The current step stands out by a thicker indigo border; completed and locked cards keep the
    // border of the common glass look.
    if (_model.state == StepDisplayState::current) {
        look.border = withOpacity(S::kCurrentIndigo, _dark ? 0.7 : 0.45);
        look.borderWidth = 1.5;
    }
    paintPanel(painter, card, look, devicePixelRatioF(), _panel, QRectF(event->rect()));
}

// --- RoadmapTimeline -----------------------------------------------------------------------

RoadmapTimeline::RoadmapTimeline(RoadmapActions actions, QWidget *parent)
    : QWidget(parent), _actions(std::move(actions)) {
    setObjectName(u"roadmapTimeline"_s);
    auto *layout = vbox(this);
    _column = new LazyColumn;
    _column->setObjectName(u"roadmapScroll"_s);
    _column->setMaxColumnWidth(S::kColumnMaxWidth);
    _column->setColumnMargins({S::kColumnMargin, 12, S::kColumnMargin, S::kBottomRoom});
    // The column calls this when it needs an item's widget. Capturing this is sound because the
    // column sits in the timeline's layout and so is its child, destroyed along with it.
    _column->setFactory([this](int index) { return makeItem(index); });
    layout->addWidget(_column);
    QScrollBar *bar = _column->verticalScrollBar();
    // The slim bar of the other glass pages. It also spares every scrolled frame the full-height
    // groove, whose fill the painter hands to worker threads.
    useThinScrollBar(*bar);
    // Listeners get the maximum along with the value, so they can tell how much is left: 2600 of
    // 3000 leaves 400. A change of the range that leaves the value alone emits nothing.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { Q_EMIT scrolled(value, bar->maximum()); });
}

// Fixes the order of the column, which itemOfStep relies on. The 3 in the reserve stands for the
// header, the context and the placeholder: two steps with all of these give the header at 0, the
// context at 1, the steps at 2 and 3 and the placeholder at 4.
QList<RoadmapTimeline::Item> RoadmapTimeline::itemsOf(const TimelineModel &model) const {
    QList<Item> items;
    items.reserve(model.steps.size() + 3);
    items.append({ItemKind::header});
    if (!model.context.isEmpty()) items.append({ItemKind::context});
    for (int i = 0; i < model.steps.size(); ++i) items.append({ItemKind::step, i});
    if (model.placeholder) items.append({ItemKind::placeholder});
    return items;
}

// Swaps in a new model and rebuilds just the items that look different. The old model and items
// are set aside for the comparison, and the members are updated before reset or update is called,
// because makeItem reads them and would otherwise build widgets from the old data.
void RoadmapTimeline::setModel(const TimelineModel &model, bool dark) {
    const QList<Item> items = itemsOf(model);
    // The theme is built into the widgets' colours and margins, so a change of it rebuilds the
    // whole column, as does the first model.
    const bool everything = !_hasModel || dark != _dark;
    const TimelineModel previous = std::move(_model);
    const QList<Item> previousItems = _items;
    _model = model;
    _items = items;
    _dark = dark;
    _hasModel = true;
    // Keys whose text no longer names a step go; a step keeps its key while its text stays.
    QSet<QString> current;
    for (const StepCardModel &step : model.steps) current.insert(stepKeyId(step.step, step.index));
    _stepKeys.removeIf([&](const std::pair<const QString &, QPointer<StepCard> &> &entry) {
        return !current.contains(entry.first);
    });
    if (everything) {
        _column->reset(static_cast<int>(items.size()));
        return;
    }
    // States the rule by which makeItem adds a connector: something follows the item. When a step
    // is added after the last one, that last step is unchanged in the model but now needs a
    // connector, so it has to be rebuilt.
    const auto connectorBelow = [](const QList<Item> &list, int index) {
        return index + 1 < list.size();
    };
    // The predicate answers whether the item at an index must be rebuilt.
    _column->update(static_cast<int>(items.size()), [&](int index) {
        // Items past the end of the old list have nothing to be compared with.
        if (index >= previousItems.size()) return true;
        const Item &now = items[index];
        const Item &before = previousItems[index];
        // If the context section appears, item 1 turns from step 0 into the context and the steps
        // below move down by one, so they are rebuilt. This test also keeps the lookups in the
        // previous steps in range, since an equal step number was valid in the old model.
        if (now.kind != before.kind || now.step != before.step) return true;
        switch (now.kind) {
            case ItemKind::header:
                return model.title != previous.title || model.description != previous.description ||
                       model.languageCode != previous.languageCode ||
                       model.isUpdating != previous.isUpdating ||
                       model.steps.size() != previous.steps.size();
            case ItemKind::context:
                return model.context != previous.context;
            case ItemKind::step:
                return model.steps[now.step] != previous.steps[now.step] ||
                       connectorBelow(items, index) != connectorBelow(previousItems, index);
            // The placeholder's content is fixed and depends on the theme alone, which the full
            // reset above takes care of.
            case ItemKind::placeholder:
                return false;
        }
        return true;
    });
}

// Builds a new widget on each call from the stored items, model and theme. An index outside the
// list gives null.
QWidget *RoadmapTimeline::makeItem(int index) {
    if (index < 0 || index >= _items.size()) return nullptr;
    const Item item = _items[index];
    switch (item.kind) {
        case ItemKind::header:
            return header(_model, _dark);
        case ItemKind::context: {
            auto *section = contextSection(_model.context, _dark);
            section->setContentsMargins(0, 16, 0, 0);
            return section;
        }
        case ItemKind::placeholder: {
            auto *room = new QWidget;
            vbox(room, softShadowRoom(_dark))->addWidget(placeholderCard(_dark));
            return room;
        }
        case ItemKind::step:
            break;
    }
    const StepCardModel &model = _model.steps[item.step];
    auto *wrapper = new QWidget;
    wrapper->setObjectName(u"roadmap-step-"_s + QString::number(item.step));
    wrapper->setProperty("stepIndex", item.step);
    auto *layout = vbox(wrapper);
    // The first step needs a gap below the header or the context; later steps follow a connector,
    // which already fills the space between the cards.
    if (index > 0 && _items[index - 1].kind != ItemKind::step) layout->addSpacing(24);
    auto *card = new StepCard(model, _dark, _actions);
    // Inserting under an existing key replaces the entry, so after a rebuild cardOf finds the new
    // card and not the one it replaced.
    _stepKeys.insert(stepKeyId(model.step, model.index), card);
    layout->addWidget(card);
    // The connector takes the colour of the step above it, and is also drawn when the placeholder
    // follows. The last item has none.
    if (index + 1 < _items.size()) layout->addWidget(new Connector(model.state, _dark));
    return wrapper;
}

// Maps a position in the model's steps to an item of the column: the header always comes before
// the steps, the context only when it has cards. Step 0 is thus item 1 or item 2. An index out of
// range gives -1.
int RoadmapTimeline::itemOfStep(int stepIndex) const {
    if (stepIndex < 0 || stepIndex >= _model.steps.size()) return -1;
    return stepIndex + (_model.context.isEmpty() ? 1 : 2);
}

// Returns null for an index out of range and for a step whose card has not been built. The stored
// QPointer turns null once its card is destroyed, so callers must check the result.
StepCard *RoadmapTimeline::cardOf(int stepIndex) const {
    if (stepIndex < 0 || stepIndex >= _model.steps.size()) return nullptr;
    const StepCardModel &step = _model.steps[stepIndex];
    return _stepKeys.value(stepKeyId(step.step, step.index));
}

// Works with the item's index and not with its card, so the step need not have been built yet. An
// unknown step leaves the scroll position as it is.
void RoadmapTimeline::scrollToStep(int stepIndex, std::chrono::milliseconds duration) {
    const int item = itemOfStep(stepIndex);
    if (item >= 0) _column->scrollToItem(item, S::kScrollAlignment, duration);
}

#include "moc_roadmap_timeline.cpp"
