/*
 * Speaks text by finding or generating an audio file and playing it. A request goes through
 * ensureGenerated, which tries the memory map, joins a lookup already running for the same key, or
 * else works through local storage, the server's speech cache and fresh generation, in that order.
 * Both network paths save a file first and then enter its path in the memory map, which is how a
 * prefetch hands over its finds. A speak waits on the notice in _activePlayback, which the
 * player's reports, stop or a newer speak fire. Methods check that the service still exists before
 * using members after an await.
 */
#include "speech/backend_tts_service.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QScopeGuard>
#include <QtGlobal>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/one_shot_notice.h"
#include "core/ordered_json.h"
#include "core/safe_path.h"
#include "core/task_deadline.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kComponent = u"BackendTTS";

constexpr QStringView kWav = u"audio/wav";
constexpr QStringView kMpeg = u"audio/mpeg";

void log(const QString &message) { diag::print(kComponent, message); }

// Works only inside a catch block, because elsewhere there is no current exception to describe.
QString describeCurrent() { return describeException(std::current_exception()); }

// Reported errors are logged but do not fail the call, since an answer may carry usable speech
// beside them. Only an answer that could not be read raises, with the exception stored when it was
// parsed.
QJsonObject speechOf(const GeneratedSpeech &answer) {
    if (!answer.errors.isEmpty()) log(u"GraphQL errors: " + answer.errors);
    if (answer.unreadable) std::rethrow_exception(answer.unreadable);
    return answer.speech;
}

