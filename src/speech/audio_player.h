#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <optional>

// What a player of audio files and application assets reports.
enum class AudioPlayerState { playing, paused, stopped, completed, disposed };

// One platform audio player: the program uses QtAudioPlayer, tests a fake that records
// what it was asked to play.
class IAudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IAudioPlayer() override = default;

    // Starts `source` (a local file or a "qrc:" asset) from its beginning, replacing
    // whatever plays. Completes once playback has started; raises when it cannot start.
    virtual QCoro::Task<> play(QUrl source) = 0;
    // Completes once the player has stopped; does nothing when nothing plays.
    virtual QCoro::Task<> stop() = 0;
    // Releases the platform player; nothing may be played afterwards.
    virtual void release() = 0;
    // Holds and continues the current playback; nothing happens when nothing plays. Players
    // of short sounds never pause.
    virtual void pause() {}
    virtual void resume() {}
    // The length of the current source, once the player knows it.
    [[nodiscard]] virtual std::optional<std::chrono::milliseconds> duration() const {
        return std::nullopt;
    }

Q_SIGNALS:
    void stateChanged(AudioPlayerState state);
    // The source played to its end.
    void playbackCompleted();
    // How far the current source has played, in milliseconds.
    void positionChanged(qint64 positionMs);
};
