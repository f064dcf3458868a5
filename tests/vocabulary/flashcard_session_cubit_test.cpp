/*
 * Runs a FlashcardsCubit over a test database, a fake cloud repository, a fixed clock and fakes
 * for speech and awards, then checks what it publishes, stores and asks for. The tests set the
 * fakes' answers first and load a deck next, because a load reads those answers when it runs;
 * rating cards and finishing the session come after that. Outcomes are read from the recorded
 * states, the fakes' call lists and the local store. The table of deck sources builds its own
 * store, cloud and cubit for each row, so no word or call leaks from one row into the next.
 */
#include "vocabulary/flashcard_session_cubit.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "data/vocabulary/local_vocabulary_repository.h"
#include "roadmap/learning/flashcard_adapter_service.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/state_recorder.h"
#include "support/test_database.h"
#include "support/vocabulary_printers.h"
#include "support/wait_until.h"
#include "vocabulary/word_study_fakes.h"

using namespace Qt::StringLiterals;

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand outside the
// unnamed namespace. Without it a failed comparison would not show the state's own text.
inline void PrintTo(const FlashcardsState &state, std::ostream *os) {
    *os << state.toString().toStdString();
}

namespace {

// Expected review dates are computed from this value, so schedules can be compared for exact
// equality.
const DateTime kFlashcardSessionCubitNow = DateTime::local(2026, 3, 7, 9, 0);

// The texts derive from the id: "a" gives the word "w-a" and the translation "t-a". The speech
// fake is keyed by the word text, so its expectations read "w-a", not "a".
VocabularyWord wordFlashcardSessionCubit(const QString &id, bool hard = false) {
    return {.id = id, .word = u"w-"_s + id, .translation = u"t-"_s + id, .isHardWord = hard};
}

// Numbers the ids from zero: prefix "d" with 50 gives d0 to d49, and a count of 0 gives an empty
// list.
QList<VocabularyWord> wordsFlashcardSessionCubit(const QString &prefix, int count) {
    QList<VocabularyWord> made;
    for (int i = 0; i < count; ++i)
        made.append(wordFlashcardSessionCubit(prefix + QString::number(i)));
    return made;
}

QStringList idsOfFlashcardSessionCubit(const QList<FlashcardItem> &cards) {
    QStringList ids;
    for (const FlashcardItem &card : cards) ids.append(card.id);
    return ids;
}

// Members are built in the order they are declared, so the cubit must stay below everything passed
// to its constructor, and the recorder below the cubit it listens to.
class FlashcardsTest : public ::testing::Test {
protected:
    void storeLocally(const QList<VocabularyWord> &stored) {
        ASSERT_TRUE(runTask(local.saveWordsBatch(stored, u"de"_s, u"en"_s)).ok());
    }
    // A failed read is treated as an empty list, so nullopt means either that the word is absent
    // or that reading failed.
    std::optional<VocabularyWord> stored(const QString &id) {
        const QList<VocabularyWord> all =
            runTask(local.getAllWords(u"de"_s, u"en"_s)).value.value_or(QList<VocabularyWord>{});
        for (const VocabularyWord &w : all)
            if (w.id == id) return w;
        return std::nullopt;
    }
    // Passes language names, while the calls the fakes record carry codes: "German" arrives there
    // as "de". The assertion needs the task to succeed even for an empty target, because that
    // failure is reported through the state.
    void load(bool cram = false, const QString &target = u"German"_s) {
        ASSERT_TRUE(runTask(cubit.loadFlashcards(target, cram, u"English"_s)).ok());
    }
    QStringList deck() {
        const auto *loaded = cubit.state().asLoaded();
        return loaded ? idsOfFlashcardSessionCubit(loaded->flashcards) : QStringList{};
    }
    // Succeeds for an id outside the deck as well. A failed assertion here leaves only this
    // helper, and the calling test goes on.
    void rate(const QString &id, int quality) {
        ASSERT_TRUE(runTask(cubit.recordCardReview(id, quality)).ok());
    }