// One invalid character rejects the whole text instead of being skipped. An empty text is valid
// and gives an empty array, so callers test for zero bytes separately.
std::optional<QByteArray> decodeBase64(const QString &text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

// For log lines only: a figure that is absent or not a number prints as "null", so it cannot be
// mistaken for a real zero.
QString statText(const QJsonObject &stats, QStringView key) {
    const QJsonValue value = stats.value(key);
    if (value.isDouble()) return QString::number(value.toInteger());
    return u"null"_s;
}

// The storage look-up treats the two failures differently: after missing it tries the next
// extension, while unreadable ends the search.
enum class Probe { missing, unreadable, readable };

// Whether the file at path reads to its end, keeping none of it. The probe of a cache hit only
// needs to know the audio reads through; the player reads it again anyway, so copying seconds of
// audio into memory to drop them would cost far more than the player's own first read. Linux
// hands the pages straight to /dev/null; elsewhere they pass through one small buffer.
Probe probeFile(const QString &path) {
#ifdef Q_OS_LINUX
    // Opened on the first call and kept for the life of the process. If this fails, the loop below
    // is skipped and the buffered read does the work.
    static const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int source = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // ENOTDIR means that a part of the path is not a folder, so the file cannot exist either. Any
    // other error, such as a refused permission, concerns a file that may well be there.
    if (source < 0) return errno == ENOENT || errno == ENOTDIR ? Probe::missing : Probe::unreadable;
    const auto closed = qScopeGuard([source] { ::close(source); });
    bool moved = false;
    while (sink >= 0) {
        // The null offset makes the kernel advance the file's own position, so each call goes on
        // where the last one ended. The size is just an upper limit per call; zero bytes sent
        // means the end was reached.
        const ssize_t sent = ::sendfile(sink, source, nullptr, 1 << 30);
        if (sent == 0) return Probe::readable;
        if (sent > 0) {
            // Once pages have moved, a later error is a real read failure and must not lead to the
            // fallback, which relies on starting at the beginning.
            moved = true;
        } else if (errno != EINTR) {
            // A file system that cannot hand its pages over reads the plain way below, from
            // where this left off: the start. A directory fails there too.
            if (moved || (errno != EINVAL && errno != ENOSYS)) return Probe::unreadable;
            break;
        }
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t read = ::read(source, buffer, sizeof buffer);
        if (read == 0) return Probe::readable;
        // A positive count or an interrupted call goes round again; the bytes are overwritten by
        // the next read because only reaching the end matters.
        if (read < 0 && errno != EINTR) return Probe::unreadable;
    }
#else
    QFile file(path);
    // A failed open does not tell why here, so a separate existence check separates an absent file
    // from one that cannot be opened.
    if (!file.open(QIODevice::ReadOnly))
        return QFileInfo::exists(path) ? Probe::unreadable : Probe::missing;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = file.read(buffer, sizeof buffer);
        if (read == 0) return Probe::readable;
        if (read < 0) return Probe::unreadable;
    }
#endif
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failure at any step
// leaves an earlier file at this path as it was. The error text is set only when false is
// returned.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

// Shared by the call that does the work and those that join it. The worker fills in either the
// result or the error before it fires the notice, so a woken joiner reads final values. Shared
// ownership keeps it valid after it leaves the map, and even after the service is gone.
struct BackendTtsService::InFlight {
    Lookup result;
    std::exception_ptr error;
    OneShotNotice finished;
};

BackendTtsService::BackendTtsService(ISpeechRepository &speech, const DocumentsDirectory &documents,
                                     std::unique_ptr<IAudioPlayer> player, Sleeper &sleeper,
                                     const Clock &clock, std::chrono::milliseconds prefetchTimeout)
    : _speech(speech),
      _documents(documents),
      _player(std::move(player)),
      _sleeper(sleeper),
      _clock(clock),
      _prefetchTimeout(prefetchTimeout) {
    // The player's reports go to the playback of the speak call that owns it, if any.
    connect(_player.get(), &IAudioPlayer::playbackCompleted, this, [this] {
        if (_activePlayback) _activePlayback->fire();
    });
    connect(_player.get(), &IAudioPlayer::stateChanged, this, [this](AudioPlayerState state) {
        switch (state) {
            case AudioPlayerState::playing:
                Q_EMIT stateChanged(TtsState::playing);
                break;
            case AudioPlayerState::paused:
                Q_EMIT stateChanged(TtsState::paused);
                break;
            case AudioPlayerState::stopped:
                // A stopped player does not report playbackCompleted through this path, so the
                // waiting speak is woken here.
                if (_activePlayback) _activePlayback->fire();
                Q_EMIT stateChanged(TtsState::stopped);
                break;
            case AudioPlayerState::completed:
                // Listeners see a natural end as stopped too. The notice is left alone because
                // playbackCompleted is the signal that fires it for a source played to its end.
                Q_EMIT stateChanged(TtsState::stopped);
                break;
            case AudioPlayerState::disposed:
                break;
        }
    });
}

BackendTtsService::~BackendTtsService() {
    // A speak still waiting for its playback returns instead of waiting forever.
    if (_activePlayback) _activePlayback->fire();
}

BackendTtsService::Subject BackendTtsService::subjectOf(QString text, QString languageCode,
                                                        QString voice, TtsMode mode) {
    // The key must be made before the strings are moved into the subject, as the moves may leave
    // them empty.
    TtsCacheKey::Key key = TtsCacheKey::make(text, languageCode, voice, mode);
    return Subject{std::move(text), std::move(languageCode), std::move(voice), mode,
                   std::move(key)};
}

// Returns a copy, so the caller may keep it across an await while the map changes.
BackendTtsService::Lookup BackendTtsService::memoryEntry(const QString &key) const {
    const auto hit = _memoryCache.constFind(key);
    if (hit == _memoryCache.cend()) return std::nullopt;
    return *hit;
}

// Completes when the sound has ended or was stopped or replaced, not when it starts. Failures are
// logged and passed on to the caller, unlike in preload.
QCoro::Task<> BackendTtsService::speak(QString text, QString languageCode,
                                       std::optional<QString> voiceId, TtsMode mode) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        // Chosen while languageCode still holds its value; the next statement moves it away.
        QString voice = voiceId.value_or(TtsCacheKey::defaultVoice(languageCode));
        Subject subject =
            subjectOf(std::move(text), std::move(languageCode), std::move(voice), mode);
        const Lookup entry = co_await ensureGenerated(std::move(subject), true);
        alive.check();
        if (!entry) co_return;

        // The older speak is released and its notice taken out before the player stops. A stopped
        // report raised by that stop then finds no active notice, and cannot end the playback
        // about to begin.
        if (_activePlayback) std::exchange(_activePlayback, nullptr)->fire();
        co_await _player->stop();
        alive.check();

        auto completion = std::make_shared<OneShotNotice>();
        // Installed before play starts, so that even a very short sound that ends while play is
        // still being awaited has a notice to fire.
        _activePlayback = completion;
        const QUrl source = QUrl::fromLocalFile(entry->filePath);
        co_await _player->play(source);
        alive.check();
        // The signal is not repeated for late listeners: if the sound ended before play returned,
        // waiting for it now would never finish.
        if (!completion->hasFired()) {
            OneShotNotice *ended = completion.get();
            co_await qCoro(ended, &OneShotNotice::fired);
        }
        alive.check();
        // A newer speak may have put its own notice here while this one waited; clearing that
        // would leave the newer call without its wake-up.
        if (_activePlayback == completion) _activePlayback.reset();
    } catch (const ReleasedError &) {
        // The service was released during an await, which is an expected end and not a failed
        // speak, so it goes up unlogged.
        throw;
    } catch (...) {
        log(u"Speak failed: " + describeCurrent());
        throw;
    }
}

