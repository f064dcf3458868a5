/*
 * Plays an audio source through Qt Multimedia and turns the media player's signals into the states
 * and positions of the player interface. A play call checks the source and the output device,
 * builds the media player if there is none yet, then starts it and waits for a first signal that
 * it runs, has ended or has failed. Pausing, resuming and stopping act on that same media player
 * and do nothing before it exists. Release is final: it drops the media player, and later play
 * calls raise.
 */
#include "speech/qt_audio_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>

#include "core/exceptions.h"
#include "core/one_shot_notice.h"

namespace {

bool sourceExists(const QUrl &source) {
    if (source.isLocalFile()) return QFileInfo(source.toLocalFile()).isFile();
    // Resource URLs become Qt's colon paths for the check: qrc:/sounds/a.mp3 has the path
    // /sounds/a.mp3 and is looked up as :/sounds/a.mp3.
    if (source.scheme() == u"qrc") return QFile::exists(u':' + source.path());
    // Other schemes are checked for form only; a source that cannot be opened shows up later as a
    // playback error.
    return source.isValid();
}

// How a start attempt settled: playing (or already over) or failed with a message.
struct StartOutcome {
    OneShotNotice settled;
    QString error;
};

}  // namespace

QtAudioPlayer::QtAudioPlayer(QObject *parent) : IAudioPlayer(parent) {}

QtAudioPlayer::~QtAudioPlayer() = default;

void QtAudioPlayer::ensurePlayer() {
    if (_player) return;
    _output = std::make_unique<QAudioOutput>();
    _player = std::make_unique<QMediaPlayer>();
    _player->setAudioOutput(_output.get());
    connect(_player.get(), &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                switch (state) {
                    case QMediaPlayer::PlayingState:
                        Q_EMIT stateChanged(AudioPlayerState::playing);
                        break;
                    case QMediaPlayer::PausedState:
                        Q_EMIT stateChanged(AudioPlayerState::paused);
                        break;
                    case QMediaPlayer::StoppedState:
                        Q_EMIT stateChanged(AudioPlayerState::stopped);
                        break;
                }
            });
    connect(_player.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status != QMediaPlayer::EndOfMedia) return;
                Q_EMIT stateChanged(AudioPlayerState::completed);
                Q_EMIT playbackCompleted();
            });
    connect(_player.get(), &QMediaPlayer::positionChanged, this,
            [this](qint64 position) { Q_EMIT positionChanged(position); });
}

QCoro::Task<> QtAudioPlayer::play(QUrl source) {
    if (_released) throw StateError(QStringLiteral("The audio player was released"));
    if (!sourceExists(source)) throw Exception(u"Audio source not found: " + source.toString());
    if (QMediaDevices::audioOutputs().isEmpty())
        throw Exception(QStringLiteral("No audio output device"));
    ensurePlayer();

    const Lifetime::Watch alive = _lifetime.watch();
    auto outcome = std::make_shared<StartOutcome>();
    QMediaPlayer *player = _player.get();
    // The lambdas die with their context, the outcome's own notice.
    StartOutcome *state = outcome.get();
    // Connected before the start calls below, since a signal they send at once would otherwise be
    // lost.
    const auto started = connect(player, &QMediaPlayer::playbackStateChanged, &outcome->settled,
                                 [state](QMediaPlayer::PlaybackState playback) {
                                     if (playback == QMediaPlayer::PlayingState)
                                         state->settled.fire();
                                 });
    const auto ended =
        connect(player, &QMediaPlayer::mediaStatusChanged, &outcome->settled,
                [state](QMediaPlayer::MediaStatus status) {
                    // The first message is kept: if the player reports both invalid media and an
                    // error, the caller sees whichever came first.
                    if (status == QMediaPlayer::InvalidMedia && state->error.isEmpty())
                        state->error = QStringLiteral("Invalid media");
                    if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                        state->settled.fire();
                });
    const auto failed = connect(
        player, &QMediaPlayer::errorOccurred, &outcome->settled,
        [state](QMediaPlayer::Error, const QString &message) {
            if (state->error.isEmpty())
                state->error = message.isEmpty() ? QStringLiteral("Playback failed") : message;
            state->settled.fire();
        });
    player->stop();
    player->setSource(source);
    player->play();
    // A notice that fired during the start calls must not be waited for, or the wait would last
    // the full ten seconds.
    if (!outcome->settled.hasFired()) {
        OneShotNotice *settled = &outcome->settled;
        co_await qCoro(settled, &OneShotNotice::fired, kStartTimeout);
    }
    // This object may have been destroyed during the wait, so the watch is asked before anything
    // else runs.
    alive.check();
    disconnect(started);
    disconnect(ended);
    disconnect(failed);
    if (!outcome->error.isEmpty()) throw Exception(outcome->error);
    // With no error and no notice, the wait ran out.
    if (!outcome->settled.hasFired()) throw Exception(QStringLiteral("Playback did not start"));
}

QCoro::Task<> QtAudioPlayer::stop() {
    if (_player) _player->stop();
    co_return;
}

void QtAudioPlayer::release() {
    if (_released) return;
    _released = true;
    if (_player) {
        _player->stop();
        // The media player holds a plain pointer to the output, so it goes first.
        _player.reset();
        _output.reset();
    }
    Q_EMIT stateChanged(AudioPlayerState::disposed);
}

void QtAudioPlayer::pause() {
    if (_player) _player->pause();
}

void QtAudioPlayer::resume() {
    if (_player && _player->playbackState() == QMediaPlayer::PausedState) _player->play();
}

std::optional<std::chrono::milliseconds> QtAudioPlayer::duration() const {
    // Qt gives zero while the length is not known, which is passed on as no value.
    if (!_player || _player->duration() <= 0) return std::nullopt;
    return std::chrono::milliseconds(_player->duration());
}

#include "moc_qt_audio_player.cpp"
