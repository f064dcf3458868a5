#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <chrono>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/documents_directory.h"
#include "core/lifetime.h"
#include "core/one_shot_notice.h"
#include "core/sleeper.h"
#include "data/speech/speech_repository.h"
#include "speech/audio_player.h"
#include "speech/tts_cache_key.h"
#include "speech/tts_service.h"

// Speech from the backend's voices. Every text is looked up in memory, then in the cache
// files of the documents directory, then in the backend's shared speech cache (a cheap
// cache-only query), and only then generated; concurrent requests for one text share one
// lookup. Audio files are played from the documents directory.
class BackendTtsService final : public ITtsService {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPrefetchTimeout{30'000};
    static constexpr int kPrefetchAttempts = 3;
    static constexpr QStringView kAudioFilePrefix = u"tts_wav_v7_";
    static constexpr QStringView kSidecarFilePrefix = u"meta_tts_wav_v7_";

    BackendTtsService(ISpeechRepository &speech, const DocumentsDirectory &documents,
                      std::unique_ptr<IAudioPlayer> player,
                      Sleeper &sleeper = TimerSleeper::instance(),
                      const Clock &clock = SystemClock::instance(),
                      std::chrono::milliseconds prefetchTimeout = kPrefetchTimeout);
    ~BackendTtsService() override;

    QCoro::Task<> speak(QString text, QString languageCode,
                        std::optional<QString> voiceId = std::nullopt,
                        TtsMode mode = TtsMode::defaultMode) override;
    QCoro::Task<> preload(QString text, QString languageCode, std::optional<QString> voiceId,
                          bool generateIfMissing = false) override;
    [[nodiscard]] QCoro::Task<bool> isCached(QString text, QString languageCode,
                                             std::optional<QString> voiceId = std::nullopt,
                                             TtsMode mode = TtsMode::defaultMode) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> prefetchFromCacheOnly(QStringList texts, QString languageCode,
                                        std::optional<QString> voiceId = std::nullopt,
                                        TtsMode mode = TtsMode::defaultMode) override;
    QCoro::Task<> prewarmWordsBatch(QStringList words, QString targetLanguageCode) override;

private:
    struct AudioCacheResult {
        QString filePath;
    };
    using Lookup = std::optional<AudioCacheResult>;
    // What one speech request is about; a copy travels with each step of a lookup.
    struct Subject {
        QString text;
        QString languageCode;
        QString voice;
        TtsMode mode = TtsMode::defaultMode;
        TtsCacheKey::Key key;
    };
    struct InFlight;

    [[nodiscard]] static Subject subjectOf(QString text, QString languageCode, QString voice,
                                           TtsMode mode);

    QCoro::Task<Lookup> ensureGenerated(Subject subject, bool generateIfMissing);
    QCoro::Task<Lookup> awaitInFlightOrFallback(std::shared_ptr<InFlight> flight, Subject subject,
                                                bool generateIfMissing);
    QCoro::Task<Lookup> runEnsureGeneration(Subject subject, bool generateIfMissing);
    QCoro::Task<AudioCacheResult> generateAndStore(Subject subject);
    QCoro::Task<QJsonObject> generateSpeech(Subject subject);
    // Keeps what one answer of the shared cache held; throws for a malformed answer.
    void storePrefetchAnswer(const CachedSpeechBatch &batch, const QString &languageCode,
                             const QString &voice, TtsMode mode);

    // A disk hit; audio without its sidecar gets the sidecar written again.
    [[nodiscard]] Lookup getFromStorage(const QString &fileStem, const QString &languageCode,
                                        const QString &voice) const;
    bool writeSidecar(const QString &path, const QString &languageCode, const QString &voice,
                      const QString &format, QString *error) const;
    [[nodiscard]] std::optional<QString> saveToStorage(const QString &fileStem,
                                                       const QByteArray &bytes,
                                                       const QString &mimeType,
                                                       const QString &languageCode,
                                                       const QString &voice) const;
    [[nodiscard]] Lookup memoryEntry(const QString &key) const;

    ISpeechRepository &_speech;
    const DocumentsDirectory &_documents;
    std::unique_ptr<IAudioPlayer> _player;
    Sleeper &_sleeper;
    const Clock &_clock;
    std::chrono::milliseconds _prefetchTimeout;
    QHash<QString, AudioCacheResult> _memoryCache;
    QHash<QString, std::shared_ptr<InFlight>> _inFlight;
    // Fired when the playback of the speak call that owns the player ends: played out,
    // stopped, or taken over by a later speak.
    std::shared_ptr<OneShotNotice> _activePlayback;
    Lifetime _lifetime;
};