QCoro::Task<> BackendTtsService::stop() {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _player->stop();
    alive.check();
    // Also covers a player that had nothing to stop and so sent no report; without this a waiting
    // speak could stay suspended.
    if (_activePlayback) std::exchange(_activePlayback, nullptr)->fire();
    Q_EMIT stateChanged(TtsState::stopped);
}

// Best effort: failures end in the log and the caller sees a normal completion. With
// generateIfMissing false, storage and the server's cache are still tried, but no new speech is
// generated. No member is touched after the await, so no watch is needed.
QCoro::Task<> BackendTtsService::preload(QString text, QString languageCode,
                                         std::optional<QString> voiceId, bool generateIfMissing) {
    try {
        QString voice = voiceId.value_or(TtsCacheKey::defaultVoice(languageCode));
        Subject subject = subjectOf(std::move(text), std::move(languageCode), std::move(voice),
                                    TtsMode::defaultMode);
        co_await ensureGenerated(std::move(subject), generateIfMissing);
    } catch (...) {
        log(u"Preload failed: " + describeCurrent());
    }
}

// Asks memory and local storage only, without the network. A storage hit reads the file through
// and may restore its sidecar, but is not entered in the memory map.
QCoro::Task<bool> BackendTtsService::isCached(QString text, QString languageCode,
                                              std::optional<QString> voiceId, TtsMode mode) {
    const QString voice = voiceId.value_or(TtsCacheKey::defaultVoice(languageCode));
    const TtsCacheKey::Key key = TtsCacheKey::make(text, languageCode, voice, mode);
    if (_memoryCache.contains(key.value)) co_return true;
    co_return getFromStorage(key.fileStem, languageCode, voice).has_value();
}

QCoro::Task<BackendTtsService::Lookup> BackendTtsService::ensureGenerated(Subject subject,
                                                                          bool generateIfMissing) {
    // No await lies between these look-ups and the insert below, so on one thread two calls for
    // the same key cannot both become the worker.
    if (Lookup hit = memoryEntry(subject.key.value)) co_return hit;
    if (std::shared_ptr<InFlight> flight = _inFlight.value(subject.key.value)) {
        log(u"awaiting in-flight generation for key=" + subject.key.value);
        Lookup joined = co_await awaitInFlightOrFallback(std::move(flight), std::move(subject),
                                                         generateIfMissing);
        co_return joined;
    }

    const Lifetime::Watch alive = _lifetime.watch();
    // Copied because the subject is moved into the generation below, while the key is still needed
    // to remove the entry.
    const QString key = subject.key.value;
    auto flight = std::make_shared<InFlight>();
    _inFlight.insert(key, flight);
    // An exception is held back instead of leaving at once, since the entry must be removed and
    // the joiners woken on failure as well.
    try {
        flight->result = co_await runEnsureGeneration(std::move(subject), generateIfMissing);
    } catch (...) {
        flight->error = std::current_exception();
    }
    // Removal comes before the notice: a joiner that retries would otherwise find this finished
    // flight again and join it instead of starting afresh. The map belongs to the service and is
    // touched only while that lives; the flight itself outlasts it.
    if (alive.alive() && _inFlight.value(key) == flight) _inFlight.remove(key);
    flight->finished.fire();
    if (flight->error) std::rethrow_exception(flight->error);
    // A copy: QCoro moves from a non-const lvalue that is co_returned, and joiners still
    // read the shared result.
    const Lookup result = flight->result;
    co_return result;
}

