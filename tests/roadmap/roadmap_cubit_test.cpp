/*
 * Checks how the cubit combines the local cache, the cloud and the generator, by comparing whole
 * published states, cache entries and recorded requests. A load that finds a cached roadmap
 * returns while the cloud is still being asked, and the cloud's answer and any growth by the
 * generator arrive later. Gates hold the cloud or the generator at a chosen point, so a test can
 * look at the state in between before it opens them. Tests that go through rows share storage and
 * fakes, so they reset what an earlier row would leave in the way.
 */
#include "roadmap/roadmap_cubit.h"

#include <QCoreApplication>

#include "core/freed_memory.h"
#include "roadmap/roadmap_cubit_fixture.h"
#include "support/roadmap_builders.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class RoadmapCubitTest : public RoadmapCubitFixture {};

TEST_F(RoadmapCubitTest, ALoadWithoutTargetLanguageEndsWithTheOnboardingError) {
    run(cubit->loadRoadmap(QString()));
    // Comparing the whole list also shows that no loading state comes before the error.
    EXPECT_EQ(states(), QList{RoadmapState().copyWith(
                            {.error = set(u"Onboarding incomplete: missing target language"_s)})});
}

TEST_F(RoadmapCubitTest, TheCachedRoadmapIsShownFirstAndTheCloudCopyReplacesItWhenItDiffers) {
    const Roadmap local = cloudRoadmap({step(kPending), step(kPending)});
    cache(local);
    // This copy differs from the local one in its finished first step. A look-ahead for step 0 can
    // therefore only stem from the local roadmap.
    store.roadmaps = {cloudRoadmap({step(kDone), step(kPending)})};
    TestGate cloudAnswers;
    store.readGate = &cloudAnswers;

    // Returns although the gate is still shut: with a cached roadmap the load does not wait for
    // the cloud.
    run(cubit->loadRoadmap(u"es"_s));

    // On screen before the cloud has answered anything.
    EXPECT_EQ(states(), QList{RoadmapState().copyWith({.roadmap = set(local)})});
    // No id entry was cached, so the id asked for comes from the cached roadmap itself.
    EXPECT_EQ(store.byId, QStringList{u"rm-1"_s});
    cloudAnswers.open();
    // Exactly two states are expected in all: the local roadmap, then the cloud's.
    ASSERT_TRUE(waitUntil([&] { return states().size() == 2; }));
    EXPECT_EQ(states()[1].roadmap, store.roadmaps[0]);
    EXPECT_EQ(cachedRoadmap(), store.roadmaps[0]);
    EXPECT_EQ(cached(u"roadmap_id_learner-1_es"_s), u"rm-1"_s);
    // The look-ahead asks for the next activity's step and the one after, in the native
    // language, once each.
    EXPECT_EQ(store.nodeRequests, (QList<MemoryRoadmapStore::NodeRequest>{
                                      {u"rm-1"_s, 0, u"en"_s}, {u"rm-1"_s, 1, u"en"_s}}));
}

// Reading and drawing a long roadmap leaves freed buffers the allocator would keep.
TEST_F(RoadmapCubitTest, AShownRoadmapHandsFreedMemoryBackOnceItsTurnIsDone) {
    cache(cloudRoadmap({step(kPending), step(kPending)}));
    // Runs what is already queued, so that a release left over from earlier work is not counted as
    // this load's.
    QCoreApplication::processEvents();
    const int before = freedMemoryReleasesForTesting();

    run(cubit->loadRoadmap(u"es"_s));
    ASSERT_FALSE(states().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return freedMemoryReleasesForTesting() > before; }));
    const int afterShown = freedMemoryReleasesForTesting();

    // A change that leaves the roadmap as it was asks for nothing.
    cubit->clearError();
    // Gives a release that had been queued its turn, since otherwise the unchanged count would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(freedMemoryReleasesForTesting(), afterShown);
}

