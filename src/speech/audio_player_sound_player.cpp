/*
 * Plays named sounds by turning each name into a resource address and handing it to the one audio
 * player it owns.
 */
#include "speech/audio_player_sound_player.h"

AudioPlayerSoundPlayer::AudioPlayerSoundPlayer(std::unique_ptr<IAudioPlayer> player)
    : _player(std::move(player)) {}

QUrl AudioPlayerSoundPlayer::assetUrl(const QString &assetName) {
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    // The leading slash makes the path absolute, so "a.wav" becomes "/res/sounds/a.wav".
    url.setPath(u'/' + kAssetPrefix + assetName);
    return url;
}

QCoro::Task<> AudioPlayerSoundPlayer::play(QString assetName) {
    const QUrl source = assetUrl(assetName);
    co_await _player->play(source);
}

QCoro::Task<> AudioPlayerSoundPlayer::dispose() {
    _player->release();
    co_return;
}

#include "moc_audio_player.cpp"
#include "moc_tts_service.cpp"
