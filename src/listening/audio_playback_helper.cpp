/*
 * Turns audio bytes into a local file the player can open: the leading bytes choose the extension,
 * the file is committed whole, and only then does its URL reach the player.
 */
#include "listening/audio_playback_helper.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QUrl>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "speech/audio_player.h"

using namespace Qt::StringLiterals;

QString AudioPlaybackHelper::extensionFor(const QByteArray &bytes) {
    if (bytes.size() < 4) return u".mp3"_s;
    return bytes.startsWith("RIFF") ? u".wav"_s : u".mp3"_s;
}

QCoro::Task<> AudioPlaybackHelper::playAudio(IAudioPlayer *player, QByteArray bytes) {
    const QString path = QDir::tempPath() + u"/listening_" +
                         QString::number(QDateTime::currentMSecsSinceEpoch()) + extensionFor(bytes);
    QSaveFile file(path);
    // QSaveFile puts the file at path only on commit, so a failed open, a short write or a failed
    // commit raises before any playback.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(u"Cannot write " + path + u": " + file.errorString());
    diag::print(u"[AudioPlaybackHelper] Playing from temp file: " + path);
    const QUrl source = QUrl::fromLocalFile(path);
    co_await player->play(source);
}