TEST_F(RoadmapCubitTest, ACachedRoadmapThatChangedIsReadAfreshNotTakenFromTheLastRead) {
    // The two Spanish roadmaps share an id but differ in their steps, so matching by id alone
    // would not reveal that the cache had changed.
    const Roadmap first = cloudRoadmap({step(kPending), step(kPending)});
    const Roadmap second = cloudRoadmap({step(kDone), step(kPending), step(kPending)});
    const Roadmap otherLanguage = cloudRoadmap({step(kDone)}, u"rm-fr"_s, u"fr"_s);
    struct Read {
        const char *why;
        Roadmap cachedNow;
        QString language;
    } reads[] = {{"the first read", first, u"es"_s},
                 {"the same text again", first, u"es"_s},
                 {"the cache rewritten since", second, u"es"_s},
                 {"another language's cache", otherLanguage, u"fr"_s},
                 {"back to the first language", second, u"es"_s}};
    // The same cubit serves every row, since the point is what it may have kept from the row
    // before. The last row finds the Spanish text just as the third row left it, with a French
    // read in between.
    for (const Read &read : reads) {
        SCOPED_TRACE(read.why);
        // The key is built here because the fixture's helper writes under the Spanish key only.
        cache(u"roadmap_obj_learner-1_"_s + read.language, read.cachedNow.toJson().toJsonString());
        // The cloud agrees, so only a stale read of the cache could show anything else.
        store.roadmaps = {read.cachedNow};
        // Taken before the load, because the second row publishes no roadmap: its cache equals
        // what is already on show, and this value then stands in for the first one shown.
        const std::optional<Roadmap> before = cubit->state().roadmap;
        recorder->clear();
        run(cubit->loadRoadmap(read.language, {.force = true}));
        // The first roadmap the load showed is the cache's (none is published when it equals
        // the one already shown).
        const std::optional<Roadmap> shownFirst =
            states().isEmpty() ? before : states().first().roadmap;
        EXPECT_EQ(shownFirst, read.cachedNow);
    }
}

TEST_F(RoadmapCubitTest, ARevalidationThatFindsNothingNewPublishesNothingButChecksGrowth) {
    Roadmap done = cloudRoadmap({step(kDone), step(kDone)});
    cache(done);
    store.roadmaps = {done};
    TestGate generator;
    genUi.gate = &generator;

    // The load ends while the generator is still held, so growth is not part of what a caller
    // waits for.
    run(cubit->loadRoadmap(u"es"_s));
    ASSERT_TRUE(waitUntil([&] { return cubit->state().isUpdating; }));

    const RoadmapState shown = RoadmapState().copyWith({.roadmap = set(done)});
    // The second state comes from growth. The cloud's equal copy adds no state of its own between
    // the two.
    EXPECT_EQ(states(), (QList{shown, shown.copyWith({.isUpdating = set(true)})}));
    // The 2 is the number of steps the roadmap already has; a first generation asks with 0.
    EXPECT_EQ(genUi.requests, (QList<ScriptedGenUi::Request>{{u"A2"_s, u"es"_s, 2}}));
    // Everything is complete, so there is nothing to look ahead to.
    EXPECT_TRUE(store.nodeRequests.isEmpty());
    generator.open();  // the held growth ends inside the test
    EXPECT_TRUE(waitUntil([&] { return !cubit->state().isUpdating; }));
}