// A joiner does not inherit the worker's failure, nor an empty result. For example, a speak that
// joins a preload with generateIfMissing false may wake to nothing, and then starts a generation
// of its own.
QCoro::Task<BackendTtsService::Lookup> BackendTtsService::awaitInFlightOrFallback(
    std::shared_ptr<InFlight> flight, Subject subject, bool generateIfMissing) {
    const Lifetime::Watch alive = _lifetime.watch();
    if (!flight->finished.hasFired()) {
        // The raw pointer stays valid during the wait because the flight parameter in this
        // coroutine's frame holds a share.
        OneShotNotice *finished = &flight->finished;
        co_await qCoro(finished, &OneShotNotice::fired);
    }
    alive.check();
    if (flight->error)
        log(u"in-flight generation failed: " + describeException(flight->error));
    else if (flight->result) {
        const Lookup shared = flight->result;
        co_return shared;
    }
    // Another call, such as a prefetch of several texts, may have stored this key in the meantime.
    if (Lookup hit = memoryEntry(subject.key.value)) co_return hit;
    if (!generateIfMissing) co_return std::nullopt;
    // Goes back through the full look-up, so when several joiners wake after a failure the first
    // becomes the worker and the others can join it.
    Lookup fresh = co_await ensureGenerated(std::move(subject), true);
    co_return fresh;
}

// Runs the sources from cheapest to dearest, and only for the call that owns the flight. An empty
// result means that nothing was found and generation was not allowed; a failed generation raises.
QCoro::Task<BackendTtsService::Lookup> BackendTtsService::runEnsureGeneration(
    Subject subject, bool generateIfMissing) {
    const Lifetime::Watch alive = _lifetime.watch();
    if (Lookup stored = getFromStorage(subject.key.fileStem, subject.languageCode, subject.voice)) {
        log(u"✓ Local storage cache HIT"_s);
        _memoryCache.insert(subject.key.value, *stored);
        co_return stored;
    }

    try {
        const QStringList texts{subject.text};
        // Gives no result of its own: whatever it finds appears in the memory map under the same
        // key, which is read below.
        co_await prefetchFromCacheOnly(texts, subject.languageCode, subject.voice, subject.mode);
    } catch (...) {
        log(u"S3 prefetch errored (will fall through): " + describeCurrent());
    }
    // Needed after the catch above, which also swallows the exception raised when the service was
    // released.
    alive.check();
    if (Lookup hit = memoryEntry(subject.key.value)) {
        log(u"✓ S3 cache HIT"_s);
        co_return hit;
    }
    if (!generateIfMissing) co_return std::nullopt;
    const AudioCacheResult generated = co_await generateAndStore(std::move(subject));
    co_return generated;
}