    TestDatabase device{u"learner"_s};
    FixedClock clock{kFlashcardSessionCubitNow};
    LocalVocabularyRepository local{device.database, clock};
    FakeVocabularyRepository cloud;
    SpacedRepetitionService spacedRepetition{clock};
    FlashcardAdapterService adapter;
    RecordingPerformance performance;
    CacheOnlyTts tts;
    FlashcardsCubit cubit{local, cloud, spacedRepetition, adapter, performance, tts};
    StateRecorder<FlashcardsState> states{cubit, &FlashcardsCubit::stateChanged};
};

// The error is the only state: no loading state comes before it, and the cloud is not contacted.
TEST_F(FlashcardsTest, AnEmptyTargetLanguageFailsAtOnce) {
    load(false, QString());
    EXPECT_EQ(states.states(),
              QList<FlashcardsState>{FlashcardsState::error(u"Language not set"_s)});
    EXPECT_TRUE(cloud.calls.isEmpty());
}

// One row of the deck table. The queue is served as the hard queue when cram is set, failQueues
// makes the queue requests fail whatever the queue holds, and an empty expectedDeck means the
// empty state is expected instead of a loaded one.
struct DeckCase {
    const char *why;
    bool cram = false;
    QList<VocabularyWord> queue;
    QList<VocabularyWord> local;
    int dictionaryWords = 0;
    bool failQueues = false;
    QStringList expectedDeck;
    QStringList expectedCalls;
};

TEST_F(FlashcardsTest, TheDeckComesFromTheFirstSourceThatHasWords) {
    // This list is also expected where local words fill the deck, which proves that the dictionary
    // was not asked although it had words to give.
    const QStringList queueOnly{u"getReviewQueue de all 20"_s};
    // Up to 50 words are requested for seeding, yet the deck built from them stops at 20.
    const QStringList seeded{u"getReviewQueue de all 20"_s, u"getWords de/en 50"_s};
    // Equal schedules leave the order of the 20 due seeds to the table.
    const QStringList twentySeeds{u"any 20 dictionary words"_s};
    // The sources are tried in order: server queue, local words, dictionary. In the second row l2
    // is saved after l1 but leads the deck because it is a hard word. Cramming keeps only hard
    // words and stops before the dictionary, so a single ordinary local word ends in an empty
    // deck.
    const QList<DeckCase> cases{
        {"the server queue is the deck",
         false,
         {wordFlashcardSessionCubit(u"q1"_s), wordFlashcardSessionCubit(u"q2"_s)},
         {wordFlashcardSessionCubit(u"l1"_s)},
         50,
         false,
         {u"q1"_s, u"q2"_s},
         queueOnly},
        {"an empty queue falls back to the local due words",
         false,
         {},
         {wordFlashcardSessionCubit(u"l1"_s), wordFlashcardSessionCubit(u"l2"_s, true)},
         50,
         false,
         {u"l2"_s, u"l1"_s},
         queueOnly},
        {"a failed queue counts as empty",
         false,
         {wordFlashcardSessionCubit(u"q1"_s)},
         {wordFlashcardSessionCubit(u"l1"_s)},
         0,
         true,
         {u"l1"_s},
         queueOnly},
        {"cramming takes the local hard words",
         true,
         {},
         {wordFlashcardSessionCubit(u"l1"_s), wordFlashcardSessionCubit(u"l2"_s, true)},
         50,
         false,
         {u"l2"_s},
         {u"getReviewQueue de hard 20"_s}},
        {"cramming never seeds from the dictionary",
         true,
         {},
         {wordFlashcardSessionCubit(u"l1"_s)},
         50,
         false,
         {},
         {u"getReviewQueue de hard 20"_s}},
        {"nothing anywhere but the dictionary: its due words after saving, at most 20",
         false,
         {},
         {},
         50,
         false,
         twentySeeds,
         seeded},
        {"an empty dictionary leaves the deck empty", false, {}, {}, 0, false, {}, seeded},
    };
    for (const DeckCase &row : cases) {
        SCOPED_TRACE(row.why);
        // Each row gets a fresh store, cloud and cubit, while the clock, scheduler, adapter and
        // speech fakes are shared with the fixture.
        TestDatabase rowDevice{u"learner-row"_s};
        LocalVocabularyRepository rowLocal{rowDevice.database, clock};
        FakeVocabularyRepository rowCloud;
        (row.cram ? rowCloud.hardQueue : rowCloud.queue) = row.queue;
        rowCloud.failQueues = row.failQueues;
        rowCloud.dictionary.items = wordsFlashcardSessionCubit(u"d"_s, row.dictionaryWords);
        // The local words must be in place before the load, since the fallback reads the store
        // while loading.
        ASSERT_TRUE(runTask(rowLocal.saveWordsBatch(row.local, u"de"_s, u"en"_s)).ok());
        FlashcardsCubit rowCubit{rowLocal, rowCloud, spacedRepetition, adapter, performance, tts};
        StateRecorder<FlashcardsState> rowStates{rowCubit, &FlashcardsCubit::stateChanged};

        ASSERT_TRUE(runTask(rowCubit.loadFlashcards(u"de"_s, row.cram, u"en"_s)).ok());

        // Checks a minimum and then looks at index 1 instead of the last state, because the cache
        // check may publish the deck once more later.
        ASSERT_GE(rowStates.size(), 2);
        EXPECT_EQ(rowStates.states().first(), FlashcardsState::loading());
        const auto *loaded = rowStates.states()[1].asLoaded();
        if (row.expectedDeck.isEmpty()) {
            EXPECT_EQ(rowStates.states()[1], FlashcardsState::empty());
        } else {
            ASSERT_NE(loaded, nullptr);
            const QStringList ids = idsOfFlashcardSessionCubit(loaded->flashcards);
            // The marker text is not a real id. It switches the row to checking the number and
            // shape of the ids, since their order is not fixed.
            if (row.expectedDeck == twentySeeds) {
                EXPECT_EQ(ids.size(), 20);
                EXPECT_EQ(ids.filter(QRegularExpression(u"^d\\d+$"_s)).size(), 20);
            } else {
                EXPECT_EQ(ids, row.expectedDeck);
            }
            EXPECT_TRUE(loaded->cachedWords.isEmpty());
        }
        EXPECT_EQ(rowCloud.calls, row.expectedCalls);
    }
}

// Loading under the name "German" stores the word under the code "de", which is where the lookup
// reads.
TEST_F(FlashcardsTest, TheServerQueueIsWrittenToTheLocalStore) {
    cloud.queue = {wordFlashcardSessionCubit(u"q1"_s)};
    load();
    EXPECT_EQ(stored(u"q1"_s), wordFlashcardSessionCubit(u"q1"_s));
}

// The deck is published first without cached words, so the cards need not wait for the speech
// cache. The words are prefetched in one request but looked up one by one.
TEST_F(FlashcardsTest, TheCacheCheckPublishesTheDeckAgainWithItsCachedWords) {
    cloud.queue = {wordFlashcardSessionCubit(u"a"_s), wordFlashcardSessionCubit(u"b"_s)};
    tts.cached = {u"w-b"_s};
    load();
    // The cache check goes on after the load task has finished, so the third state has to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return states.size() == 3; }));
    const QList<FlashcardItem> cards = adapter.fromVocabularyWords(cloud.queue);
    EXPECT_EQ(states.states(),
              (QList<FlashcardsState>{FlashcardsState::loading(), FlashcardsState::loaded(cards),
                                      FlashcardsState::loaded(cards, {u"w-b"_s})}));
    EXPECT_EQ(tts.prefetches, QStringList{u"de:w-a,w-b"_s});
    EXPECT_EQ(tts.cacheQueries, (QStringList{u"de:w-a"_s, u"de:w-b"_s}));
}

// The gate holds the first deck's prefetch while a second load replaces that deck. The word "w-a"
// is cached, so if the older check were allowed to publish, the last state would show it.
TEST_F(FlashcardsTest, ACacheCheckOfAnOlderDeckIsDropped) {
    TestGate gate;
    tts.prefetchGate = &gate;
    tts.cached = {u"w-a"_s};
    cloud.queue = {wordFlashcardSessionCubit(u"a"_s)};
    load();
    cloud.queue = {wordFlashcardSessionCubit(u"b"_s)};
    load();
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return tts.cacheQueries.size() == 2; }));
    // Two loads give four states, a loading and a loaded one each. Anything beyond that would come
    // from a cache check.
    ASSERT_TRUE(waitUntil([&] { return states.size() == 4; }));
    // Lets events that are still queued run, so that a late publication would arrive before the
    // last state is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(states.last(), FlashcardsState::loaded(adapter.fromVocabularyWords(cloud.queue)));
}