// A cloud copy equal to the cached roadmap is not written again, unless the cache no longer
// holds the text it was read from by the time the cloud answers.
TEST_F(RoadmapCubitTest, TheCloudsCopyIsCachedOnlyWhenTheCacheDoesNotHoldItAlready) {
    const Roadmap roadmap = cloudRoadmap({step(kDone), step(kPending)});
    const Roadmap other = cloudRoadmap({step(kPending)});
    // Leading white space: the cubit's own encoding never has it.
    const QString ours = u"  "_s + roadmap.toJson().toJsonString();
    const QString key = u"roadmap_obj_learner-1_es"_s;
    // In `meanwhile`, no value leaves the cache alone, an empty string removes the entry, and
    // other text replaces it while the cloud is held.
    struct Row {
        const char *why;
        std::optional<QString> meanwhile;
        bool written;
    } rows[] = {{"the cache untouched", std::nullopt, false},
                {"the cache rewritten meanwhile", other.toJson().toJsonString(), true},
                {"the cache emptied meanwhile", QString(), true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        forgetCache();
        cache(key, ours);
        store.roadmaps = {roadmap};
        TestGate cloudAnswers;
        store.readGate = &cloudAnswers;
        const qsizetype asked = store.byId.size();
        // A new cubit for each row starts with nothing on show and has to read the cache text
        // itself.
        const std::unique_ptr<RoadmapCubit> loading = makeCubit();
        run(loading->loadRoadmap(u"es"_s));
        ASSERT_EQ(loading->state().roadmap, roadmap);
        if (row.meanwhile) {
            if (row.meanwhile->isEmpty()) {
                await(storage.remove(key));
            } else {
                cache(key, *row.meanwhile);
            }
        }
        // The count has grown, so the cloud was asked while its gate was shut, and the cache was
        // changed before the answer could arrive.
        ASSERT_GT(store.byId.size(), asked);
        cloudAnswers.open();
        // The gate lives for one turn of the loop, so the store must not keep pointing to it.
        store.readGate = nullptr;
        if (row.written) {
            // Polled because the load has already returned and the write follows the cloud's
            // answer later.
            EXPECT_TRUE(waitUntil([&] { return cachedRoadmap() == roadmap; }));
        } else {
            // Long enough for the answer to be handled and written, had it been.
            (void)waitUntil([] { return false; }, 200ms);
            // The leading blanks are still there. A rewrite would have stored an equal roadmap as
            // different text, so comparing roadmaps could not tell the two apart.
            EXPECT_EQ(cached(key), ours);
        }
    }
}

TEST_F(RoadmapCubitTest, TheCacheIsTrustedForItsOwnerOrNoOwnerAndDroppedOtherwise) {
    struct Case {
        const char *why;
        std::optional<QString> cachedOwner;
        bool shownFromCache;
    };
    for (const Case &row : {Case{"the learner's own copy", u"learner-1"_s, true},
                            Case{"a copy that names no owner", std::nullopt, true},
                            Case{"another user's copy", u"someone-else"_s, false}}) {
        SCOPED_TRACE(row.why);
        cubit = makeCubit();
        // Remade after the cubit, because a recorder listens to the one cubit it was given.
        recorder =
            std::make_unique<StateRecorder<RoadmapState>>(*cubit, &RoadmapCubit::stateChanged);
        // Assigning in place empties the request lists while the new cubit keeps working with the
        // same store object.
        store = MemoryRoadmapStore();
        Roadmap local = cloudRoadmap({step(kPending)}, u"rm-local"_s);
        local.userId = row.cachedOwner;
        // The entry sits under learner-1's key in all three rows; only the owner named inside the
        // roadmap differs. The key alone therefore does not decide whether the copy is shown.
        cache(local);
        // The cloud below holds just rm-cloud, so asking for this id finds nothing and the search
        // by language follows. In the third row the id is not asked for at all: it is given up
        // together with the other user's copy.
        cache(u"roadmap_id_learner-1_es"_s, u"rm-local"_s);
        store.roadmaps = {cloudRoadmap({step(kPending)}, u"rm-cloud"_s)};

        run(cubit->loadRoadmap(u"es"_s));
        ASSERT_TRUE(waitUntil(
            [&] { return cubit->state().roadmap && cubit->state().roadmap->id == u"rm-cloud"; }));

        // A dropped copy starts with a loading state that has no roadmap, so the first state
        // cannot simply be taken.
        const auto firstShown =
            std::find_if(states().cbegin(), states().cend(),
                         [](const RoadmapState &state) { return state.roadmap.has_value(); });
        ASSERT_NE(firstShown, states().cend());
        EXPECT_EQ(firstShown->roadmap->id, row.shownFromCache ? u"rm-local"_s : u"rm-cloud"_s);
        EXPECT_EQ(states().first().isLoading, !row.shownFromCache);
        // Either way the cloud is asked, by language and user once the cached id finds nothing,
        // and its copy replaces the cached one.
        EXPECT_EQ(store.byId, row.shownFromCache ? QStringList{u"rm-local"_s} : QStringList());
        EXPECT_EQ(store.byLanguage, QStringList{u"es/learner-1"_s});
        EXPECT_EQ(cachedRoadmap()->id, u"rm-cloud"_s);
    }
}

TEST_F(RoadmapCubitTest, AnUnreadableCacheEntryIsRemovedAndTheCloudAnswersWithoutAnError) {
    cache(u"roadmap_obj_learner-1_es"_s, u"{not json"_s);
    store.roadmaps = {cloudRoadmap({step(kPending)})};

    run(cubit->loadRoadmap(u"es"_s));

    // Two states exactly: loading, then the cloud's roadmap. The check is fatal because both are
    // indexed below.
    ASSERT_EQ(states().size(), 2);
    EXPECT_EQ(states()[0], RoadmapState().copyWith({.isLoading = set(true)}));
    EXPECT_EQ(states()[1], RoadmapState().copyWith({.roadmap = set(store.roadmaps[0])}));
    EXPECT_EQ(cachedRoadmap(), store.roadmaps[0]);
    EXPECT_EQ(cached(u"roadmap_id_learner-1_es"_s), u"rm-1"_s);
}

TEST_F(RoadmapCubitTest, APlainLoadWaitsForNothingWhileALoadRunsAndAForcedOneRuns) {
    store.roadmaps = {cloudRoadmap({step(kPending)})};
    TestGate cloudAnswers;
    store.readGate = &cloudAnswers;

    // The task runs up to the held cloud read as soon as it is called, so the loading flag is
    // already set on the next line.
    auto first = cubit->loadRoadmap(u"es"_s);
    ASSERT_TRUE(cubit->state().isLoading);
    // Comes back at once although the gate is shut, and the cloud has still been asked just once.
    run(cubit->loadRoadmap(u"es"_s));
    EXPECT_EQ(store.byLanguage.size(), 1);
    auto forced = cubit->loadRoadmap(u"es"_s, {.force = true});
    EXPECT_EQ(store.byLanguage.size(), 2);

    cloudAnswers.open();
    // Both tasks are finished inside the test, because they wait at a gate that is local to it.
    run(std::move(first));
    run(std::move(forced));
    // Comparing the whole state shows that two overlapping loads leave no loading flag behind.
    EXPECT_EQ(cubit->state(), RoadmapState().copyWith({.roadmap = set(store.roadmaps[0])}));
}

TEST_F(RoadmapCubitTest, ALoadThatFindsNothingWithoutALevelLeavesTheErrorAsItWas) {
    // A level of blanks counts as none, which leaves an error on the state for the load below to
    // meet.
    run(cubit->generateRoadmap(u"  "_s, u"es"_s));
    const std::optional<QString> error = cubit->state().error;
    ASSERT_EQ(error, u"Cannot generate roadmap without a CEFR level"_s);

    // Neither the cache nor the cloud has a roadmap, and no level is passed, so there is nothing
    // to generate from.
    run(cubit->loadRoadmap(u"es"_s));

    EXPECT_EQ(cubit->state(), RoadmapState().copyWith({.error = set(*error)}));
    EXPECT_TRUE(genUi.requests.isEmpty());
}

TEST_F(RoadmapCubitTest, ALoadThatFindsNothingGeneratesTheFirstRoadmapOfTheGivenLevel) {
    genUi.answers.enqueue(generatedSteps(1));

    run(cubit->loadRoadmap(u"es"_s, {.cefrLevel = u" b1 "_s}));

    // The level reaches the generator trimmed and in capitals: " b1 " becomes "B1". The 0 says
    // that no steps exist yet.
    EXPECT_EQ(genUi.requests, (QList<ScriptedGenUi::Request>{{u"B1"_s, u"es"_s, 0}}));
    ASSERT_EQ(store.saved.size(), 1);
    // The generated roadmap had no user, language or level, so these three values were added
    // before it was saved.
    EXPECT_EQ(store.saved[0].userId, u"learner-1"_s);
    EXPECT_EQ(store.saved[0].targetLanguage, u"es"_s);
    EXPECT_EQ(store.saved[0].cefrLevel, u"B1"_s);
    // The copy from the cloud is used for comparison because it has an id, which the generated one
    // lacked.
    const Roadmap stored = store.roadmaps[0];
    const RoadmapState loading = RoadmapState().copyWith({.isLoading = set(true)});
    // The generating flag falls when the roadmap appears, while the loading flag stays up for one
    // more state. Code that shows progress will therefore meet a roadmap that is still marked as
    // loading.
    EXPECT_EQ(states(), (QList{loading, loading.copyWith({.isGenerating = set(true)}),
                               loading.copyWith({.roadmap = set(stored)}),
                               RoadmapState().copyWith({.roadmap = set(stored)})}));
    EXPECT_EQ(cachedRoadmap(), stored);
    EXPECT_EQ(cached(u"roadmap_id_learner-1_es"_s), stored.id);
}

TEST_F(RoadmapCubitTest, AFirstGenerationThatFailsShowsItsText) {
    struct Case {
        const char *why;
        QString level;
        std::optional<Roadmap> generated;
        std::exception_ptr saveFailure;
        QString error;
    };
    for (const Case &row :
         {Case{"a blank level", u" "_s, generatedSteps(1), nullptr,
               u"Cannot generate roadmap without a CEFR level"_s},
          Case{"the generator answers nothing", u"a2"_s, std::nullopt, nullptr,
               u"Failed to generate roadmap"_s},
          Case{"the cloud refuses to store it", u"a2"_s, generatedSteps(1),
               std::make_exception_ptr(Exception(u"saveRoadmap failed: Unauthorized"_s)),
               u"Exception: saveRoadmap failed: Unauthorized"_s}}) {
        SCOPED_TRACE(row.why);
        // The blank level fails before the generator is asked, so its answer stays in the queue.
        // Without this line the second row would receive that roadmap and succeed.
        genUi.answers.clear();
        genUi.answers.enqueue(row.generated);
        store.saveFailure = row.saveFailure;

        run(cubit->generateRoadmap(row.level, u"es"_s));

        // Each row replaces the error of the row before and leaves no loading or generating flag
        // set. A thrown failure is shown with its "Exception: " prefix.
        EXPECT_EQ(cubit->state(), RoadmapState().copyWith({.error = set(row.error)}));
        EXPECT_EQ(cachedRoadmap(), std::nullopt);
    }
}

TEST_F(RoadmapCubitTest, TheCacheIsWrittenUnderTheOwnerAndTheOldUnscopedKeysGo) {
    signOut();  // the owner of local data is now the guest
    cache(u"roadmap_obj_es"_s, u"{}"_s);
    cache(u"roadmap_id_es"_s, u"rm-old"_s);
    genUi.answers.enqueue(generatedSteps(1));

    run(cubit->generateRoadmap(u"A1"_s, u"es"_s));

    EXPECT_EQ(cachedRoadmap(u"guest"_s), store.roadmaps[0]);
    // The new roadmap's id, not the rm-old found under the unscoped key: the old entries are
    // removed without being carried over.
    EXPECT_EQ(cached(u"roadmap_id_guest_es"_s), u"roadmap-1"_s);
    EXPECT_EQ(cached(u"roadmap_obj_es"_s), std::nullopt);
    EXPECT_EQ(cached(u"roadmap_id_es"_s), std::nullopt);
}

// Its `show` hides the fixture's. It leaves the cache, the recorded states and the requests as
// they are, and keeps the generator held, so a fully completed roadmap is still updating when
// `show` returns.
class RoadmapGrowthTest : public RoadmapCubitTest {
protected:
    // Shows `roadmap` as a load from the cloud does, with growth held at the generator.
    void show(const Roadmap &roadmap) {
        store.roadmaps = {roadmap};
        // Set before the load, because the load itself starts growth when every step is complete.
        genUi.gate = &generator;
        run(cubit->loadRoadmap(u"es"_s));
        ASSERT_EQ(cubit->state().roadmap, roadmap);
    }

    TestGate generator;
};

TEST_F(RoadmapGrowthTest, EverythingCompleteGrowsByTheGeneratedStepsOnTheRoadmapOnShow) {
    const Roadmap done = cloudRoadmap({step(kDone), step(kDone)});
    show(done);
    ASSERT_TRUE(cubit->state().isUpdating);

    // Queued while the request waits at the gate, so it is there when the generator goes on.
    genUi.answers.enqueue(generatedSteps(2));
    generator.open();
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isUpdating; }));

    // The two finished steps stay in front and the two new ones follow, which makes four.
    const Roadmap grown = done.copyWith({.steps = set(done.steps + generatedSteps(2).steps)});
    EXPECT_EQ(cubit->state(), RoadmapState().copyWith({.roadmap = set(grown)}));
    EXPECT_EQ(genUi.requests, (QList<ScriptedGenUi::Request>{{u"A2"_s, u"es"_s, 2}}));
    // The cloud receives the whole grown roadmap rather than just the added steps.
    EXPECT_EQ(store.updated, QList{grown});
    EXPECT_EQ(cachedRoadmap(), grown);
}

