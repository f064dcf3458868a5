#pragma once

#include <QList>
#include <QTimer>
#include <QUrl>
#include <optional>

#include "core/exceptions.h"
#include "speech/audio_player.h"

// An audio player that plays nothing: it records what it was asked to play and reports the
// states a real one would. A test ends the current playback with finish().
class FakeAudioPlayer final : public IAudioPlayer {
public:
    QCoro::Task<> play(QUrl source) override {
        if (_failure) throw Exception(*_failure);
        _played.append(source);
        _playing = true;
        Q_EMIT stateChanged(AudioPlayerState::playing);
        if (_finishesAtOnce) {
            const qsizetype playback = _played.size();
            QTimer::singleShot(0, this, [this, playback] {
                if (_played.size() == playback) finish();
            });
        }
        co_return;
    }
    QCoro::Task<> stop() override {
        ++_stops;
        if (_playing) {
            _playing = false;
            Q_EMIT stateChanged(AudioPlayerState::stopped);
        }
        co_return;
    }
    void release() override {
        _released = true;
        Q_EMIT stateChanged(AudioPlayerState::disposed);
    }

    // The source played to its end.
    void finish() {
        if (!_playing) return;
        _playing = false;
        Q_EMIT stateChanged(AudioPlayerState::completed);
        Q_EMIT playbackCompleted();
    }
    // Every later playback ends on the next turn of the event loop, like a very short clip.
    void finishEachPlaybackAtOnce() { _finishesAtOnce = true; }
    // Every later play raises with this message.
    void failWith(QString message) { _failure = std::move(message); }

    [[nodiscard]] const QList<QUrl> &played() const { return _played; }
    [[nodiscard]] bool isPlaying() const { return _playing; }
    [[nodiscard]] int stops() const { return _stops; }
    [[nodiscard]] bool isReleased() const { return _released; }

private:
    QList<QUrl> _played;
    std::optional<QString> _failure;
    bool _playing = false;
    bool _released = false;
    bool _finishesAtOnce = false;
    int _stops = 0;
};
