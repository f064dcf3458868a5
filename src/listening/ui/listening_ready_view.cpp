/*
 * Builds the introduction card of one part and builds it again when a resize crosses a layout
 * threshold. The view keeps its own copies of the session and the actions, because build() needs
 * them long after construction. build() measures the view, stores the outcome in _narrow, _short
 * and _badgeShown and replaces _body with a new widget tree; resizeEvent() compares fresh
 * measurements with those three flags and calls build() only when one differs. A session without
 * sections gets a plain message instead and never reaches build().
 */
#include "listening/ui/listening_ready_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "frame/i18n/transloco.h"
#include "listening/ui/listening_rules.h"
#include "listening/ui/listening_style.h"
#include "listening/ui/listening_widgets.h"
#include "ui/icon_badge.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace S = ListeningStyle;
namespace W = ListeningWidgets;

namespace {

// One tile of the info grid: its value above its label.
QWidget *infoTile(Icon icon, const QString &value, const QString &label, bool dark, bool compact) {
    auto *tile = new QWidget;
    tile->setObjectName(u"infoTile"_s);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(4, compact ? 6 : 10, 4, compact ? 6 : 10);
    column->setSpacing(2);
    // The badge's background is the accent colour again at 0.14 opacity, so the glyph stands out
    // in either theme.
    auto *glyph =
        new IconBadge(icon, S::accent(dark), withOpacity(S::accent(dark), 0.14), compact ? 26 : 32);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    auto *valueText =
        W::text(value, compact ? 15 : 17, 800, S::textStrong(dark), 1, Qt::AlignCenter);
    valueText->setObjectName(u"infoValue"_s);
    column->addWidget(valueText);
    column->addWidget(
        W::text(label, compact ? 11 : 12, 600, S::textMuted(dark), 1, Qt::AlignCenter));
    return W::card(tile, dark, 2, 16);
}

}  // namespace

ListeningReadyView::ListeningReadyView(const ListeningSession &session, qint64 currentSectionIndex,
                                       bool dark, Actions actions, QWidget *parent)
    : QWidget(parent),
      _session(session),
      _index(currentSectionIndex),
      _dark(dark),
      _actions(std::move(actions)) {
    setObjectName(u"listeningReadyView"_s);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // build() reads a section by index, so an empty session has to stop here. _body, _start and
    // _part then stay null, and so do the accessors that return them.
    if (_session.sections.isEmpty()) {
        outer->addWidget(W::text(u"No content available for this session."_s, 16, 600,
                                 S::textStrong(dark), 0, Qt::AlignCenter));
        _built = true;
        return;
    }
    // The size is usually not final at this point. Building now makes startButton() and
    // partIndicator() usable at once, and a later resize event corrects the layout if the flags
    // turn out different.
    build();
}

void ListeningReadyView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Without this check the first threshold crossed would send an empty session into build().
    if (_session.sections.isEmpty()) return;
    const bool narrow = width() < ListeningRules::kNarrowBelowWidth;
    const bool isShort = height() < ListeningRules::kShortBelowHeight;
    // The badge depends on the window's width, while narrow and short depend on this view's own
    // size.
    const bool badge = window()->width() >= ListeningRules::kLevelBadgeFromWidth;
    // Going from 700 to 590 wide flips _narrow and rebuilds; going on to 500 changes no flag and
    // keeps the widgets, as long as the window stays at least 390 wide.
    if (narrow != _narrow || isShort != _short || badge != _badgeShown) build();
}

