/*
 * Drives a listening session as a chain of states: loading leads to ready, start() to listening,
 * the end of the audio to questions, submitAnswers() to feedback, and nextSection() to the next
 * part or to the finish. These steps do nothing when the current state is not the one they expect.
 * Playback, preloading and envelope work are coroutines sharing the player and the audio cache,
 * and they check _lifetime after waiting because the object may be gone by then. Section scores
 * gather in _sectionResults, which finishSession() reads to decide what is recorded, marked and
 * celebrated.
 */
#include "listening/listening_cubit.h"

#include <QJsonObject>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "data/listening/listening_cache_service.h"
#include "data/listening/listening_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "domain/listening_constants.h"
#include "listening/audio_playback_helper.h"
#include "listening/session_rules.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"
#include "speech/audio_player.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kListeningCubitComponent = u"ListeningCubit";

void log(const QString &message) { diag::print(u"[ListeningCubit] " + message); }

QString optionalText(const std::optional<QString> &value) { return value ? *value : u"null"_s; }

QString optionalNumber(const std::optional<int> &value) {
    return value ? QString::number(*value) : u"null"_s;
}

// Takes its arguments by value and uses no cubit member, so it can carry on after the cubit is
// gone. A failure ends in the log and does not disturb the finish of the session.
QCoro::Task<> recordQuietly(ILearningProgressService *progress, QString activity,
                            QJsonObject metadata) {
    try {
        co_await progress->recordActivity(std::move(activity), std::move(metadata));
    } catch (...) {
        log(u"Error recording activity: "_s + describeException(std::current_exception()));
    }
}

QCoro::Task<> saveCompletion(IRoadmapRepository *repository, QString roadmapId, int stepIndex,
                             std::optional<int> satelliteIndex) {
    try {
        const QString status = u"completed"_s;
        // Tests for presence, not for a nonzero value: step 2 with satellite 0 updates satellite
        // 0, while step 2 with no satellite updates the step itself.
        if (satelliteIndex) {
            SatelliteProgressOptions options;
            co_await repository->updateSatelliteProgress(roadmapId, stepIndex, *satelliteIndex,
                                                         status, std::move(options));
        } else {
            NodeProgressOptions options;
            co_await repository->updateNodeProgress(roadmapId, stepIndex, status,
                                                    std::move(options));
        }
    } catch (...) {
        log(u"Failed to mark roadmap listening activity completed: "_s +
            describeException(std::current_exception()));
    }
}

}  // namespace

// One playback's end: the completion and the stop of the player each end it, whichever
// comes first, exactly once.
struct ListeningCubit::Playback {
    // Read again after play() returns, so a clip that ended during its own start is not shown as
    // playing.
    bool completed = false;
    // Held here rather than beside _completion and _position so that the shared end handler can
    // disconnect it, whichever of the two signals arrived first.
    QMetaObject::Connection stop;
};

ListeningCubit::ListeningCubit(Services services, SessionArgs args,
                               std::unique_ptr<IAudioPlayer> player, QObject *parent)
    : QObject(parent),
      _services(services),
      _args(std::move(args)),
      _player(std::move(player)),
      _state(ListeningState{ListeningInitial{}}) {
    log(u"Constructor called with sessionId="_s + optionalText(_args.sessionId) + u", roadmapId=" +
        optionalText(_args.roadmapId) + u", stepIndex=" + optionalNumber(_args.stepIndex));
    if (!_args.sessionId) {
        log(u"sessionId is null, NOT calling loadSessionById"_s);
        return;
    }
    log(u"sessionId not null, calling loadSessionById"_s);
    // A QCoro task runs at once up to its first real wait, so the loading state is already set
    // before a caller can connect to stateChanged. A view has to read state() first and then
    // follow the signal.
    SessionRules::unattended(kListeningCubitComponent, loadSessionById(*_args.sessionId));
}

