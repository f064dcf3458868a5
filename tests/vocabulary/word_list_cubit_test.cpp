/*
 * Tests the word list's loading, merging and searching against a local database, a fake cloud and
 * a clock moved by hand. A first load publishes the local words, then merges the cloud page into
 * them and writes the result back; later loads continue from the page token. A changed search
 * query starts over after a pause. The recorder keeps the states in order, so the tests check what
 * was shown on the way as well as the final list.
 */
#include "vocabulary/word_list_cubit.h"

#include <gtest/gtest.h>

#include "data/vocabulary/local_vocabulary_repository.h"
#include "support/fixed_time.h"
#include "support/manual_time.h"
#include "support/run_task.h"
#include "support/state_recorder.h"
#include "support/test_database.h"
#include "support/vocabulary_printers.h"
#include "support/wait_until.h"
#include "vocabulary/word_study_fakes.h"

using namespace Qt::StringLiterals;

// gtest finds this through the type's own namespace and uses it to print states readably when a
// comparison fails, which is why it stands outside the unnamed namespace.
inline void PrintTo(const VocabularyState &state, std::ostream *os) {
    *os << state.toString().toStdString();
}

namespace {

// Without a translation it uses "t-" and the id, which keeps words distinct and keeps translations
// from matching the search queries by accident.
VocabularyWord wordWordListCubit(const QString &id, const QString &text,
                                 const QString &translation = {}) {
    return {
        .id = id, .word = text, .translation = translation.isEmpty() ? u"t-"_s + id : translation};
}

QStringList textsOfWordListCubit(const QList<VocabularyWord> &words) {
    QStringList texts;
    for (const VocabularyWord &w : words) texts.append(w.word);
    return texts;
}

// Leaving out the token marks the page as the last one.
PagedResult<VocabularyWord> page(QList<VocabularyWord> items,
                                 std::optional<QString> next = std::nullopt) {
    return {std::move(items), std::move(next)};
}

class WordListTest : public ::testing::Test {
protected:
    void storeLocally(const QList<VocabularyWord> &words) {
        ASSERT_TRUE(runTask(local.saveWordsBatch(words, u"de"_s, u"en"_s)).ok());
    }
    QList<VocabularyWord> localWords() {
        return runTask(local.getAllWords(u"de"_s, u"en"_s)).value.value_or(QList<VocabularyWord>{});
    }
    void load(bool refresh = false) { ASSERT_TRUE(runTask(cubit.loadWords(refresh)).ok()); }

