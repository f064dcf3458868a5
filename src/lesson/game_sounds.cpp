/*
 * Runs each sound as an unawaited coroutine over the owned player, with a lifetime watch that ends
 * it once the object is released.
 */
#include "lesson/game_sounds.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "speech/audio_player_sound_player.h"

using namespace Qt::StringLiterals;

GameSounds::GameSounds(std::unique_ptr<IAudioPlayer> player) : _player(std::move(player)) {}

GameSounds::~GameSounds() {
    // Released before the player, so a playAsync() that resumes because of the player's release
    // ends at its check and does not start a sound.
    _lifetime.release();
    if (_player) _player->release();
}

void GameSounds::play(QString assetName) {
    if (!_player) return;
    playAsync(std::move(assetName));
}

QCoro::Task<> GameSounds::playAsync(QString assetName) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        IAudioPlayer *player = _player.get();
        co_await player->stop();
        alive.check();
        const QUrl source = AudioPlayerSoundPlayer::assetUrl(assetName);
        co_await player->play(source);
    } catch (const ReleasedError &) {
    } catch (...) {
        diag::print(u"Exercises",
                    u"Error playing sound: "_s + describeException(std::current_exception()));
    }
}
