/*
 * Walks a scenario's sentences in order and gives each speaker a voice at the first sentence that
 * names them; voiceFor later looks it up by the exact name. Order of first appearance and that
 * sentence's gender decide the result, so reordering sentences can change voices.
 */
#include "lesson/lesson_sentence_voice_resolver.h"

#include <array>

#include "domain/scenario.h"

using namespace Qt::StringLiterals;

namespace {

const QString kNarratorVoice = u"Leda"_s;
const std::array kMaleVoices{u"Puck"_s, u"Charon"_s, u"Fenrir"_s, u"Orus"_s};
const std::array kOtherVoices{u"Kore"_s, u"Zephyr"_s, u"Aoede"_s};

}  // namespace

LessonSentenceVoiceResolver LessonSentenceVoiceResolver::fromScenario(
    const Scenario &scenario, const QString &fallbackVoice) {
    QHash<QString, QString> voices;
    size_t male = 0;
    size_t other = 0;
    for (const Sentence &sentence : scenario.sentences) {
        if (!sentence.speaker || voices.contains(*sentence.speaker)) continue;
        const QString &speaker = *sentence.speaker;
        // Tested before gender, so a narrator marked male still gets the narrator's voice and uses
        // no place in the lists below.
        if (speaker.toLower() == u"narrator") {
            voices.insert(speaker, kNarratorVoice);
        } else if (sentence.gender && sentence.gender->toLower() == u"male") {
            // Each list has its own counter and wraps round: the fifth male speaker gets 4 % 4 =
            // 0, Puck again.
            voices.insert(speaker, kMaleVoices[male++ % kMaleVoices.size()]);
        } else {
            voices.insert(speaker, kOtherVoices[other++ % kOtherVoices.size()]);
        }
    }
    return LessonSentenceVoiceResolver(fallbackVoice, std::move(voices));
}

QString LessonSentenceVoiceResolver::voiceFor(const Sentence &sentence) const {
    if (sentence.speaker) {
        const auto found = _speakerVoices.constFind(*sentence.speaker);
        if (found != _speakerVoices.cend()) return *found;
    }
    return _fallbackVoice;
}