ListeningCubit::~ListeningCubit() {
    // Released before anything else, so that a coroutine still waiting finds out at its next check
    // and does not go on to use members that are gone.
    _lifetime.release();
    cancelSubscriptions();
}

void ListeningCubit::emitState(ListeningState next) {
    // The signal goes out only when the cell reports an update, and it carries the stored value.
    // Pointers obtained from state().as() must not be used after this call, since the state they
    // point into has been replaced.
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

QCoro::Task<> ListeningCubit::loadSessionById(QString sessionId) {
    const Lifetime::Watch alive = _lifetime.watch();
    // Remembered before the request, so retryGeneration() can repeat a load that failed or found
    // nothing.
    _sessionId = sessionId;
    emitState({ListeningLoading{u"Loading session..."_s}});
    try {
        std::optional<ListeningSession> session =
            co_await _services.repository.getSessionById(sessionId);
        // The wait may have outlasted the cubit, so the check comes before any member is used.
        alive.check();
        if (!session) {
            log(u"getSessionById returned: null"_s);
            emitState({ListeningError{u"Session not found"_s}});
            co_return;
        }
        log(u"getSessionById returned: "_s + session->id + u", status=" + session->status +
            u", sections=" + QString::number(session->sections.size()));
        // Taken even when the session turns out to be still generating. An empty list leaves the
        // earlier value, so it cannot lower the number of sections needed for a pass.
        if (!session->sections.isEmpty()) _expectedSections = session->sections.size();
        // Both conditions are needed: sections may be listed while the status still says
        // generating, and a finished status with no sections leaves nothing to play.
        if (!session->sections.isEmpty() &&
            !ListeningConstants::isGeneratingStatus(session->status)) {
            emitState({ListeningReady{std::move(*session), 0}});
        } else {
            emitState({ListeningError{u"Content is not ready yet. Please try again."_s}});
        }
    } catch (const ReleasedError &) {
        // Passed on ahead of the catch-all, whose handler would publish through a cubit that has
        // been released.
        throw;
    } catch (...) {
        emitState({ListeningError{u"Error loading session: "_s +
                                  describeException(std::current_exception())}});
    }
}

QCoro::Task<> ListeningCubit::retryGeneration() {
    if (!_sessionId) co_return;
    const QString id = *_sessionId;
    co_await loadSessionById(id);
}

QCoro::Task<> ListeningCubit::start() {
    const auto *ready = state().as<ListeningReady>();
    if (!ready) co_return;
    // Copied out of the state, because the error states below replace the object that ready points
    // into, while section has to stay valid.
    const ListeningSession session = ready->session;
    const qint64 index = ready->currentSectionIndex;
    // Keeps the at() below within range; an empty session stops here too.
    if (index < 0 || index >= session.sections.size()) co_return;
    const ListeningSection &section = session.sections.at(index);
    if (section.status != u"ready") {
        log(u"Section "_s + QString::number(index) + u" not ready (" + section.status + u").");
        emitState({ListeningError{u"This part is not ready yet. Please try again."_s}});
        co_return;
    }
    if (!section.audioKey) {
        emitState({ListeningError{u"Audio content missing for this section."_s}});
        co_return;
    }
    co_await playBackendAudio(session, index);
}

QCoro::Task<> ListeningCubit::playBackendAudio(ListeningSession session, qint64 sectionIndex) {
    const Lifetime::Watch alive = _lifetime.watch();
    const ListeningSection section = session.sections.at(sectionIndex);
    if (!section.audioKey) {
        emitState({ListeningError{u"Audio content missing."_s}});
        co_return;
    }
    // Emptied first so the view does not draw the previous section's loudness under this one while
    // the new envelope is still being computed.
    _waveformEnvelope.clear();
    try {
        // Sources are tried from cheapest to dearest: a cached file, then cached bytes, then a
        // download. At least one of path and bytes is set once playback begins, and a path wins
        // when both are.
        std::optional<QString> path =
            co_await _services.cache.getAudioFilePath(session.id, sectionIndex);
        alive.check();
        std::optional<QByteArray> bytes;
        if (!path) {
            bytes = co_await _services.cache.getAudioFromCache(session.id, sectionIndex);
            alive.check();
        }
        if (!path && !bytes) {
            // Only a download publishes the loading status. Cached audio goes from the previous
            // state straight to playing.
            emitState(
                {ListeningListening{session, sectionIndex, AudioStatus::loading, 0, false, 0, 1}});
            const QString key = *section.audioKey;
            std::optional<QByteArray> downloaded = co_await _services.repository.fetchAudio(key);
            alive.check();
            if (downloaded) {
                bytes = downloaded;
                co_await _services.cache.cacheAudio(session.id, sectionIndex, *downloaded);
                alive.check();
                // Asked again after storing, because the cache may now have a file to play
                // directly. If it still has none, the downloaded bytes are played instead.
                path = co_await _services.cache.getAudioFilePath(session.id, sectionIndex);
                alive.check();
            }
        }
        if (!path && !bytes) {
            log(u"Failed to download audio"_s);
            emitState({ListeningError{u"Failed to load audio for this section."_s}});
            co_return;
        }

        // The stop is awaited before the new connections are made, so a stopped state reported by
        // the old clip cannot end the new playback.
        co_await _player->stop();
        alive.check();
        cancelSubscriptions();
        // Shared by the two signal handlers and this coroutine, so each sees whether the playback
        // has ended even after this function has returned.
        auto playback = std::make_shared<Playback>();
        // Carries its own copy of the session and index, so the move to the questions does not
        // depend on what the state holds when the audio ends. A clip that reports both completion
        // and stop runs the body once: the second call returns at the flag, and the answers are
        // not reset.
        const auto end = [this, playback, played = session,
                          index = sectionIndex](const QString &how) {
            if (playback->completed) return;
            playback->completed = true;
            log(how);
            QObject::disconnect(playback->stop);
            transitionToQuestions(played, index);
        };
        _completion = connect(_player.get(), &IAudioPlayer::playbackCompleted, this, [end] {
            guardSlot(kListeningCubitComponent, [&] { end(u"✓ Playback complete"_s); });
        });
        // Covers a player that stops without reporting completion. Other player states are
        // ignored, as they do not mean the clip is over.
        playback->stop = connect(_player.get(), &IAudioPlayer::stateChanged, this,
                                 [end](AudioPlayerState playerState) {
                                     if (playerState != AudioPlayerState::stopped) return;
                                     guardSlot(kListeningCubitComponent,
                                               [&] { end(u"✓ Playback stopped (fallback)"_s); });
                                 });
        _position =
            connect(_player.get(), &IAudioPlayer::positionChanged, this, [this](qint64 positionMs) {
                guardSlot(kListeningCubitComponent, [&] { onPosition(positionMs); });
            });

        std::optional<QByteArray> envelopeBytes;
        if (path) {
            log(u"Playing directly from cache: "_s + *path);
            const QUrl source = QUrl::fromLocalFile(*path);
            co_await _player->play(source);
        } else {
            log(u"Playing audio from memory cache"_s);
            // Passed on to the envelope so the cache is not read again. When a file is played this
            // stays empty, and loadEnvelope() fetches the bytes itself.
            envelopeBytes = bytes;
            const QByteArray audio = *bytes;
            co_await AudioPlaybackHelper::playAudio(_player.get(), audio);
        }
        alive.check();
        // Not awaited, so neither the envelope nor the preload below holds up the playing state.
        SessionRules::unattended(kListeningCubitComponent,
                                 loadEnvelope(session.id, sectionIndex, envelopeBytes));
        // A clip that already ended while it started has moved on to its questions.
        if (!playback->completed)
            emitState(
                {ListeningListening{session, sectionIndex, AudioStatus::playing, 0, false, 0, 1}});
        // The last section has no successor: with 3 sections, index 1 preloads section 2 and index
        // 2 preloads nothing.
        if (sectionIndex + 1 < session.sections.size())
            SessionRules::unattended(kListeningCubitComponent,
                                     preloadAudio(session, sectionIndex + 1));
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        const QString error = describeException(std::current_exception());
        log(u"Audio playback error: "_s + error);
        emitState({ListeningError{u"Audio playback failed: "_s + error}});
    }
}

// Also fine before the first playback, since disconnecting an empty connection does nothing. The
// stop connection is not among these; the end handler drops that one.
void ListeningCubit::cancelSubscriptions() {
    QObject::disconnect(_completion);
    QObject::disconnect(_position);
}

void ListeningCubit::onPosition(qint64 positionMs) {
    const std::optional<std::chrono::milliseconds> duration = _player->duration();
    // Some clips have no known length yet, and a length of zero would make the division below
    // meaningless.
    if (!duration || duration->count() < 1) return;
    const double progress =
        static_cast<double>(positionMs) / static_cast<double>(duration->count());
    const auto *listening = state().as<ListeningListening>();
    if (!listening || listening->audioStatus != AudioStatus::playing || listening->isPaused) return;
    // Limits how often the view is told. In a 60 second clip 0.005 is 300 ms, so after an update
    // at 30000 ms (0.5) a position of 30200 ms publishes nothing and 30400 ms does.
    if (std::abs(progress - listening->audioProgress) <= kProgressStep) return;
    ListeningListening next = *listening;
    next.audioProgress = progress;
    emitState({std::move(next)});
}

// Fetches a later section's audio into the cache so that its playback can skip the download. It
// publishes no state, and a failed fetch is only logged, because playBackendAudio() downloads
// whatever is still absent.
QCoro::Task<> ListeningCubit::preloadAudio(ListeningSession session, qint64 sectionIndex) {
    const Lifetime::Watch alive = _lifetime.watch();
    const ListeningSection section = session.sections.at(sectionIndex);
    if (!section.audioKey) co_return;
    const std::optional<QByteArray> cached =
        co_await _services.cache.getAudioFromCache(session.id, sectionIndex);
    alive.check();
    if (cached) co_return;
    try {
        log(u"Preloading audio for section "_s + QString::number(sectionIndex) + u"...");
        const QString key = *section.audioKey;
        const std::optional<QByteArray> bytes = co_await _services.repository.fetchAudio(key);
        alive.check();
        if (!bytes) co_return;
        co_await _services.cache.cacheAudio(session.id, sectionIndex, *bytes);
        // No lifetime check is needed after the store, as only the parameters are used from here
        // on.
        log(u"Preload complete for section "_s + QString::number(sectionIndex));
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        log(u"Preload failed: "_s + describeException(std::current_exception()));
    }
}

QCoro::Task<> ListeningCubit::loadEnvelope(QString sessionId, qint64 sectionIndex,
                                           std::optional<QByteArray> bytes) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        std::optional<QByteArray> audio = bytes;
        if (!audio) {
            audio = co_await _services.cache.getAudioFromCache(sessionId, sectionIndex);
            alive.check();
        }
        if (!audio) co_return;
        QList<double> envelope = computeWavEnvelope(*audio);
        // An empty result, which is what data other than 16-bit WAV gives, leaves the envelope as
        // it is.
        if (!envelope.isEmpty()) _waveformEnvelope = std::move(envelope);
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        log(u"Envelope computation skipped: "_s + describeException(std::current_exception()));
    }
}

