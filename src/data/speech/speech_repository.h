#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

// What the backend's voices are asked to say.
struct VoiceRequest {
    QString text;
    QString languageCode;
    QString voiceName;
    // The voice style as the backend names it; nothing for the default style.
    std::optional<QString> mode;
};

// The backend's answer to one generation request. The caller logs `errors` before it raises
// `unreadable`, as the answer's own errors explain most unreadable answers.
struct GeneratedSpeech {
    // The backend's schema knows no voice style: the request is to be sent again without one.
    bool modeRefused = false;
    // The answer's errors as one text, empty when there are none.
    QString errors;
    // The generated speech: "audio" (base64) and perhaps "mimeType".
    QJsonObject speech;
    std::exception_ptr unreadable;
};

// One text of a batch as the shared speech cache answers it.
struct CachedSpeechEntry {
    QString text;
    bool cached = false;
    // The base64 audio when it is a text.
    QJsonValue audio;
    QString mimeType;
};

// The shared speech cache's answer to one batch.
struct CachedSpeechBatch {
    QString errors;
    // Why the answer holds nothing to keep ("null response", ...); empty when it does.
    QString nothingKept;
    QList<CachedSpeechEntry> entries;
    QJsonObject stats;
    std::exception_ptr unreadable;
};

// The backend's speech: generation, its shared cache and the warming of that cache.
class ISpeechRepository {
public:
    virtual ~ISpeechRepository() = default;
    // Raises every transport failure.
    virtual QCoro::Task<GeneratedSpeech> generateSpeech(VoiceRequest request) = 0;
    // Asks the shared cache alone, which generates nothing. Raises every transport failure.
    virtual QCoro::Task<CachedSpeechBatch> cachedSpeech(QList<VoiceRequest> requests) = 0;
    // Has the backend generate the words' speech ahead of use; the answer's errors as one
    // text, empty when there are none. Raises every transport failure.
    virtual QCoro::Task<QString> prewarmWords(QStringList words, QString targetLanguage,
                                              QString voiceName) = 0;
};
