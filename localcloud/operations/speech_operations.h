#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "localcloud/media/speech_synthesizer.h"

namespace localcloud {

class LocalCloud;

// The backend's speech: texts spoken by espeak-ng in the voice a name picks, kept in a
// shared cache (the folder "speech" of the data folder, one WAV per request key) that
// every user's cache-only queries read and the signed media route serves as
// "speech/<key>". Faults for GenerateSpeech, PrefetchTtsCacheOnly and PrewarmWordTts
// (delays, errors, an unknown `mode` argument) come from the usual injection hook; a
// spent quota (hook "quotaSpent") refuses generation.
class SpeechLibrary final {
public:
    static constexpr QStringView kMediaPrefix = u"speech/";
    static constexpr QStringView kWav = u"audio/wav";
    static constexpr qsizetype kMaxTextLength = 2000;
    static constexpr qsizetype kMaxWords = 200;
    static constexpr double kGenerationCostUsd = 0.0002;
    static constexpr int kVocabWordsPerMinute = 120;

    struct Request {
        QString text;
        QString languageCode;
        QString voiceName;  // empty: the language's default
        QString mode;       // "default" or "vocab"
    };

    explicit SpeechLibrary(LocalCloud &cloud);

    // The espeak-ng language and voice variant of a request: an unsupported language speaks
    // English, an unknown voice speaks like "Kore".
    [[nodiscard]] static QString espeakLanguage(const QString &languageCode);
    [[nodiscard]] static QString variantOf(const QString &voiceName);

    // "speech/" + the hex SHA-256 of the normalised text, language, voice and mode.
    [[nodiscard]] static QString mediaKey(const Request &request);
    // The stored audio of a media key; nothing for a key of no stored audio.
    [[nodiscard]] static std::optional<QByteArray> storedAudio(const QString &dataDir,
                                                               const QString &mediaKey);

    [[nodiscard]] std::optional<QByteArray> cached(const Request &request) const;
    // The cached audio, else new audio stored in the cache. Throws OperationFailure when
    // espeak-ng cannot speak the text.
    [[nodiscard]] QByteArray generate(const Request &request);

private:
    LocalCloud &_cloud;
    SpeechSynthesizer _synthesizer;
};

// GenerateSpeech, PrefetchTtsCacheOnly and PrewarmWordTts.
void registerSpeechOperations(LocalCloud &cloud);

}  // namespace localcloud