// Replaces the whole card, so pointers obtained earlier from startButton() or partIndicator() must
// not be kept across a resize. The flags are stored first because the rest of the method, and the
// next resizeEvent(), rely on them.
void ListeningReadyView::build() {
    _narrow = width() < ListeningRules::kNarrowBelowWidth;
    _short = height() < ListeningRules::kShortBelowHeight;
    _badgeShown = window()->width() >= ListeningRules::kLevelBadgeFromWidth;
    // Read before the old body is hidden, since hiding takes the focus away from its children. On
    // the first build _start is still null.
    const bool hadFocus = _start && _start->hasFocus();
    if (_body) {
        // deleteLater() leaves the old body alive until control returns to the event loop, so it
        // is hidden to keep it from showing beside the new one.
        _body->hide();
        _body->deleteLater();
    }
    _body = new QWidget(this);
    // The cast holds because the constructor installs a QHBoxLayout before the first build. The
    // loop below deletes only layout items, that is the spacers and the entry for the old body,
    // not the body itself.
    auto *outer = static_cast<QHBoxLayout *>(layout());
    while (outer->count() > 0) delete outer->takeAt(0);
    outer->addStretch(0);
    outer->addWidget(_body, 1);
    outer->addStretch(0);
    _body->setMaximumWidth(S::kReadyMaxWidth);
    _body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // _index must lie within the sections; only the empty list is caught earlier.
    const ListeningSection &section = _session.sections.at(_index);
    const int gap = _short ? 10 : 16;
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(16, 16, 16, _narrow ? S::kBottomNavRoom : 16);
    column->setSpacing(gap);

    auto *header = new QHBoxLayout;
    auto *back = new ListeningPill(Icon::arrowBack, Transloco::tr("listening.back"), _dark);
    back->setObjectName(u"readyBackButton"_s);
    back->setCompact(_short);
    W::onClick(back, _actions.back);
    header->addWidget(back);
    header->addStretch(1);
    const QString current = QString::number(_index + 1);
    const QString total = QString::number(_session.sections.size());
    _part = new ListeningPill(
        Icon::headset,
        Transloco::tr("listening.part_indicator", {{"current", current}, {"total", total}}), _dark);
    _part->setObjectName(u"partIndicator"_s);
    _part->setIconColor(S::accent(_dark));
    _part->setCompact(_short);
    _part->setPassive();
    // A known level such as "Main" gives a translation key, which the next step translates. Any
    // other text comes back unchanged and is shown as it is.
    const QString levelKey = ListeningRules::levelLabelKey(section.sectionLevel);
    const QString level =
        ListeningRules::isKnownLevel(section.sectionLevel) ? Transloco::tr(levelKey) : levelKey;
    if (!level.isEmpty() && _badgeShown) _part->setBadge(level);
    header->addWidget(_part);
    column->addLayout(header);
    column->addStretch(1);

    auto *content = new QWidget;
    auto *card = new QVBoxLayout(content);
    card->setSpacing(_short ? 8 : 12);
    card->setContentsMargins(0, 0, 0, 0);
    // Short layouts leave out the large icon to save height.
    if (!_short) {
        card->addWidget(
            new IconBadge(Icon::headset, S::accent(_dark), withOpacity(S::accent(_dark), 0.14), 72),
            0, Qt::AlignHCenter);
    }
    auto *ready = W::text(Transloco::tr("listening.ready_to_listen"), _short ? 14 : 16, 800,
                          S::accent(_dark), 1, Qt::AlignCenter);
    ready->setObjectName(u"readyToListen"_s);
    card->addWidget(ready);
    // Only narrowness reduces the title: a short but wide view keeps the full size, and one that
    // is both gets the smallest.
    const int titleSize = _short && _narrow ? S::kTitleSizeSmallest
                          : _narrow         ? S::kTitleSizeNarrow
                                            : S::kTitleSize;
    auto *title = W::text(_session.title, titleSize, 800, S::textStrong(_dark), 2, Qt::AlignCenter);
    title->setObjectName(u"sessionTitle"_s);
    card->addWidget(title);
    // An empty topic adds no label, so it leaves no doubled spacing under the title.
    if (!_session.topic.isEmpty()) {
        auto *topic =
            W::text(_session.topic, _short ? 13 : 15, 500, S::textBody(_dark), 2, Qt::AlignCenter);
        topic->setObjectName(u"sessionTopic"_s);
        card->addWidget(topic);
    }

    auto *grid = new QHBoxLayout;
    grid->setSpacing(8);
    // Minutes and questions are totals of the whole session, not of the part about to start.
    const QString minutes = QString::number(ListeningRules::totalMinutes(_session));
    QWidget *tiles[] = {
        infoTile(Icon::schedule, Transloco::tr("listening.duration_min_short", {{"min", minutes}}),
                 u"Tempo"_s, _dark, _short),
        infoTile(Icon::help, QString::number(ListeningRules::totalQuestions(_session)),
                 u"Domande"_s, _dark, _short),
        infoTile(Icon::school, _session.cefrLevel, u"Livello"_s, _dark, _short),
    };
    // Equal stretch keeps the tiles the same width whatever their texts.
    for (QWidget *tile : tiles) grid->addWidget(tile, 1);
    card->addLayout(grid);

    auto *hint = new QHBoxLayout;
    auto *info = new IconBadge(Icon::info, S::textMuted(_dark), Qt::transparent, 20);
    hint->addWidget(info, 0, Qt::AlignTop);
    hint->addWidget(W::text(Transloco::tr("listening.listen_carefully"), _short ? 12 : 13, 500,
                            S::textBody(_dark), _short ? 2 : 3),
                    1);
    card->addLayout(hint);

    _start = new VamuButton(Transloco::tr("listening.start"), VamuButton::Variant::Filled);
    _start->setObjectName(u"startButton"_s);
    _start->setAccent(S::accent(_dark));
    _start->setFullWidth(true);
    _start->setIcon(Icon::playArrow);
    W::onClick(_start, _actions.start);
    card->addWidget(_start);

    column->addWidget(W::card(content, _dark, _short ? 16 : 24));
    column->addStretch(1);
    setTabOrder(back, _start);
    // Gives the focus to the new button if the old one had it, so that a keyboard user does not
    // lose their place when a resize rebuilds the card.
    if (hadFocus) _start->setFocus();
}

#include "moc_listening_ready_view.cpp"
