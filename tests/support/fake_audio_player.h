#pragma once

#include <QList>
#include <QTimer>
#include <QUrl>
#include <chrono>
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

    void pause() override {
        ++_pauses;
        if (_playing) Q_EMIT stateChanged(AudioPlayerState::paused);
    }
    void resume() override {
        ++_resumes;
        if (_playing) Q_EMIT stateChanged(AudioPlayerState::playing);
    }
    [[nodiscard]] std::optional<std::chrono::milliseconds> duration() const override {
        return _duration;
    }

    // The length the player reports from now on (none: unknown).
    void setDuration(std::optional<std::chrono::milliseconds> length) { _duration = length; }
    // The playback reached `position`.
    void reach(std::chrono::milliseconds position) {
        Q_EMIT positionChanged(static_cast<qint64>(position.count()));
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
    [[nodiscard]] int pauses() const { return _pauses; }
    [[nodiscard]] int resumes() const { return _resumes; }

private:
    QList<QUrl> _played;
    std::optional<QString> _failure;
    bool _playing = false;
    bool _released = false;
    bool _finishesAtOnce = false;
    int _stops = 0;
    int _pauses = 0;
    int _resumes = 0;
    std::optional<std::chrono::milliseconds> _duration;
};