QList<double> ListeningCubit::computeWavEnvelope(const QByteArray &bytes) {
    const qsizetype length = bytes.size();
    // 44 bytes is the size of the usual WAV header, so anything shorter has no samples to measure.
    if (length < 44) return {};
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    qint64 bitsPerSample = 16;
    std::optional<qint64> dataStart;
    qint64 dataSize = 0;
    // The chunks begin after "RIFF", a 4-byte size and "WAVE", 12 bytes in all.
    qint64 offset = 12;
    // Each chunk is a 4-byte name, a 4-byte little-endian size and its content. The loop needs the
    // full 8 bytes before reading, so a cut-off header ends the walk.
    while (offset + 8 <= length) {
        const QByteArray id = bytes.mid(offset, 4);
        const qint64 size = qFromLittleEndian<quint32>(data + offset + 4);
        if (id == "fmt ") {
            // Bits per sample sits 14 bytes into the content, which is offset + 22 with the chunk
            // header. Its two bytes end at offset + 24, hence the length test.
            if (size >= 16 && offset + 24 <= length)
                bitsPerSample = qFromLittleEndian<quint16>(data + offset + 22);
        } else if (id == "data") {
            dataStart = offset + 8;
            dataSize = size;
            break;
        }
        // Chunks are padded to an even length: one of 5 bytes moves the offset by 8 + 5 + 1 = 14.
        offset += 8 + size + (size % 2);
    }
    if (!dataStart || bitsPerSample != 16) return {};
    // The stated size may run past the bytes present, so the end is cut to what can be read.
    const qint64 end = std::min<qint64>(*dataStart + dataSize, length);
    const qint64 samples = (end - *dataStart) / 2;
    if (samples < 1) return {};
    // Rounds up so that the buckets cover every sample: 1000 samples give (1000 + 239) / 240 = 5
    // per bucket, filling 200 buckets and leaving the last 40 at 0.
    const qint64 bucket =
        std::clamp<qint64>((samples + kEnvelopeBuckets - 1) / kEnvelopeBuckets, 1, samples);
    QList<double> envelope(kEnvelopeBuckets, 0.0);
    for (qint64 k = 0; k < kEnvelopeBuckets; ++k) {
        const qint64 first = k * bucket;
        if (first >= samples) break;
        const qint64 last = std::min(first + bucket, samples);
        double sum = 0;
        for (qint64 s = first; s < last; ++s) {
            const double sample = qFromLittleEndian<qint16>(data + *dataStart + 2 * s) / 32768.0;
            sum += sample * sample;
        }
        // Root mean square of the samples, divided by the actual count because the last filled
        // bucket may be short.
        envelope[k] = std::sqrt(sum / static_cast<double>(last - first));
    }
    // The tiny starting value keeps silence from dividing by zero; silent audio stays at 0
    // throughout. Otherwise a bucket at 0.25 with a loudest of 0.5 becomes 0.5.
    double loudest = 0.000001;
    for (const double value : envelope) loudest = std::max(loudest, value);
    for (double &value : envelope) value = std::clamp(value / loudest, 0.0, 1.0);
    return envelope;
}

