#pragma once

#include <QUrl>
#include <memory>

#include "speech/audio_player.h"
#include "speech/sound_player.h"

// ISoundPlayer over one audio player; the assets are the program's resources under the
// prefix "res/sounds/".
class AudioPlayerSoundPlayer final : public ISoundPlayer {
public:
    static constexpr QStringView kAssetPrefix = u"res/sounds/";

    explicit AudioPlayerSoundPlayer(std::unique_ptr<IAudioPlayer> player);

    // "qrc:/res/sounds/<name>".
    [[nodiscard]] static QUrl assetUrl(const QString &assetName);

    QCoro::Task<> play(QString assetName) override;
    QCoro::Task<> dispose() override;

private:
    std::unique_ptr<IAudioPlayer> _player;
};
