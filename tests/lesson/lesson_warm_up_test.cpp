/*
 * Checks how a loaded lesson gets speech ready before it is needed: sentences are generated one at
 * a time with growing waits between them, and cached ones are skipped. Each test puts a scenario
 * in place, loads it and moves a manual clock with elapse(), then compares the texts the recording
 * TTS was asked for with the waits the sleeper noted. The last test covers the separate prefetch
 * that only reads the cache, where text and voice together identify a request.
 */
#include <gtest/gtest.h>

#include "lesson/lesson_flow_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class LessonWarmUpTest : public LessonFlowFixture {
protected:
    // Advances in 100 ms steps and settles after each, because a later wait starts only once the
    // work before it has run; one big jump would start that wait at the end of the jump. A total
    // that is no multiple of 100 ms is rounded up, so 250ms passes 300 ms.
    void elapse(std::chrono::milliseconds total) {
        for (std::chrono::milliseconds passed{0}; passed < total; passed += 100ms) {
            time.advance(100ms);
            settle();
        }
    }
    std::vector<std::chrono::milliseconds> waits() const { return sleeper.waits(); }
};

TEST_F(LessonWarmUpTest, ThreeSentencesAheadAreGeneratedTwoThenFourSecondsApart) {
    scenarios.scenarios.insert(u"five"_s, germanLesson(5, 1, u"five"_s));
    LessonFlowCubit &lesson = load(u"five"_s);
    EXPECT_EQ(tts.generated(), QStringList{u"Satz 0"_s});
    // The checks straddle each due time: 1.9 s is before the first wait ends and 2.1 s after it.
    // The second wait then runs from 2 s to 6 s, so 5.8 s still shows two texts and 6.2 s shows
    // three.
    elapse(1900ms);
    EXPECT_EQ(tts.generated(), QStringList{u"Satz 0"_s}) << "the first wait is 2 s";
    elapse(200ms);
    EXPECT_EQ(tts.generated(), (QStringList{u"Satz 0"_s, u"Satz 1"_s}));
    elapse(3700ms);
    EXPECT_EQ(tts.generated().size(), 2) << "the second wait is 4 s";
    elapse(400ms);
    EXPECT_EQ(tts.generated(), (QStringList{u"Satz 0"_s, u"Satz 1"_s, u"Satz 2"_s}));
    elapse(10s);
    EXPECT_EQ(waits(), (std::vector<std::chrono::milliseconds>{2s, 4s}))
        << "no wait after the last sentence";

    // Moving on to sentence 1 warms only sentence 3, the one not warmed yet.
    lesson.setStep(LessonStep::Practice);
    run(lesson.goToNextSentence());
    elapse(10s);
    EXPECT_EQ(tts.generated(), (QStringList{u"Satz 0"_s, u"Satz 1"_s, u"Satz 2"_s, u"Satz 3"_s}));
    // A single new sentence needs no wait, so the count stays at the two from loading.
    EXPECT_EQ(waits().size(), 2u);
    run(lesson.goToNextSentence());
    elapse(10s);
    EXPECT_EQ(tts.generated().last(), u"Satz 4"_s);
    EXPECT_EQ(tts.generated().size(), 5);
}

TEST_F(LessonWarmUpTest, CachedSentencesAreSkippedWithoutAWait) {
    tts.cached = {u"Satz 0"_s, u"Satz 1"_s};
    load();
    elapse(3s);
    EXPECT_EQ(tts.generated(), QStringList{u"Satz 2"_s});
    // Sentences 0 and 1 are cached, which leaves one generation, and waits stand only between
    // generations. The cache is still asked about all three, once each and in order.
    EXPECT_TRUE(waits().empty());
    EXPECT_EQ(tts.cacheQueries, (QStringList{u"Satz 0"_s, u"Satz 1"_s, u"Satz 2"_s}));
}

TEST_F(LessonWarmUpTest, OneSentenceIsWarmedWithoutAnyWait) {
    scenarios.scenarios.insert(u"one"_s, germanLesson(1, 1, u"one"_s));
    load(u"one"_s);
    elapse(3s);
    EXPECT_EQ(tts.generated(), QStringList{u"Satz 0"_s});
    EXPECT_TRUE(waits().empty());
}

TEST_F(LessonWarmUpTest, EverySentenceIsPrefetchedFromTheCacheOnceByItsSpeakersVoice) {
    Scenario lesson = germanLesson(4, 2, u"dialogue"_s);
    lesson.sentences[1].target.text = u"   "_s;
    // Trimmed, this is sentence 0 again, and both speakers resolve to the voice Kore, so one
    // request has to cover the two.
    lesson.sentences[2].target.text = u" Satz 0 "_s;
    lesson.sentences[2].speaker = u"Anna"_s;
    lesson.sentences[3].speaker.reset();
    scenarios.scenarios.insert(u"dialogue"_s, lesson);
    tts.cached = {u"Satz 0"_s, u"Satz 3"_s};
    LessonFlowCubit &holder = load(u"dialogue"_s);
    settle();

    // The warm-up's generating preloads land in the same record, so they are filtered out before
    // comparing.
    QList<RecordingTts::Preload> cacheOnly;
    for (const RecordingTts::Preload &preload : tts.preloads)
        if (!preload.generate) cacheOnly.append(preload);
    EXPECT_EQ(cacheOnly, (QList<RecordingTts::Preload>{
                             {u"Satz 0"_s, u"de"_s, u"Kore"_s, false},
                             {u"Satz 3"_s, u"de"_s, u"Kore"_s, false},
                         }))
        << "spaces are never asked for; one text and voice is one request";
    EXPECT_EQ(tts.cacheOnly, QStringList{u"de:Wort0,Wort1"_s});
    EXPECT_EQ(tts.prewarmed, QStringList{u"de:Wort0,Wort1"_s});

    // Clearing the record leaves only what the second call adds. Sentence 3 has no speaker and
    // moves to the fallback voice, which makes it a new request; the sentences with speakers keep
    // their voice and are not asked for again.
    tts.preloads.clear();
    holder.prefetchPracticeSentenceTts(true, u"Aoede"_s);
    settle();
    EXPECT_EQ(tts.preloads,
              (QList<RecordingTts::Preload>{{u"Satz 3"_s, u"de"_s, u"Aoede"_s, false}}))
        << "only the sentences without a speaker, with the given fallback";
}

}  // namespace