// Each fault in the answer raises, and the memory map is filled only after the file is saved, so a
// failed attempt leaves no entry behind.
QCoro::Task<BackendTtsService::AudioCacheResult> BackendTtsService::generateAndStore(
    Subject subject) {
    const Lifetime::Watch alive = _lifetime.watch();
    // Keeps the log line short: a text of 45 characters shows its first 30 and three dots, one of
    // 30 shows whole.
    const QString shown = subject.text.size() > 30 ? subject.text.left(30) + u"..." : subject.text;
    log(u"Generating via API for: \"" + shown + u'"');
    const QJsonObject answer = co_await generateSpeech(subject);
    alive.check();

    const QJsonValue audio = answer.value(u"audio");
    if (!audio.isString() || audio.toString().isEmpty())
        throw Exception(u"generateSpeech returned empty audio"_s);
    const auto bytes = decodeBase64(audio.toString());
    if (!bytes) throw FormatException(u"Invalid base64 audio"_s);
    if (bytes->isEmpty()) throw Exception(u"generateSpeech returned zero-byte audio"_s);

    const QJsonValue typeValue = answer.value(u"mimeType");
    QString type = kWav.toString();
    // A missing or null type counts as WAV. Any other value has to match one of the two known
    // types, because saveToStorage names everything but MPEG ".wav".
    if (!typeValue.isNull() && !typeValue.isUndefined()) type = typeValue.toVariant().toString();
    if (type != kWav && type != kMpeg) throw Exception(u"Unsupported audio mimeType: " + type);

    const auto path =
        saveToStorage(subject.key.fileStem, *bytes, type, subject.languageCode, subject.voice);
    // An entry holds a path and not the audio, and the player reads from that path, so without a
    // saved file there is nothing to play.
    if (!path) throw Exception(u"Failed to save audio to storage"_s);
    const AudioCacheResult entry{*path};
    _memoryCache.insert(subject.key.value, entry);
    log(u"✓ Generated and cached audio"_s);
    co_return entry;
}

// Asks with the mode first, and once more without it if the server refuses that argument. The
// second answer is taken as it comes, so there are at most two requests.
QCoro::Task<QJsonObject> BackendTtsService::generateSpeech(Subject subject) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        VoiceRequest request{subject.text, subject.languageCode, subject.voice,
                             TtsCacheKey::wireTag(subject.mode)};
        // Each answer gets its own variable: GCC 12 reads the frame uninitialised when a
        // co_await result is assigned over a live one inside a try block.
        const GeneratedSpeech answer = co_await _speech.generateSpeech(request);
        alive.check();
        if (!answer.modeRefused) co_return speechOf(answer);
        log(u"generateSpeech mode argument unsupported by schema; retrying legacy query"_s);
        request.mode.reset();
        const GeneratedSpeech legacy = co_await _speech.generateSpeech(std::move(request));
        alive.check();
        co_return speechOf(legacy);
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        log(u"API call failed: " + describeCurrent());
        throw;
    }
}

// Fills the memory map from the server's cache without generating speech. It checks memory but not
// local storage, which runEnsureGeneration has already tried before calling. Running out of
// attempts is logged and returns normally, so callers must look in the map to learn what arrived.
QCoro::Task<> BackendTtsService::prefetchFromCacheOnly(QStringList texts, QString languageCode,
                                                       std::optional<QString> voiceId,
                                                       TtsMode mode) {
    if (texts.isEmpty()) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    const QString voice = voiceId.value_or(TtsCacheKey::defaultVoice(languageCode));
    QStringList missing;
    for (const QString &text : std::as_const(texts)) {
        if (!_memoryCache.contains(TtsCacheKey::make(text, languageCode, voice, mode).value))
            missing.append(text);
    }
    if (missing.isEmpty()) {
        log(u"Prefetch: all " + QString::number(texts.size()) + u" words already in memory");
        co_return;
    }
    // With 10 texts of which 3 are in memory, this reports 7 to fetch and 3 already there.
    log(u"Prefetch: fetching " + QString::number(missing.size()) + u" words from S3 cache (" +
        QString::number(texts.size() - missing.size()) + u" already in memory)");

    const std::optional<QString> wireTag = TtsCacheKey::wireTag(mode);
    QList<VoiceRequest> requests;
    for (const QString &text : std::as_const(missing))
        requests.append(VoiceRequest{text, languageCode, voice, wireTag});

    // An attempt fails on a timeout, a failed call or an answer that storePrefetchAnswer cannot
    // read. An answer that merely holds nothing useful counts as done and is not retried.
    for (int attempt = 0; attempt < kPrefetchAttempts; ++attempt) {
        bool timedOut = false;
        QString failure;
        try {
            QCoro::Task<CachedSpeechBatch> call = _speech.cachedSpeech(requests);
            QCoro::Task<CachedSpeechBatch> limited =
                finishWithin(std::move(call), _prefetchTimeout);
            const CachedSpeechBatch batch = co_await limited;
            alive.check();
            storePrefetchAnswer(batch, languageCode, voice, mode);
            co_return;
        } catch (const TimeoutException &error) {
            timedOut = true;
            failure = describeException(error);
        } catch (...) {
            failure = describeCurrent();
        }
        // The catch-all above also catches the release of the service, so this must come before
        // the sleeper and the next request are used.
        alive.check();
        const QString attemptText =
            QString::number(attempt + 1) + u'/' + QString::number(kPrefetchAttempts);
        log((timedOut ? u"Prefetch timeout (attempt "_s : u"Prefetch error (attempt "_s) +
            attemptText + u"): " + failure);
        if (attempt + 1 < kPrefetchAttempts) {
            // The wait doubles: 200 ms after the first attempt, 400 after the second, 800 after a
            // third. The last attempt has no wait, as nothing follows it.
            const std::chrono::milliseconds wait{(1 << attempt) * 200};
            co_await _sleeper.sleep(wait);
            alive.check();
        }
    }
    log(u"Prefetch failed after "_s + QString::number(kPrefetchAttempts) + u" attempts");
}