TEST_F(RoadmapGrowthTest, GrowthRunsOneAtATimeAndNeverPastTheLevelTotal) {
    Roadmap open = cloudRoadmap({step(kDone), step(kPending)});
    show(open);
    EXPECT_FALSE(cubit->state().isUpdating);
    // A plain call does nothing while a step is open. Passing true, as below, skips that condition
    // but not the other limits.
    run(cubit->fetchMoreSteps());
    EXPECT_TRUE(genUi.requests.isEmpty()) << "a step is still open";

    auto growing = cubit->fetchMoreSteps(true);
    EXPECT_TRUE(cubit->state().isUpdating);
    run(cubit->fetchMoreSteps(true));
    EXPECT_EQ(genUi.requests.size(), 1) << "one growth at a time, even forced";
    generator.open();
    run(std::move(growing));
    EXPECT_FALSE(cubit->state().isUpdating);

    Roadmap full = cloudRoadmap({step(kDone), step(kDone)}, u"rm-full"_s);
    // Two steps of a level total of two leave no room, so even a forced call must stop before the
    // generator.
    full.totalStepsInLevel = 2;
    // Takes away the open roadmap cached earlier, so that the id entry written next leads the load
    // to the full one.
    forgetCache();
    cache(u"roadmap_id_learner-1_es"_s, u"rm-full"_s);
    store.roadmaps = {full};
    run(cubit->loadRoadmap(u"es"_s, {.force = true}));
    ASSERT_EQ(cubit->state().roadmap, full);
    run(cubit->fetchMoreSteps(true));
    EXPECT_EQ(genUi.requests.size(), 1) << "the level has no more steps";
}

