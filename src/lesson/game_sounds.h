#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "core/lifetime.h"
#include "speech/audio_player.h"

// The sound effects of one exercise game on a player of its own: a new sound stops the one that
// plays first, and a sound that cannot play is only logged, so the game goes on silently.
class GameSounds final {
public:
    using MakePlayer = std::function<std::unique_ptr<IAudioPlayer>()>;

    static constexpr QStringView kSuccess = u"chime-success.mp3";
    static constexpr QStringView kFailure = u"chime-failure.mp3";
    static constexpr QStringView kFinished = u"wan_a_star.mp3";

    // Without a player the game is silent.
    explicit GameSounds(std::unique_ptr<IAudioPlayer> player);
    ~GameSounds();
    GameSounds(const GameSounds &) = delete;
    GameSounds &operator=(const GameSounds &) = delete;

    // Nothing waits for these.
    void playSuccess() { play(kSuccess.toString()); }
    void playFailure() { play(kFailure.toString()); }
    void playOutcome(bool right) { play(right ? kSuccess.toString() : kFailure.toString()); }
    void playFinished() { play(kFinished.toString()); }

    [[nodiscard]] IAudioPlayer *player() const { return _player.get(); }

private:
    void play(QString assetName);
    QCoro::Task<> playAsync(QString assetName);

    std::unique_ptr<IAudioPlayer> _player;
    Lifetime _lifetime;
};