void BackendTtsService::storePrefetchAnswer(const CachedSpeechBatch &batch,
                                            const QString &languageCode, const QString &voice,
                                            TtsMode mode) {
    if (!batch.errors.isEmpty()) log(u"Prefetch GraphQL errors: " + batch.errors);
    // Raised inside the caller's try block, so an unreadable answer uses up one attempt and is
    // tried again.
    if (batch.unreadable) std::rethrow_exception(batch.unreadable);
    if (!batch.nothingKept.isEmpty()) {
        log(u"Prefetch: " + batch.nothingKept);
        return;
    }

    int loaded = 0;
    for (const CachedSpeechEntry &entry : batch.entries) {
        // Texts the server does not have are normal here and are passed over without a log line.
        if (!entry.cached || !entry.audio.isString()) continue;
        const QString &text = entry.text;
        const auto bytes = decodeBase64(entry.audio.toString());
        if (!bytes || bytes->isEmpty()) {
            log(u"Prefetch: failed to decode audio for \"" + text + u"\": " +
                (bytes ? u"no audio bytes"_s : u"invalid base64"_s));
            continue;
        }
        // Built from the text the answer gives back, with the request's language, voice and mode.
        // A later look-up hits only if all four match those it was asked with.
        const TtsCacheKey::Key key = TtsCacheKey::make(text, languageCode, voice, mode);
        const auto path = saveToStorage(key.fileStem, *bytes, entry.mimeType, languageCode, voice);
        // saveToStorage has already logged the reason. The other entries of the batch are still
        // stored.
        if (!path) continue;
        _memoryCache.insert(key.value, AudioCacheResult{*path});
        ++loaded;
    }
    log(u"Prefetch complete: " + QString::number(loaded) + u" loaded to memory (stats: cached=" +
        statText(batch.stats, u"cached") + u", missed=" + statText(batch.stats, u"missed") + u")");
}

// Sends the words to the server and stores nothing locally. Errors are logged and not raised, and
// no member is used after the await.
QCoro::Task<> BackendTtsService::prewarmWordsBatch(QStringList words, QString targetLanguageCode) {
    QStringList unique;
    for (const QString &word : std::as_const(words)) {
        const QString trimmed = word.trimmed();
        // Trimming comes before the comparison, so " a", "a" and "" become the single word "a";
        // the first occurrence sets the order.
        if (!trimmed.isEmpty() && !unique.contains(trimmed)) unique.append(trimmed);
    }
    if (unique.isEmpty()) co_return;
    try {
        const QString voice = TtsCacheKey::defaultVoice(targetLanguageCode);
        const QString errors = co_await _speech.prewarmWords(unique, targetLanguageCode, voice);
        if (!errors.isEmpty()) log(u"prewarmWordsBatch errors: " + errors);
    } catch (...) {
        log(u"prewarmWordsBatch failed: " + describeCurrent());
    }
}