void ListeningCubit::togglePlayPause() {
    const auto *listening = state().as<ListeningListening>();
    if (!listening) return;
    // Worked on as a copy, since the state is read-only and has to be replaced whole. Paused and
    // audioStatus change together, and onPosition() ignores positions while either says the audio
    // is not playing.
    ListeningListening next = *listening;
    if (!listening->isPaused) {
        _player->pause();
        next.audioStatus = AudioStatus::idle;
        next.isPaused = true;
    } else {
        _player->resume();
        next.audioStatus = AudioStatus::playing;
        next.isPaused = false;
    }
    emitState({std::move(next)});
}

QCoro::Task<> ListeningCubit::replaySection() {
    const Lifetime::Watch alive = _lifetime.watch();
    std::optional<ListeningSession> session;
    qint64 index = 0;
    // Replay is offered both while listening and from the questions. The session is copied out
    // because stopping the player may change the state during the wait.
    if (const auto *listening = state().as<ListeningListening>()) {
        session = listening->session;
        index = listening->currentSectionIndex;
    } else if (const auto *questions = state().as<ListeningQuestions>()) {
        session = questions->session;
        index = questions->currentSectionIndex;
    }
    if (!session) co_return;
    co_await _player->stop();
    alive.check();
    const ListeningSession replayed = *session;
    co_await playBackendAudio(replayed, index);
}