TEST_F(RoadmapGrowthTest, AGeneratorThatTakesLongerThanSixtySecondsIsDropped) {
    const Roadmap done = cloudRoadmap({step(kDone)});
    show(done);
    ASSERT_TRUE(cubit->state().isUpdating);

    // 59 s is still within the limit, and 2 s more makes 61 s. The waits around these steps use
    // real time and only let events run.
    time.advance(59s);
    EXPECT_FALSE(waitUntil([&] { return !cubit->state().isUpdating; }, 100ms));
    time.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isUpdating; }));
    // The growth is given up without an error, and the roadmap stays as it was.
    EXPECT_EQ(cubit->state(), RoadmapState().copyWith({.roadmap = set(done)}));

    // The answer now comes after the growth was given up, and must reach neither the state nor the
    // cloud.
    genUi.answers.enqueue(generatedSteps(1));
    generator.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(cubit->state().roadmap, done);
    EXPECT_TRUE(store.updated.isEmpty());
}

TEST_F(RoadmapGrowthTest, NewStepsAreDroppedWhenTheRoadmapChangedOrCouldNotBeStored) {
    struct Case {
        const char *why;
        bool replaceRoadmap;
        std::exception_ptr updateFailure;
    };
    for (const Case &row : {Case{"another roadmap is on show", true, nullptr},
                            Case{"the cloud refuses the grown roadmap", false,
                                 std::make_exception_ptr(Exception(u"updateRoadmap failed"_s))}}) {
        SCOPED_TRACE(row.why);
        cubit = makeCubit();
        forgetCache();
        TestGate held;
        genUi.gate = &held;
        store = MemoryRoadmapStore();
        store.updateFailure = row.updateFailure;
        const Roadmap done = cloudRoadmap({step(kDone)});
        store.roadmaps = {done};
        run(cubit->loadRoadmap(u"es"_s));
        ASSERT_TRUE(cubit->state().isUpdating);
        Roadmap expected = done;
        if (row.replaceRoadmap) {
            // Has an open step, so loading it starts no growth of its own that could blur the
            // result.
            expected = cloudRoadmap({step(kPending)}, u"rm-other"_s);
            cache(expected);
            // With the cloud empty, checking the cached roadmap against it cannot put rm-1 back on
            // show.
            store.roadmaps.clear();
            run(cubit->loadRoadmap(u"es"_s, {.force = true}));
            ASSERT_EQ(cubit->state().roadmap, expected);
        }

        // These steps were asked for on behalf of rm-1. In the first row they arrive while
        // rm-other is on show and must not be added to it.
        genUi.answers.enqueue(generatedSteps(1));
        held.open();
        ASSERT_TRUE(waitUntil([&] { return !cubit->state().isUpdating; }));

        // The refused update leaves no error on the state either, and the cache keeps the roadmap
        // without the new steps.
        EXPECT_EQ(cubit->state(), RoadmapState().copyWith({.roadmap = set(expected)}));
        EXPECT_EQ(cachedRoadmap(), expected);
    }
}

