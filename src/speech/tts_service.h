#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The speaking style: sentences (`defaultMode`) or single words (`vocab`).
enum class TtsMode { defaultMode, vocab };

// The playback state published on `stateChanged`.
enum class TtsState { playing, stopped, paused };

// Speech output of a text in a language, with the backend's voices. A missing voice id
// means the language's default voice.
class ITtsService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ITtsService() override = default;

    // Completes when the playback ends, is stopped or is pre-empted by a later speak;
    // raises when the audio cannot be obtained or played.
    virtual QCoro::Task<> speak(QString text, QString languageCode,
                                std::optional<QString> voiceId = std::nullopt,
                                TtsMode mode = TtsMode::defaultMode) = 0;
    // Completes when the audio is in memory or none was found; never raises.
    virtual QCoro::Task<> preload(QString text, QString languageCode,
                                  std::optional<QString> voiceId,
                                  bool generateIfMissing = false) = 0;
    [[nodiscard]] virtual QCoro::Task<bool> isCached(QString text, QString languageCode,
                                                     std::optional<QString> voiceId = std::nullopt,
                                                     TtsMode mode = TtsMode::defaultMode) = 0;
    virtual QCoro::Task<> stop() = 0;
    // Stores what the backend already has cached for the texts; never generates or raises.
    virtual QCoro::Task<> prefetchFromCacheOnly(QStringList texts, QString languageCode,
                                                std::optional<QString> voiceId = std::nullopt,
                                                TtsMode mode = TtsMode::defaultMode) = 0;
    // Asks the backend to prepare the words' audio in its own cache; never raises.
    virtual QCoro::Task<> prewarmWordsBatch(QStringList words, QString targetLanguageCode) = 0;

Q_SIGNALS:
    // No initial value: only changes after a listener connected.
    void stateChanged(TtsState state);
};