void ListeningCubit::transitionToQuestions(const ListeningSession &session, qint64 sectionIndex) {
    const qsizetype count = session.sections.at(sectionIndex).questions.size();
    // One empty answer per question. selectAnswer() checks its index against this list, so the
    // lengths have to match.
    emitState({ListeningQuestions{session, sectionIndex,
                                  QList<std::optional<qint64>>(count, std::nullopt)}});
}

void ListeningCubit::selectAnswer(qint64 questionIndex, qint64 optionIndex) {
    const auto *questions = state().as<ListeningQuestions>();
    if (!questions || questionIndex < 0 || questionIndex >= questions->answers.size()) return;
    ListeningQuestions next = *questions;
    // A later choice for the same question replaces the earlier one.
    next.answers[questionIndex] = optionIndex;
    emitState({std::move(next)});
}

void ListeningCubit::submitAnswers() {
    const auto *questions = state().as<ListeningQuestions>();
    if (!questions) return;
    const qint64 index = questions->currentSectionIndex;
    const QList<ListeningQuestion> &asked = questions->session.sections.at(index).questions;
    QList<QuestionAnswer> answers;
    qint64 correct = 0;
    for (qsizetype k = 0; k < asked.size(); ++k) {
        // An unanswered question counts as wrong but still counts in the total: 3 right, 1 wrong
        // and 1 blank score 3 of 5.
        const std::optional<qint64> chosen =
            k < questions->answers.size() ? questions->answers.at(k) : std::nullopt;
        const bool isCorrect = chosen && *chosen == asked.at(k).correctIndex;
        if (isCorrect) ++correct;
        answers.append({k, chosen, isCorrect});
    }
    const qint64 total = asked.size();
    // Keeps one result per section, the latest. A retry that goes from 2 of 5 to 4 of 5 leaves
    // only 4 of 5, and a worse retry replaces a better score in the same way.
    _sectionResults.removeIf(
        [index](const SectionResult &result) { return result.section == index; });
    _sectionResults.append({index, correct, total});
    const bool isLast = index == questions->session.sections.size() - 1;
    emitState({ListeningFeedback{questions->session, index, std::move(answers),
                                 SessionRules::wholePercent(correct, total), isLast}});
}

