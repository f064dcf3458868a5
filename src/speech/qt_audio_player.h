#pragma once

#include <QPointer>
#include <chrono>
#include <memory>

#include "core/lifetime.h"
#include "speech/audio_player.h"

class QAudioOutput;
class QMediaPlayer;

// IAudioPlayer over QMediaPlayer and QAudioOutput. The media player is made on the first
// play, and only when the machine has an audio output: without one, play raises instead of
// handing the media back end a stream it cannot open.
class QtAudioPlayer final : public IAudioPlayer {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kStartTimeout{10'000};

    explicit QtAudioPlayer(QObject *parent = nullptr);
    ~QtAudioPlayer() override;

    QCoro::Task<> play(QUrl source) override;
    QCoro::Task<> stop() override;
    void release() override;
    void pause() override;
    void resume() override;
    [[nodiscard]] std::optional<std::chrono::milliseconds> duration() const override;

private:
    void ensurePlayer();

    std::unique_ptr<QAudioOutput> _output;
    std::unique_ptr<QMediaPlayer> _player;
    bool _released = false;
    Lifetime _lifetime;
};
