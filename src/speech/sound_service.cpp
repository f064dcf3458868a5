/*
 * Plays short named sounds through one player and turns playback failures into log lines, so
 * callers need no error handling. The named methods differ only in asset and log text and meet in
 * one shared coroutine that waits for the player.
 */
#include "speech/sound_service.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "speech/audio_player_sound_player.h"
#include "speech/qt_audio_player.h"

using namespace Qt::StringLiterals;

SoundService::SoundService()
    : SoundService(std::make_unique<AudioPlayerSoundPlayer>(std::make_unique<QtAudioPlayer>())) {}

SoundService::SoundService(std::unique_ptr<ISoundPlayer> player) : _player(std::move(player)) {}

QCoro::Task<> SoundService::playXp() { return playAsset(kXp.toString(), u"Error playing XP: "_s); }

QCoro::Task<> SoundService::playStarWin() {
    return playAsset(kStarWin.toString(), u"Error playing star win: "_s);
}

QCoro::Task<> SoundService::playPing() {
    return playAsset(kPing.toString(), u"Error playing ping: "_s);
}

QCoro::Task<> SoundService::playFailure() {
    return playAsset(kFailure.toString(), u"Error playing failure: "_s);
}

QCoro::Task<> SoundService::playSuccess() {
    return playAsset(kSuccess.toString(), u"Error playing success: "_s);
}

void SoundService::playOutcome(bool success) {
    // The returned task is dropped, yet the coroutine runs on: QCoro starts it at the call, and
    // playAsset catches what the player throws.
    if (success)
        playSuccess();
    else
        playFailure();
}

// Both strings are taken by value, because the failure text is read after the wait, when the
// caller's own copy may be gone.
QCoro::Task<> SoundService::playAsset(QString assetName, QString failureLine) {
    try {
        co_await _player->play(std::move(assetName));
    } catch (...) {
        diag::print(u"SoundService", failureLine + describeException(std::current_exception()));
    }
}

QCoro::Task<> SoundService::dispose() {
    try {
        co_await _player->dispose();
    } catch (...) {
        diag::print(u"SoundService",
                    u"Error releasing the player: " + describeException(std::current_exception()));
    }
}