void ListeningCubit::nextSection() {
    const auto *feedback = state().as<ListeningFeedback>();
    if (!feedback) return;
    const qint64 next = feedback->currentSectionIndex + 1;
    if (next < feedback->session.sections.size()) {
        // Published before start(), which does nothing unless the state is ready. The audio then
        // begins without another press.
        emitState({ListeningReady{feedback->session, next}});
        SessionRules::unattended(kListeningCubitComponent, start());
        return;
    }
    // Copied because finishSession() takes a reference and replaces the feedback state that holds
    // the original.
    const ListeningSession session = feedback->session;
    finishSession(session);
}

void ListeningCubit::retrySection() {
    const auto *feedback = state().as<ListeningFeedback>();
    if (!feedback) return;
    // Goes back to ready without playing; start() has to be called to hear the section again.
    emitState({ListeningReady{feedback->session, feedback->currentSectionIndex}});
}

void ListeningCubit::goBack() { emitState({ListeningInitial{}}); }

qint64 ListeningCubit::expectedSectionCount(const ListeningSession &session) const {
    // The larger count wins: if 3 sections were loaded and the session given here holds 2, all 3
    // must still be passed.
    return std::max<qint64>(_expectedSections, session.sections.size());
}

bool ListeningCubit::hasPassedEveryExpectedSection(const ListeningSession &session) const {
    const qint64 expected = expectedSectionCount(session);
    // Without this the loop would have nothing to test and an empty session would count as passed.
    if (expected == 0) return false;
    for (qint64 index = 0; index < expected; ++index) {
        const auto found =
            std::find_if(_sectionResults.cbegin(), _sectionResults.cend(),
                         [index](const SectionResult &result) { return result.section == index; });
        // Each section must pass by itself, so a strong one cannot hide a weak one: 9 of 10 and 0
        // of 1 make 9 of 11 overall, yet the second is judged at 0 percent. A section with no
        // result or no questions fails too.
        if (found == _sectionResults.cend() || found->total < 1 ||
            SessionRules::wholePercent(found->score, found->total) < kPassPercent)
            return false;
    }
    return true;
}

