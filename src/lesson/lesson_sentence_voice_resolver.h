#pragma once

#include <QHash>
#include <QString>

struct Scenario;
struct Sentence;

// The backend voice of every speaker of one lesson, so a character always sounds the same and
// the characters of a dialogue sound different. Depends only on the scenario, so every place
// that prepares or speaks a sentence arrives at the same voice (and the same speech cache key).
class LessonSentenceVoiceResolver final {
public:
    static inline const QString kDefaultFallbackVoice = QStringLiteral("Kore");

    [[nodiscard]] static LessonSentenceVoiceResolver fromScenario(
        const Scenario &scenario, const QString &fallbackVoice = kDefaultFallbackVoice);

    // The speaker's voice, or the fallback for a sentence without a known speaker.
    [[nodiscard]] QString voiceFor(const Sentence &sentence) const;

    [[nodiscard]] const QString &fallbackVoice() const { return _fallbackVoice; }
    [[nodiscard]] const QHash<QString, QString> &speakerVoices() const { return _speakerVoices; }

private:
    LessonSentenceVoiceResolver(QString fallbackVoice, QHash<QString, QString> speakerVoices)
        : _fallbackVoice(std::move(fallbackVoice)), _speakerVoices(std::move(speakerVoices)) {}

    QString _fallbackVoice;
    // Speaker name exactly as written in the sentences.
    QHash<QString, QString> _speakerVoices;
};
