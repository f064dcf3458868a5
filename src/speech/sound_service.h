#pragma once

#include <QString>
#include <memory>

#include "speech/sound_player.h"

// The five short interface sounds of the learning screens. One player: a new sound replaces
// the one that plays. A sound that cannot play is only logged, so a machine without an
// audio device runs everything.
class SoundService final {
public:
    static constexpr QStringView kXp = u"xp.mp3";
    static constexpr QStringView kStarWin = u"cling.mp3";
    static constexpr QStringView kPing = u"ping.mp3";
    static constexpr QStringView kFailure = u"chime-failure.mp3";
    static constexpr QStringView kSuccess = u"chime-success.mp3";

    // Plays through the platform's audio output.
    SoundService();
    explicit SoundService(std::unique_ptr<ISoundPlayer> player);

    // Each completes once its sound has started (or failed to); none raises.
    QCoro::Task<> playXp();
    QCoro::Task<> playStarWin();
    QCoro::Task<> playPing();
    QCoro::Task<> playFailure();
    QCoro::Task<> playSuccess();
    // Starts the success or the failure sound; nothing waits for it.
    void playOutcome(bool success);
    // Releases the player; no sound may be played afterwards.
    QCoro::Task<> dispose();

private:
    QCoro::Task<> playAsset(QString assetName, QString failureLine);

    std::unique_ptr<ISoundPlayer> _player;
};