// Finds the audio by trying ".wav" and then ".mp3" for one stem. Failures are logged and count as
// not found, so the caller goes on to its next source.
BackendTtsService::Lookup BackendTtsService::getFromStorage(const QString &fileStem,
                                                            const QString &languageCode,
                                                            const QString &voice) const {
    try {
        const QString folder = _documents.path();
        if (folder.isEmpty()) throw Exception(u"The documents directory is not available"_s);
        for (const QStringView extension : {u"wav", u"mp3"}) {
            const auto path =
                SafePath::childPath(folder, kAudioFilePrefix + fileStem + u'.' + extension);
            if (!path) throw Exception(u"Unusable cache file name"_s);
            // Opening first spares the usual hit a separate look-up of the file.
            const Probe probe = probeFile(*path);
            if (probe == Probe::missing) continue;
            // A file that is there but does not read through ends the search. The caller can then
            // fetch the audio again, and saving it under the same name replaces this file.
            if (probe == Probe::unreadable) return std::nullopt;
            // Audio stored before its sidecar was written first may have lost the sidecar to
            // a kill between the two commits; the hit writes it again.
            const auto sidecarPath =
                SafePath::childPath(folder, kSidecarFilePrefix + fileStem + u".json");
            if (sidecarPath && !QFileInfo::exists(*sidecarPath)) {
                QString error;
                // The audio is usable without its sidecar, so a failed rewrite does not spoil the
                // hit. The new createdAt is the time of this rewrite, not of the audio.
                if (!writeSidecar(*sidecarPath, languageCode, voice, extension.toString(), &error))
                    log(u"Sidecar rewrite failed: " + error);
            }
            return AudioCacheResult{*path};
        }
    } catch (...) {
        log(u"Storage read failed: " + describeCurrent());
    }
    return std::nullopt;
}

bool BackendTtsService::writeSidecar(const QString &path, const QString &languageCode,
                                     const QString &voice, const QString &format,
                                     QString *error) const {
    const OrderedJson sidecar = OrderedJson::object({
        {u"langCode"_s, languageCode},
        {u"voiceName"_s, voice},
        {u"format"_s, format},
        {u"createdAt"_s, _clock.now().toUtcSecondsText()},
    });
    return writeWhole(path, sidecar.toJsonText(), error);
}

// Returns the audio path only after both files are committed; any failure is logged and gives an
// empty result.
std::optional<QString> BackendTtsService::saveToStorage(const QString &fileStem,
                                                        const QByteArray &bytes,
                                                        const QString &mimeType,
                                                        const QString &languageCode,
                                                        const QString &voice) const {
    try {
        // Everything other than "audio/mpeg", an empty type included, is stored as WAV. The
        // extension is also what getFromStorage searches by.
        const QString format = mimeType == kMpeg ? u"mp3"_s : u"wav"_s;
        const QString folder = _documents.path();
        if (folder.isEmpty()) throw Exception(u"The documents directory is not available"_s);
        // Succeeds as well when the folder exists, so it can run before each save.
        if (!QDir().mkpath(folder)) throw Exception(u"Cannot create the folder " + folder);
        const auto audioPath =
            SafePath::childPath(folder, kAudioFilePrefix + fileStem + u'.' + format);
        const auto sidecarPath =
            SafePath::childPath(folder, kSidecarFilePrefix + fileStem + u".json");
        if (!audioPath || !sidecarPath) throw Exception(u"Unusable cache file name"_s);

        // The sidecar goes first: a kill between the two commits leaves a sidecar that the
        // next save overwrites, never audio that nothing describes.
        QString error;
        if (!writeSidecar(*sidecarPath, languageCode, voice, format, &error))
            throw Exception(error);
        if (!writeWhole(*audioPath, bytes, &error)) throw Exception(error);
        return audioPath;
    } catch (...) {
        log(u"Storage write failed: " + describeCurrent());
    }
    return std::nullopt;
}

#include "moc_backend_tts_service.cpp"