TEST_F(RoadmapGrowthTest, ARoadmapWithoutTargetLanguageStopsGrowingQuietly) {
    Roadmap broken = cloudRoadmap({step(kDone)});
    broken.targetLanguage.reset();
    // Lets the load find the roadmap by id, since it names no language to be searched by.
    cache(u"roadmap_id_learner-1_es"_s, u"rm-1"_s);
    store.roadmaps = {broken};
    genUi.gate = &generator;

    run(cubit->loadRoadmap(u"es"_s));
    run(cubit->fetchMoreSteps(true));

    EXPECT_EQ(cubit->state(), RoadmapState().copyWith({.roadmap = set(broken)}));
    // Neither the growth check of the load nor the forced call gets as far as the generator.
    EXPECT_TRUE(genUi.requests.isEmpty());
}

TEST_F(RoadmapCubitTest, EachStepIsLookedAheadOnceAndAgainOnlyAfterARaisedFailure) {
    store.roadmaps = {cloudRoadmap({step(kDone), step(kPending), step(kPending)})};
    // One failure is queued, and the first look-ahead takes it. Step 1 therefore fails while step
    // 2 succeeds, and the second load asks for step 1 alone, which gives three requests.
    store.nodeFailures.enqueue(std::make_exception_ptr(Exception(u"offline"_s)));

    run(cubit->loadRoadmap(u"es"_s));
    run(cubit->loadRoadmap(u"es"_s, {.force = true}));

    using Request = MemoryRoadmapStore::NodeRequest;
    EXPECT_EQ(store.nodeRequests,
              (QList<Request>{
                  {u"rm-1"_s, 1, u"en"_s}, {u"rm-1"_s, 2, u"en"_s}, {u"rm-1"_s, 1, u"en"_s}}));
}

