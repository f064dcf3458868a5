/*
 * Builds the playback screen once and then refreshes it from one state after another. The
 * constructor lays out the fixed parts, keeps pointers to the widgets that change and ends with
 * present, so the first display and later updates take the same path. The buttons only call the
 * given actions: a click changes nothing here until a new state arrives through present.
 */
#include "listening/ui/listening_playback_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "frame/i18n/transloco.h"
#include "listening/ui/listening_rules.h"
#include "listening/ui/listening_sound_halo.h"
#include "listening/ui/listening_style.h"
#include "listening/ui/listening_widgets.h"

using namespace Qt::StringLiterals;
namespace S = ListeningStyle;
namespace W = ListeningWidgets;

namespace {

// QProgressBar counts in whole numbers, so progress from 0 to 1 is shown in thousandths.
constexpr int kProgressSteps = 1000;

// Both numbers are printed as they come, with no offset: 2 and 5 give "SEGMENT 2 OF 5".
QString segmentText(const ListeningListening &state) {
    return u"SEGMENT "_s + QString::number(state.playingSegment) + u" OF " +
           QString::number(state.totalSegments);
}

}  // namespace

// The pause is a flag of its own beside the audio status, so both have to be checked.
bool ListeningPlaybackView::isActive(const ListeningListening &state) {
    return state.audioStatus == AudioStatus::playing && !state.isPaused;
}

// Not the opposite of isActive: a status that is neither playing nor idle, with no pause, keeps
// the halo at rest but shows the pause icon.
bool ListeningPlaybackView::showsPlayIcon(const ListeningListening &state) {
    return state.isPaused || state.audioStatus == AudioStatus::idle;
}

ListeningPlaybackView::ListeningPlaybackView(const ListeningListening &state,
                                             const QList<double> &envelope, bool dark,
                                             Actions actions, QWidget *parent)
    : QWidget(parent), _dark(dark) {
    setObjectName(u"listeningPlaybackView"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *back =
        new ListeningRoundButton(Icon::arrowBack, Transloco::tr("listening.back"), 44, false, dark);
    back->setObjectName(u"playbackBackButton"_s);
    W::onClick(back, actions.back);
    header->addWidget(back);
    header->addStretch(1);
    auto *tag = new ListeningPill(Icon::headset, u"LISTENING / COMPREHENSION"_s, dark);
    tag->setObjectName(u"playbackTag"_s);
    tag->setIconColor(S::accent(dark));
    tag->setCompact(true);
    tag->setPassive();
    tag->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    header->addWidget(tag, 0);
    column->addLayout(header);

    // The three equal stretches share the spare height above the halo, between halo and title, and
    // below the text.
    column->addStretch(1);
    _halo = new ListeningSoundHalo(!dark);
    column->addWidget(_halo, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto *title = W::text(state.session.title, 22, 800, S::textStrong(dark), 0, Qt::AlignCenter);
    title->setObjectName(u"playbackTitle"_s);
    column->addWidget(title);
    column->addWidget(W::text(Transloco::tr("listening.listen_carefully_dialog"), 14, 500,
                              S::textBody(dark), 0, Qt::AlignCenter));
    column->addStretch(1);

    auto *progress = new QWidget;
    progress->setMaximumWidth(S::kQuestionsMaxWidth);
    auto *progressColumn = new QVBoxLayout(progress);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    _segment = W::text(segmentText(state), 12, 800, S::textMuted(dark), 1);
    _segment->setObjectName(u"segmentLabel"_s);
    progressColumn->addWidget(_segment);
    _progress = new QProgressBar;
    _progress->setObjectName(u"playbackProgress"_s);
    _progress->setRange(0, kProgressSteps);
    _progress->setTextVisible(false);
    // The stylesheet's 3px radius is half this height, which rounds the ends fully; change both
    // together.
    _progress->setFixedHeight(6);
    const QString accent = S::accent(dark).name();
    // HexArgb keeps the alpha in the colour's name; the default format would drop it and paint the
    // track solid.
    const QString track = withOpacity(S::textMuted(dark), 0.25).name(QColor::HexArgb);
    _progress->setStyleSheet(u"QProgressBar { border: none; border-radius: 3px; background: "_s +
                             track + u"; } QProgressBar::chunk { border-radius: 3px; background: " +
                             accent + u"; }");
    progressColumn->addWidget(_progress);
    column->addWidget(progress);

    // The icon and name given here are placeholders that present replaces before the constructor
    // returns.
    _playPause =
        new ListeningRoundButton(Icon::pause, u"Play or pause"_s, S::kPlayButton, true, dark);
    _playPause->setObjectName(u"playPauseButton"_s);
    W::onClick(_playPause, actions.togglePlayPause);
    column->addWidget(_playPause, 0, Qt::AlignHCenter);
    setTabOrder(back, _playPause);
    present(state, envelope);
}

void ListeningPlaybackView::present(const ListeningListening &state,
                                    const QList<double> &envelope) {
    const bool active = isActive(state);
    // While inactive, the level is 0 whatever the envelope holds, so a paused halo gets no
    // loudness.
    const double level =
        active ? ListeningRules::sampleEnvelope(envelope, state.audioProgress) : 0.0;
    _halo->setInput(active, level);
    _segment->setText(segmentText(state));
    // QProgressBar ignores a value outside its range, so an overshoot is clamped first: 1.2
    // becomes 1000, the full bar, and 0.4567 rounds to 457.
    const double shown = std::clamp(state.audioProgress, 0.0, 1.0);
    _progress->setValue(static_cast<int>(std::lround(shown * kProgressSteps)));
    // One flag sets both the icon and the accessible name, so a screen reader announces the action
    // the icon shows.
    const bool play = showsPlayIcon(state);
    _playPause->setGlyph(play ? Icon::playArrow : Icon::pause);
    _playPause->setAccessibleName(play ? u"Play"_s : u"Pause"_s);
}

#include "moc_listening_playback_view.cpp"
