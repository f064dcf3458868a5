#include <algorithm>
#include <chrono>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/lesson_sentence_voice_resolver.h"
#include "speech/tts_service.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kFirstWarmUpWait = 2s;
constexpr std::chrono::milliseconds kLongestWarmUpWait = 8s;
// The sentence being practised and the two after it.
constexpr int kWarmAheadSentences = 3;

// The same sentence spoken by the same voice in the same lesson is one request.
QString speechKey(const Scenario &scenario, const QString &voice, const QString &text) {
    return scenario.id + u'|' + scenario.targetLanguage + u'|' + voice + u'|' + text;
}

}  // namespace

void LessonFlowCubit::warmLessonWords(const Active &state) {
    if (state.vocabulary.isEmpty()) return;
    QStringList words;
    for (const VocabularyWord &word : state.vocabulary) words.append(word.word);
    ITtsService &tts = _services.tts;
    tts.prefetchFromCacheOnly(words, state.scenario.targetLanguage);
    tts.prewarmWordsBatch(words, state.scenario.targetLanguage);
}

void LessonFlowCubit::prefetchPracticeSentenceTts(bool fallbackOnly, QString fallbackVoice) {
    if (shown()) prefetchSentences(fallbackOnly, std::move(fallbackVoice));
}

void LessonFlowCubit::warmPracticeTtsAhead(std::optional<int> fromIndex) {
    const Active *active = shown();
    if (active) warmAhead(fromIndex.value_or(active->currentSentenceIndex));
}

QCoro::Task<> LessonFlowCubit::prefetchSentences(bool fallbackOnly, QString fallbackVoice) {
    Guard self(this);
    const Active *active = shown();
    if (!active) co_return;
    const Scenario scenario = active->scenario;
    ITtsService *tts = &_services.tts;
    const LessonSentenceVoiceResolver voices =
        LessonSentenceVoiceResolver::fromScenario(scenario, fallbackVoice);
    for (const Sentence &sentence : scenario.sentences) {
        if (fallbackOnly && sentence.speaker) continue;
        const QString text = sentence.target.text.trimmed();
        if (text.isEmpty()) continue;
        const QString voice = voices.voiceFor(sentence);
        const QString key = speechKey(scenario, voice, text);
        if (_prefetchedSentenceKeys.contains(key)) continue;
        _prefetchedSentenceKeys.insert(key);
        try {
            const std::optional<QString> voiceId(voice);
            co_await tts->preload(text, scenario.targetLanguage, voiceId, false);
        } catch (...) {
            VAMU_DEBUG(u"[LessonFlow] Sentence prefetch failed: "_s +
                       describeException(std::current_exception()));
        }
        if (!self) co_return;
    }
}

QCoro::Task<> LessonFlowCubit::warmAhead(int fromIndex) {
    Guard self(this);
    const Active *active = shown();
    if (!active || active->scenario.sentences.isEmpty()) co_return;
    const Scenario scenario = active->scenario;
    ITtsService *tts = &_services.tts;
    Sleeper *sleeper = &_services.sleeper;
    const LessonSentenceVoiceResolver voices = LessonSentenceVoiceResolver::fromScenario(scenario);
    const int count = int(scenario.sentences.size());
    const int first = std::max(fromIndex, 0);
    const int last = std::clamp(first + kWarmAheadSentences - 1, 0, count - 1);
    std::chrono::milliseconds wait = kFirstWarmUpWait;
    for (int i = first; i <= last; ++i) {
        const Sentence &sentence = scenario.sentences[i];
        const QString text = sentence.target.text.trimmed();
        if (text.isEmpty()) continue;
        const QString voice = voices.voiceFor(sentence);
        const QString key = speechKey(scenario, voice, text);
        if (_warmedSentenceKeys.contains(key)) continue;
        _warmedSentenceKeys.insert(key);
        const std::optional<QString> voiceId(voice);
        bool cached = false;
        try {
            cached = co_await tts->isCached(text, scenario.targetLanguage, voiceId);
        } catch (...) {
        }
        if (!self) co_return;
        if (cached) continue;
        try {
            co_await tts->preload(text, scenario.targetLanguage, voiceId, true);
        } catch (...) {
            VAMU_DEBUG(u"[LessonFlow] Sentence warm-up failed: "_s +
                       describeException(std::current_exception()));
        }
        if (!self) co_return;
        if (i < last) {
            co_await sleeper->sleep(wait);
            if (!self) co_return;
            wait = std::min(wait * 2, kLongestWarmUpWait);
        }
    }
}
