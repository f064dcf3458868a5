#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

class IAudioPlayer;

// Plays audio held in memory: the player only plays files, so the bytes go to a file in the
// temporary folder first ("listening_<milliseconds since the epoch>.wav" for RIFF data,
// ".mp3" for anything else). The file is left behind.
class AudioPlaybackHelper final {
public:
    // The extension the bytes are written with.
    [[nodiscard]] static QString extensionFor(const QByteArray &bytes);
    // Raises when the file cannot be written or the player cannot start.
    static QCoro::Task<> playAudio(IAudioPlayer *player, QByteArray bytes);
};