// Finishing without a rating yields 0 and requests no award. Afterwards the award pair is {4, 3}:
// four ratings, of which those with quality 3, 4 and 4 count as right and the 0 does not.
TEST_F(FlashcardsTest, RatingsCountAndTheSessionAsksForItsXp) {
    EXPECT_EQ(runTask(cubit.finishSession()).value, 0);
    EXPECT_TRUE(performance.awards.isEmpty());

    cloud.queue = {wordFlashcardSessionCubit(u"a"_s), wordFlashcardSessionCubit(u"b"_s),
                   wordFlashcardSessionCubit(u"c"_s)};
    load();
    performance.xp = 15;
    rate(u"a"_s, 0);
    rate(u"b"_s, 3);
    rate(u"c"_s, 4);
    rate(u"not-in-deck"_s, 4);
    EXPECT_EQ(runTask(cubit.finishSession()).value, 15);
    EXPECT_EQ(performance.awards, (QList<std::pair<qint64, qint64>>{{4, 3}}));
    EXPECT_EQ(cloud.reviews.size(), 3);  // the unknown id changes only the counters

    load();  // a new session starts counting again
    EXPECT_EQ(runTask(cubit.finishSession()).value, 0);
}

TEST_F(FlashcardsTest, ARatingIsScheduledLocallyAndThenTakesTheServersSchedule) {
    VocabularyWord lessonWord = wordFlashcardSessionCubit(u"a"_s);
    // A scenario id makes the review report "scenario" as its origin; the second word has none and
    // reports "flashcard".
    lessonWord.scenarioId = u"scenario-1"_s;
    cloud.queue = {lessonWord, wordFlashcardSessionCubit(u"b"_s)};
    load();
    const qsizetype before = states.size();

    rate(u"a"_s, 4);
    // The first successful review gives one repetition and an interval of one day. Quality 4
    // leaves the ease factor at 2.5. No server answer is set yet, so this local schedule is what
    // stays stored.
    const VocabularyWord local =
        lessonWord.copyWith({.interval = set(qint64(1)),
                             .easeFactor = set(2.5),
                             .repetitions = set(qint64(1)),
                             .nextReview = set(kFlashcardSessionCubitNow.addDays(1)),
                             .isHardWord = set(false)});
    EXPECT_EQ(stored(u"a"_s), local);
    ASSERT_EQ(cloud.reviews.size(), 1);
    // The review carries the word as it was before the rating, not the rescheduled copy.
    EXPECT_EQ(cloud.reviews[0],
              (FakeVocabularyRepository::Review{u"scenario"_s, 4, u"en"_s, u"de"_s, lessonWord}));

    // These values differ from what a first local review would give, so finding them in the store
    // proves that the server's answer replaced the local schedule.
    VocabularyWord server = wordFlashcardSessionCubit(u"b"_s);
    server.interval = 3;
    server.easeFactor = 2.2;
    server.repetitions = 2;
    server.isHardWord = true;
    cloud.reviewAnswer = server;
    rate(u"b"_s, 3);
    EXPECT_EQ(cloud.reviews[1].learnedFrom, u"flashcard"_s);
    EXPECT_EQ(stored(u"b"_s), server);  // no next review in the answer clears it
    EXPECT_EQ(states.size(), before);   // the deck on screen does not change
}

}  // namespace
