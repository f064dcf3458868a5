#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "listening/listening_state.h"

class ListeningRoundButton;
class ListeningSoundHalo;
class QLabel;
class QProgressBar;

// The view while a part's audio plays: back and "LISTENING / COMPREHENSION" on top, the sound
// halo swelling with the loudness at the played position, the title, the segment label with
// the progress bar, and one play and pause button. New progress updates the view in place, so
// the halo eases from sample to sample.
class ListeningPlaybackView final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> back;
        std::function<void()> togglePlayPause;
    };
    // `envelope`: the holder's loudness envelope of the part being played.
    ListeningPlaybackView(const ListeningListening &state, const QList<double> &envelope, bool dark,
                          Actions actions, QWidget *parent = nullptr);

    // A new state of the same playback, with the holder's envelope as it stands now.
    void present(const ListeningListening &state, const QList<double> &envelope);

    [[nodiscard]] ListeningSoundHalo *halo() const { return _halo; }
    [[nodiscard]] ListeningRoundButton *playPauseButton() const { return _playPause; }
    [[nodiscard]] QProgressBar *progressBar() const { return _progress; }
    [[nodiscard]] QLabel *segmentLabel() const { return _segment; }

    // Play when held or idle, pause otherwise (also while the audio loads).
    [[nodiscard]] static bool showsPlayIcon(const ListeningListening &state);
    [[nodiscard]] static bool isActive(const ListeningListening &state);

private:
    bool _dark;
    ListeningSoundHalo *_halo = nullptr;
    QLabel *_segment = nullptr;
    QProgressBar *_progress = nullptr;
    ListeningRoundButton *_playPause = nullptr;
};