    TestDatabase device{u"learner"_s};
    FixedClock clock{DateTime::local(2026, 3, 7, 9, 0)};
    LocalVocabularyRepository local{device.database, clock};
    FakeVocabularyRepository cloud;
    CacheOnlyTts tts;
    ManualTime timers;
    // The source language is given as "English", yet the expected cloud requests carry "en", so
    // the cubit must convert the name to a code.
    VocabularyCubit cubit{cloud, local, tts, u"de"_s, u"English"_s, timers};
    // Declared after the cubit it listens to and connected before a test's first load, so the
    // "loading" state is recorded too.
    StateRecorder<VocabularyState> states{cubit, &VocabularyCubit::stateChanged};
};

TEST_F(WordListTest, AFirstLoadShowsTheLocalWordsAndThenMergesTheCloudPage) {
    // " Haus" and "haus" are the same lemma once trimmed and lower-cased, so the list shows the
    // first of them.
    storeLocally({wordWordListCubit(u"w1"_s, u" Haus"_s), wordWordListCubit(u"w2"_s, u"haus"_s),
                  wordWordListCubit(u"w3"_s, u"Baum"_s)});
    // Has the id of the stored Baum but a new spelling, so it must replace that entry instead of
    // joining it.
    const VocabularyWord respelled = wordWordListCubit(u"w3"_s, u"Bäume"_s);
    const VocabularyWord fresh = wordWordListCubit(u"c9"_s, u"Apfel"_s);
    cloud.pages.enqueue(page({respelled, fresh}, u"token-2"_s));
    const QList<VocabularyWord> before = localWords();
    ASSERT_EQ(textsOfWordListCubit(before), (QStringList{u" Haus"_s, u"haus"_s, u"Baum"_s}));
    const VocabularyWord &haus = before[0];

    load();

    // " haus" sorts first: a blank is below every letter.
    const QList<VocabularyWord> merged{haus, fresh, respelled};
    // The local words are published with "more" set while the cloud is still to answer; the merged
    // list follows without a second loading state.
    EXPECT_EQ(states.states(),
              (QList<VocabularyState>{VocabularyState::loading(),
                                      VocabularyState::loaded({haus, before[2]}, true),
                                      VocabularyState::loaded(merged, true)}));
    EXPECT_EQ(cloud.pageRequests, (QList<FakeVocabularyRepository::PageRequest>{
                                      {std::nullopt, 20, std::nullopt, u"en"_s, u"de"_s}}));
    // Prefetching covers the words of the cloud page, in the page's order rather than the sorted
    // one.
    EXPECT_EQ(tts.prefetches, QStringList{u"de:Bäume,Apfel"_s});
    // The merged list is written back: the respelled word keeps its row, the new one joins.
    ASSERT_TRUE(waitUntil([&] { return localWords().size() == 4; }));
    // The store keeps both spellings of haus although the list shows one, so there are 3 rows plus
    // the new Apfel.
    QStringList stored = textsOfWordListCubit(localWords());
    stored.sort();
    EXPECT_EQ(stored, (QStringList{u" Haus"_s, u"Apfel"_s, u"Bäume"_s, u"haus"_s}));

    // Load more asks for the next page only.
    cloud.pages.enqueue(page({}));
    // The empty page adds no words, but having no token it turns "more" off.
    load();
    EXPECT_EQ(cloud.pageRequests.last().nextToken, u"token-2"_s);
    EXPECT_EQ(states.last(), VocabularyState::loaded(merged, false));
}

TEST_F(WordListTest, NothingLocalAndAnEmptyPageShowAnEmptyListWithoutMore) {
    // Nothing is queued, so the fake's page is empty. No separate state is published for the empty
    // local list.
    load();
    EXPECT_EQ(states.states(), (QList<VocabularyState>{VocabularyState::loading(),
                                                       VocabularyState::loaded({}, false)}));
    EXPECT_TRUE(tts.prefetches.isEmpty());

    states.clear();
    load();  // after the last page: no request, no state
    EXPECT_EQ(cloud.pageRequests.size(), 1);
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(WordListTest, APageEqualToTheShownWordsChangesNothingButStillPrefetches) {
    const VocabularyWord apfel = wordWordListCubit(u"a"_s, u"Apfel"_s);
    cloud.pages.enqueue(page({apfel}, u"t"_s));
    load();
    // Cleared so that the check below sees the second load alone.
    states.clear();
    cloud.pages.enqueue(page({apfel}));
    load();
    // The words are the same but the token is gone, so one state is published to turn "more" off,
    // without a loading state before it.
    EXPECT_EQ(states.states(), QList<VocabularyState>{VocabularyState::loaded({apfel}, false)});
    EXPECT_EQ(tts.prefetches, (QStringList{u"de:Apfel"_s, u"de:Apfel"_s}));
}

struct MergeCase {
    const char *why;
    QList<VocabularyWord> shown;
    QList<VocabularyWord> page;
    QStringList expected;
};

TEST(WordListMerge, MergesByIdOrLemmaAndSortsByTheLowerCasedWord) {
    const QList<MergeCase> cases{
        {"a cloud word with a local id but another spelling replaces that entry",
         {wordWordListCubit(u"1"_s, u"Haus"_s), wordWordListCubit(u"2"_s, u"Baum"_s)},
         {wordWordListCubit(u"1"_s, u"Häuser"_s)},
         {u"Baum"_s, u"Häuser"_s}},
        {"a cloud word with a local lemma but another id replaces that entry",
         {wordWordListCubit(u"1"_s, u"Haus"_s)},
         {wordWordListCubit(u"9"_s, u"  HAUS "_s)},
         {u"  HAUS "_s}},
        {"local duplicates of a lemma collapse to the first",
         {wordWordListCubit(u"1"_s, u" Haus"_s), wordWordListCubit(u"2"_s, u"haus"_s)},
         {},
         {u" Haus"_s}},
        {"code units after lower-casing, no collation",
         {},
         {wordWordListCubit(u"z"_s, u"Zebra"_s), wordWordListCubit(u"a"_s, u"apple"_s),
          wordWordListCubit(u"ä"_s, u"Äpfel"_s)},
         {u"apple"_s, u"Zebra"_s, u"Äpfel"_s}},
        {"non-Latin scripts sort by their code units too",
         {wordWordListCubit(u"r"_s, u"Яблоко"_s), wordWordListCubit(u"g"_s, u"Ωμέγα"_s)},
         {wordWordListCubit(u"j"_s, u"日本"_s), wordWordListCubit(u"e"_s, u"ende"_s),
          wordWordListCubit(u"r2"_s, u"яблоко"_s)},
         {u"ende"_s, u"Ωμέγα"_s, u"яблоко"_s, u"日本"_s}},
        {"an entry replaced by one cloud word is found by the next under its new lemma",
         {wordWordListCubit(u"1"_s, u"Haus"_s), wordWordListCubit(u"2"_s, u"Baum"_s)},
         {wordWordListCubit(u"1"_s, u"Häuser"_s), wordWordListCubit(u"7"_s, u"häuser"_s),
          wordWordListCubit(u"8"_s, u"Haus"_s)},
         {u"Baum"_s, u"Haus"_s, u"häuser"_s}},
        {"the first entry matching by id or lemma is the one replaced",
         {wordWordListCubit(u"1"_s, u"Baum"_s), wordWordListCubit(u"2"_s, u"Haus"_s)},
         {wordWordListCubit(u"2"_s, u"baum"_s)},
         {u"baum"_s, u"Haus"_s}},
    };
    for (const MergeCase &row : cases) {
        SCOPED_TRACE(row.why);
        // In the row with two spellings of Häuser, id 1 replaces Haus, id 7 then matches the new
        // lemma and replaces it, and id 8 finds no Haus left and is added. In the last row "baum"
        // meets entry 1 by lemma before entry 2 by id, so entry 1 is replaced.
        QList<VocabularyWord> merged = mergeCloudPage(row.shown, row.page);
        // Sorting is a separate step after the merge. It compares code units, so "äpfel" comes
        // after "zebra".
        sortByLowerCasedWord(merged);
        EXPECT_EQ(textsOfWordListCubit(merged), row.expected);
    }
}

TEST_F(WordListTest, OnlyTheLastQueryOfABurstReloadsAfterHalfASecond) {
    storeLocally({wordWordListCubit(u"1"_s, u"haus"_s), wordWordListCubit(u"2"_s, u"Hand"_s),
                  wordWordListCubit(u"3"_s, u"Baum"_s),
                  wordWordListCubit(u"4"_s, u"Tisch"_s, u"chair"_s)});
    const QList<VocabularyWord> stored = localWords();
    load();
    states.clear();

    cubit.updateSearch(u"ab"_s);
    timers.advance(std::chrono::milliseconds(300));
    cubit.updateSearch(u"Ha"_s);
    // This is 799 ms after the first query but 499 after the second. Still having one request
    // shows that the second query restarted the wait; the next millisecond completes it.
    timers.advance(std::chrono::milliseconds(499));
    EXPECT_EQ(cloud.pageRequests.size(), 1);
    timers.advance(std::chrono::milliseconds(1));
    // The reload runs asynchronously once the timer fires, so its four states are awaited before
    // they are compared.
    ASSERT_TRUE(waitUntil([&] { return states.size() == 4; }));

    EXPECT_EQ(cloud.pageRequests.size(), 2);
    EXPECT_EQ(cloud.pageRequests.last().search, u"Ha"_s);  // sent as typed
    EXPECT_EQ(cloud.pageRequests.last().nextToken, std::nullopt);
    // The translation "chair" holds "ha" too.
    const QList<VocabularyWord> matching{stored[1], stored[0], stored[3]};
    // Sorted by lower-cased word: Hand, haus, Tisch. The local matches come first with "more" set,
    // and the empty cloud page then turns it off.
    EXPECT_EQ(states.states(),
              (QList<VocabularyState>{VocabularyState::initial(), VocabularyState::loading(),
                                      VocabularyState::loaded(matching, true),
                                      VocabularyState::loaded(matching, false)}));

    // The same query again starts nothing; clearing it reloads everything with "".
    cubit.updateSearch(u"Ha"_s);
    // No timer is waiting, so the repeated query was dropped at once rather than after the pause.
    EXPECT_EQ(timers.pendingCount(), 0);
    cubit.updateSearch(QString());
    timers.advance(VocabularyCubit::kSearchDebounce);
    ASSERT_TRUE(waitUntil([&] { return cloud.pageRequests.size() == 3; }));
    // The request is counted before its answer is published, so the final state needs a wait of
    // its own.
    ASSERT_TRUE(waitUntil([&] {
        const auto *loaded = cubit.state().asLoaded();
        return loaded && !loaded->hasMore && loaded->words.size() == 4;
    }));
    EXPECT_EQ(cloud.pageRequests.last().search, QString());
}

TEST_F(WordListTest, ALoadOvertakenByASearchPublishesNothingAndKeepsTheNewToken) {
    // Holds both loads at the cloud, so the older one is still waiting when the search overtakes
    // it.
    TestGate gate;
    cloud.pageGate = &gate;
    cloud.pages.enqueue(page({wordWordListCubit(u"old"_s, u"alt"_s)}, u"old-token"_s));
    cloud.pages.enqueue(page({wordWordListCubit(u"new"_s, u"neu"_s)}, u"new-token"_s));
    // Started without waiting for its end, since it cannot finish before the gate opens.
    StartedTask<void> first = startTask(cubit.loadWords());
    ASSERT_TRUE(waitUntil([&] { return cloud.pageRequests.size() == 1; }));

    cubit.updateSearch(u"n"_s);
    timers.advance(VocabularyCubit::kSearchDebounce);
    ASSERT_TRUE(waitUntil([&] { return cloud.pageRequests.size() == 2; }));
    // Releases both answers. The old load must still finish, but without effect.
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }));
    ASSERT_TRUE(waitUntil([&] {
        return cubit.state() ==
               VocabularyState::loaded({wordWordListCubit(u"new"_s, u"neu"_s)}, true);
    }));
    // Looks through all recorded states, since a brief appearance of the old word would be missed
    // by checking the last one.
    for (const VocabularyState &state : states.states()) {
        if (const auto *loaded = state.asLoaded()) {
            EXPECT_FALSE(textsOfWordListCubit(loaded->words).contains(u"alt"_s))
                << state.toString().toStdString();
        }
    }
    load();
    // The next request carries the search's token, so the late answer did not overwrite it.
    EXPECT_EQ(cloud.pageRequests.last().nextToken, u"new-token"_s);
}

TEST_F(WordListTest, ClosingDropsTheLoadInFlightAndThePendingSearch) {
    TestGate gate;
    cloud.pageGate = &gate;
    StartedTask<void> running = startTask(cubit.loadWords());
    ASSERT_TRUE(waitUntil([&] { return cloud.pageRequests.size() == 1; }));
    // Leaves a search waiting on the timer, so closing has both a running load and a pending query
    // to drop.
    cubit.updateSearch(u"x"_s);
    cubit.close();
    EXPECT_EQ(timers.pendingCount(), 0);
    // Cleared after closing, so anything recorded from here on would come from the load that was
    // dropped.
    states.clear();
    gate.open();
    // The dropped load must still run to its end rather than hang; the check for silence is
    // meaningful only after that.
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
    EXPECT_TRUE(states.isEmpty());
}

}  // namespace