TEST_F(RoadmapCubitTest, AClosedOrDestroyedHolderPublishesNothingAfterItsWaits) {
    cache(cloudRoadmap({step(kPending)}));
    store.roadmaps = {cloudRoadmap({step(kDone)})};
    TestGate cloudAnswers;
    store.readGate = &cloudAnswers;

    run(cubit->loadRoadmap(u"es"_s));
    const qsizetype before = states().size();
    // Closed while the cloud's answer is still held, so the load has to notice on resuming that it
    // may no longer publish.
    cubit->close();
    cloudAnswers.open();
    EXPECT_FALSE(waitUntil([&] { return states().size() > before; }, 100ms));
    EXPECT_EQ(states().size(), before);
    EXPECT_EQ(cachedRoadmap()->steps[0].status, kPending) << "a closed holder writes nothing";

    TestGate again;
    // The first gate is already open, so a new one is needed to hold the second read.
    store.readGate = &again;
    auto other = makeCubit();
    run(other->loadRoadmap(u"es"_s));
    // Destroys the cubit while its read is waiting. The answer then arrives for an object that no
    // longer exists and must not touch it.
    other.reset();
    again.open();
    (void)waitUntil([] { return false; }, 100ms);
    // One request from each of the two cubits, and none after the second was destroyed.
    EXPECT_EQ(store.byId.size(), 2);
}

}  // namespace
