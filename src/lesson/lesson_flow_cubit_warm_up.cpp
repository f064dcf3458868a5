/*
 * Gets speech for a lesson's words and sentences ready before it is needed. Words go to the speech
 * service as one list; sentences are either preloaded one after another through the whole
 * scenario, or warmed a few at a time from a given index with growing pauses. Both sentence paths
 * build their keys the same way but remember them in separate sets, so a sentence already
 * prefetched is still looked at by the warm-up. The coroutines copy what they need from the shown
 * lesson before their first suspension and check the cubit's lifetime after each one.
 */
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

// What a warm-up asks for a sentence; the same text spoken by the same voice in the same
// lesson is one request (one key).
struct SentenceSpeech {
    QString text;
    QString voice;
    QString key;
};

// Nothing for a sentence without text.
std::optional<SentenceSpeech> speechOf(const Scenario &scenario, const Sentence &sentence,
                                       const LessonSentenceVoiceResolver &voices) {
    // Trimmed before use, so the key and the request hold the same text and padding alone never
    // makes a second request.
    QString text = sentence.target.text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QString voice = voices.voiceFor(sentence);
    // Must be built before the moves below empty its parts. Scenario s1, language es, voice v and
    // text Hola give "s1|es|v|Hola".
    QString key = scenario.id + u'|' + scenario.targetLanguage + u'|' + voice + u'|' + text;
    return SentenceSpeech{std::move(text), std::move(voice), std::move(key)};
}

// One look-up instead of a test and an insert: the keys are long texts.
bool insertNew(QSet<QString> &keys, const QString &key) {
    // QSet::insert returns an iterator, not whether the key was new, so growth of the set tells
    // it.
    const qsizetype before = keys.size();
    keys.insert(key);
    return keys.size() != before;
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

// The task is started and not awaited; it runs on by itself after this returns, which is why
// prefetchSentences handles its own failures.
void LessonFlowCubit::prefetchPracticeSentenceTts(bool fallbackOnly, QString fallbackVoice) {
    if (shown()) prefetchSentences(fallbackOnly, std::move(fallbackVoice));
}

void LessonFlowCubit::warmPracticeTtsAhead(std::optional<int> fromIndex) {
    const Active *active = shown();
    if (active) warmAhead(fromIndex.value_or(active->currentSentenceIndex));
}

QCoro::Task<> LessonFlowCubit::prefetchSentences(bool fallbackOnly, QString fallbackVoice) {
    const Lifetime::Watch alive = _lifetime.watch();
    const Active *active = shown();
    if (!active) co_return;
    // A copy, because the state may be replaced while a preload is awaited and the pointer from
    // shown() would then dangle.
    const Scenario scenario = active->scenario;
    ITtsService *tts = &_services.tts;
    const LessonSentenceVoiceResolver voices =
        LessonSentenceVoiceResolver::fromScenario(scenario, fallbackVoice);
    for (const Sentence &sentence : scenario.sentences) {
        if (fallbackOnly && sentence.speaker) continue;
        const std::optional<SentenceSpeech> speech = speechOf(scenario, sentence, voices);
        // The key is recorded before the request, so an overlapping call skips this sentence. It
        // stays recorded when the preload fails.
        if (!speech || !insertNew(_prefetchedSentenceKeys, speech->key)) continue;
        try {
            const std::optional<QString> voiceId(speech->voice);
            co_await tts->preload(speech->text, scenario.targetLanguage, voiceId, false);
        } catch (...) {
            VAMU_DEBUG(u"[LessonFlow] Sentence prefetch failed: "_s +
                       describeException(std::current_exception()));
        }
        alive.check();
    }
}

QCoro::Task<> LessonFlowCubit::warmAhead(int fromIndex) {
    const Lifetime::Watch alive = _lifetime.watch();
    const Active *active = shown();
    if (!active || active->scenario.sentences.isEmpty()) co_return;
    const Scenario scenario = active->scenario;
    ITtsService *tts = &_services.tts;
    Sleeper *sleeper = &_services.sleeper;
    const LessonSentenceVoiceResolver voices = LessonSentenceVoiceResolver::fromScenario(scenario);
    const int count = int(scenario.sentences.size());
    const int first = std::max(fromIndex, 0);
    // With 5 sentences and a start at 3 this gives 4, so two are warmed. A start past the end
    // leaves last below first and the loop does nothing.
    const int last = std::clamp(first + kWarmAheadSentences - 1, 0, count - 1);
    std::chrono::milliseconds wait = kFirstWarmUpWait;
    for (int i = first; i <= last; ++i) {
        const std::optional<SentenceSpeech> speech =
            speechOf(scenario, scenario.sentences[i], voices);
        if (!speech || !insertNew(_warmedSentenceKeys, speech->key)) continue;
        const QString &text = speech->text;
        const std::optional<QString> voiceId(speech->voice);
        bool cached = false;
        try {
            cached = co_await tts->isCached(text, scenario.targetLanguage, voiceId);
        } catch (...) {
            VAMU_DEBUG(u"[LessonFlow] Sentence cache check failed: "_s +
                       describeException(std::current_exception()));
        }
        alive.check();
        if (cached) continue;
        try {
            co_await tts->preload(text, scenario.targetLanguage, voiceId, true);
        } catch (...) {
            VAMU_DEBUG(u"[LessonFlow] Sentence warm-up failed: "_s +
                       describeException(std::current_exception()));
        }
        alive.check();
        // Reached only after a preload was tried, so cached and repeated sentences cost no pause.
        // Three sentences that all need a preload wait 2 s, then 4 s, and nothing follows the
        // last.
        if (i < last) {
            co_await sleeper->sleep(wait);
            alive.check();
            wait = std::min(wait * 2, kLongestWarmUpWait);
        }
    }
}