void ListeningCubit::finishSession(const ListeningSession &session) {
    qint64 scores = 0;
    qint64 totals = 0;
    for (const SectionResult &result : _sectionResults) {
        scores += result.score;
        totals += result.total;
    }
    // Weighted by questions, not by section: 1 of 2 and 8 of 8 give 9 of 10, or 90 percent.
    const qint64 overall = SessionRules::wholePercent(scores, totals);
    const bool fullyAvailable = session.isComplete || session.status == u"READY";
    const bool passed =
        overall >= kPassPercent && fullyAvailable && hasPassedEveryExpectedSection(session);
    if (passed) {
        const QJsonObject metadata{{u"score"_s, overall},
                                   {u"topic"_s, session.topic},
                                   {u"difficulty"_s, session.cefrLevel}};
        SessionRules::unattended(
            kListeningCubitComponent,
            recordQuietly(&_services.learningProgress, u"listening_complete"_s, metadata));
        if (_args.roadmapId && _args.stepIndex) {
            // The in-memory roadmap is marked first and guarded separately, so an error there does
            // not keep the completion from being saved or celebrated. The save goes ahead without
            // a roadmap cubit too.
            try {
                if (_services.roadmapCubit) {
                    if (_args.satelliteIndex)
                        _services.roadmapCubit->markSatelliteCompletedOptimistically(
                            *_args.stepIndex, *_args.satelliteIndex);
                    else
                        _services.roadmapCubit->markMainStepCompletedOptimistically(
                            *_args.stepIndex);
                }
            } catch (...) {
                log(u"Failed to mark roadmap listening activity completed: "_s +
                    describeException(std::current_exception()));
            }
            SessionRules::unattended(kListeningCubitComponent,
                                     saveCompletion(&_services.roadmapRepository, *_args.roadmapId,
                                                    *_args.stepIndex, _args.satelliteIndex));
        }
        if (_args.satelliteIndex)
            _services.celebrations.celebrateSatellite(u"listening"_s);
        else
            _services.celebrations.celebrateMain();
    } else if (overall >= kPartialPercent) {
        const QJsonObject metadata{{u"score"_s, overall},
                                   {u"topic"_s, session.topic},
                                   {u"difficulty"_s, session.cefrLevel},
                                   {u"feature"_s, u"listening"_s}};
        SessionRules::unattended(
            kListeningCubitComponent,
            recordQuietly(&_services.learningProgress, u"partial_session"_s, metadata));
    }
    emitState({ListeningInitial{}});
}

QCoro::Task<> ListeningCubit::close() {
    // A second call returns at once, so the player is stopped and released by one caller only.
    if (_closing) co_return;
    _closing = true;
    const Lifetime::Watch alive = _lifetime.watch();
    cancelSubscriptions();
    // Closed before the stop is awaited, because the stopped state may still reach the end
    // handler, which would otherwise publish questions on a page that is closing.
    _state.close();
    try {
        co_await _player->stop();
    } catch (...) {
        log(u"Error stopping player: "_s + describeException(std::current_exception()));
    }
    // A failed stop is only logged and the release still follows, but not when the cubit was
    // destroyed during the wait, as _player would be gone with it.
    alive.check();
    _player->release();
}

#include "moc_listening_cubit.cpp"
