/*
 * Drives an OfflineCubit over the real content service of an OfflineDevice, whose sessions and
 * connection are fakes. Tests start a download, deletion or settings change and wait for its task
 * with runTask, then read the cubit's current state or the sequence a StateRecorder collected from
 * stateChanged. The initial load has to be finished first, otherwise its state changes would mix
 * with those under test. The two OfflineStateTest cases need no device, as they check formatting
 * and step matching on plain state values.
 */
#include "offline/offline_cubit.h"

#include <gtest/gtest.h>

#include "offline/offline_fixture.h"
#include "support/state_recorder.h"
#include "support/wait_until.h"

using namespace Qt::StringLiterals;

namespace {

RoadmapStep contentStep(const QString &title, const QString &kind, const QString &id) {
    RoadmapStep s;
    s.title = title;
    s.contentType = kind;
    s.generatedContentId = id;
    return s;
}

Roadmap roadmapOfOfflineCubit(QList<RoadmapStep> steps) {
    Roadmap roadmap;
    roadmap.steps = std::move(steps);
    return roadmap;
}

// "downloading progress title" of each state, progress to two places.
QStringList downloadsOf(const QList<OfflineState> &states) {
    QStringList lines;
    for (const OfflineState &s : states) {
        lines.append((s.isDownloading ? u"on "_s : u"off "_s) +
                     QString::number(s.downloadProgress, 'f', 2) + u' ' +
                     s.currentDownloadTitle.value_or(u"-"_s));
    }
    // Removes repeats anywhere in the list, not just neighbouring ones, so states that differ in
    // other fields, such as the loading flag or the catalogue, leave a single line. A return to an
    // earlier combination would not show either.
    lines.removeDuplicates();
    return lines;
}

class OfflineCubitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cubit loads its catalogue asynchronously after construction. A timeout here is a
        // fatal failure in SetUp, so GoogleTest skips the test body.
        ASSERT_TRUE(waitUntil([&] { return !_cubit.state().isLoading; }));
    }

    // Declared before the cubit because the cubit is built from its service and connection;
    // destruction runs in reverse, so the cubit goes first.
    OfflineDevice _d{u"user-1"_s};
    OfflineCubit _cubit{_d.service, _d.connectivity};
};

TEST_F(OfflineCubitTest, StartsFollowingTheConnectionAndReadsTheCatalogue) {
    EXPECT_EQ(_d.connectivity.follows, 1);
    EXPECT_TRUE(_cubit.state().cachedItems.isEmpty());
    EXPECT_EQ(_cubit.state().settings, OfflineSettings{});
    // Attached after SetUp has waited for the load, so the single announcement below accounts for
    // exactly one recorded state.
    StateRecorder<OfflineState> states(_cubit, &OfflineCubit::stateChanged);
    _d.connectivity.announce(false);
    ASSERT_EQ(states.size(), 1);
    EXPECT_FALSE(states.last().isOnline);
}

TEST_F(OfflineCubitTest, ASuccessfulDownloadEndsAtOneAndListsTheEntries) {
    StateRecorder<OfflineState> states(_cubit, &OfflineCubit::stateChanged);
    const Roadmap roadmap =
        roadmapOfOfflineCubit({contentStep(u"Letters"_s, u"reading"_s, u"rs-1"_s)});
    const auto outcome = runTask(_cubit.downloadCurrentAndNext(roadmap));
    EXPECT_EQ(*outcome.value, CascadeDownloadResult::success);
    // Progress stays at 1.00 after the download stops, while the title is dropped: the closing
    // line is "off 1.00 -".
    EXPECT_EQ(downloadsOf(states.states()),
              (QStringList{u"on 0.00 Preparing..."_s, u"on 0.10 Letters"_s, u"on 0.37 Letters"_s,
                           u"on 0.73 Letters"_s, u"on 1.00 Letters"_s, u"off 1.00 -"_s}));
    ASSERT_EQ(states.last().cachedItems.size(), 1);
    EXPECT_EQ(states.last().cachedItems.first().contentId, u"rs-1"_s);
    EXPECT_GT(states.last().storageUsedBytes, 0);
}

TEST_F(OfflineCubitTest, AnyOtherResultEndsAtZero) {
    // Wi-Fi alone is missing; the device still counts as online. With the default
    // wifiOnlyDownloads setting that is enough to refuse the download.
    _d.connectivity.wifi = false;
    const auto outcome = runTask(_cubit.downloadCurrentAndNext(
        roadmapOfOfflineCubit({contentStep(u"Letters"_s, u"reading"_s, u"rs-1"_s)})));
    EXPECT_EQ(*outcome.value, CascadeDownloadResult::wifiRequired);
    EXPECT_FALSE(_cubit.state().isDownloading);
    EXPECT_EQ(_cubit.state().downloadProgress, 0.0);
    EXPECT_FALSE(_cubit.state().currentDownloadTitle);
}

TEST_F(OfflineCubitTest, ASecondDownloadWhileOneRunsIsBusyAndChangesNothing) {
    TestGate gate;
    // Holds the audio fetch until the gate opens, which keeps the first download running for as
    // long as the test needs.
    _d.listening.audioGate = &gate;
    const Roadmap roadmap =
        roadmapOfOfflineCubit({contentStep(u"Market"_s, u"listening"_s, u"ls-1"_s)});
    auto first = startTask(_cubit.downloadCurrentAndNext(roadmap));
    // A recorded fetch proves the first download has reached the gate. Its state then stands
    // still, so the snapshot below can be compared later.
    ASSERT_TRUE(waitUntil([&] { return !_d.listening.fetches.isEmpty(); }));
    const OfflineState during = _cubit.state();
    EXPECT_TRUE(during.isDownloading);

    EXPECT_EQ(*runTask(_cubit.downloadCurrentAndNext(roadmap)).value, CascadeDownloadResult::busy);
    // While busy, preloading completes without an error and without a result to inspect, so the
    // unchanged state is the evidence that it did nothing.
    ASSERT_TRUE(runTask(_cubit.preloadRoadmapLessons(roadmap)).ok());
    EXPECT_EQ(_cubit.state(), during);

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }));
    EXPECT_EQ(*first.outcome->value, CascadeDownloadResult::success);
}

TEST_F(OfflineCubitTest, FailuresBecomeTheErrorTextsAndTheNextChangeClearsThem) {
    // The fake keeps throwing this exception at each Wi-Fi check, so it serves both the download
    // and the preload below.
    _d.connectivity.wifiFailure = std::make_exception_ptr(StateError(u"no links"_s));
    const auto outcome = runTask(_cubit.downloadCurrentAndNext(
        roadmapOfOfflineCubit({contentStep(u"Letters"_s, u"reading"_s, u"rs-1"_s)})));
    EXPECT_EQ(*outcome.value, CascadeDownloadResult::currentFailed);
    EXPECT_EQ(_cubit.state().error, u"Failed to download: Bad state: no links"_s);
    EXPECT_FALSE(_cubit.state().isDownloading);

    // Even an empty roadmap gets as far as the Wi-Fi check. The task itself ends without an
    // exception, because the failure is turned into the state's error text, with a different
    // prefix from the one above.
    ASSERT_TRUE(runTask(_cubit.preloadRoadmapLessons(roadmapOfOfflineCubit({}))).ok());
    EXPECT_EQ(_cubit.state().error, u"Failed to download content: Bad state: no links"_s);

    // The change has to reach both the service, which applies the rule, and the state, which the
    // interface shows; it also removes the old error.
    _cubit.updateSettings(_cubit.state().settings.copyWith({.wifiOnlyDownloads = set(false)}));
    EXPECT_FALSE(_cubit.state().error);
    EXPECT_FALSE(_d.service.settings().wifiOnlyDownloads);
    EXPECT_FALSE(_cubit.state().settings.wifiOnlyDownloads);
}

TEST_F(OfflineCubitTest, PreloadFollowsTheProgressStreamAndEndsDone) {
    StateRecorder<OfflineState> states(_cubit, &OfflineCubit::stateChanged);
    ASSERT_TRUE(runTask(_cubit.preloadRoadmapLessons(roadmapOfOfflineCubit(
                            {contentStep(u"Letters"_s, u"reading"_s, u"rs-1"_s)})))
                    .ok());
    EXPECT_EQ(states.states().first().currentDownloadTitle, u"Preparing..."_s);
    EXPECT_FALSE(states.last().isDownloading);
    EXPECT_EQ(states.last().downloadProgress, 1.0);
    EXPECT_EQ(states.last().cachedItems.size(), 1);
}

TEST_F(OfflineCubitTest, DeleteCleanupAndClearReloadTheCatalogue) {
    // One listening and one reading step give two entries, so the deletion below can be told apart
    // from clearing everything.
    ASSERT_EQ(*runTask(_cubit.downloadCurrentAndNext(roadmapOfOfflineCubit(
                           {contentStep(u"Market"_s, u"listening"_s, u"ls-1"_s),
                            contentStep(u"Letters"_s, u"reading"_s, u"rs-1"_s)})))
                   .value,
              CascadeDownloadResult::success);
    ASSERT_EQ(_cubit.state().cachedItems.size(), 2);
    ASSERT_TRUE(runTask(_cubit.deleteContent(u"ls-1"_s)).ok());
    ASSERT_EQ(_cubit.state().cachedItems.size(), 1);
    // The remaining entry was saved at the fixture's fixed time and has not expired, so cleaning
    // up leaves the count at one.
    ASSERT_TRUE(runTask(_cubit.cleanupExpired()).ok());
    EXPECT_EQ(_cubit.state().cachedItems.size(), 1);
    ASSERT_TRUE(runTask(_cubit.clearAllContent()).ok());
    EXPECT_TRUE(_cubit.state().cachedItems.isEmpty());
    EXPECT_EQ(_cubit.state().storageUsedBytes, 0);
    EXPECT_FALSE(_cubit.state().isLoading);
}

TEST(OfflineStateTest, FormatsBytesAndTheWarningThreshold) {
    // The unit is chosen from the raw byte count before rounding: 1048575 is still below 1024 *
    // 1024, so it is divided by 1024 and rounds to "1024.0 KB" instead of becoming "1.0 MB".
    const QList<std::pair<qint64, QString>> cases{
        {0, u"0 B"_s},       {1023, u"1023 B"_s},       {1024, u"1.0 KB"_s},
        {1536, u"1.5 KB"_s}, {1048575, u"1024.0 KB"_s}, {1048576, u"1.0 MB"_s}};
    for (const auto &[bytes, text] : cases) EXPECT_EQ(OfflineState::formatBytes(bytes), text);
    OfflineState state;
    EXPECT_EQ(state.formattedMaxStorage(), u"100 MB"_s);
    // The threshold is exclusive: exactly 80 percent gives no warning, 80.1 does.
    state.storagePercent = 80.0;
    EXPECT_FALSE(state.storageNearlyFull());
    state.storagePercent = 80.1;
    EXPECT_TRUE(state.storageNearlyFull());
}

TEST(OfflineStateTest, AStepIsMatchedByItsContentIdOrItsPosition) {
    OfflineState state;
    OfflineContentItem byId;
    byId.contentId = u"rs-1"_s;
    OfflineContentItem byPosition;
    // An entry for a step without a content id is keyed by position, "step_" plus the index
    // exactly as passed in.
    byPosition.contentId = u"step_4"_s;
    state.cachedItems = {byId, byPosition};
    EXPECT_EQ(OfflineCubit::entryFor(state, contentStep(u"a"_s, u"reading"_s, u"rs-1"_s), 0), byId);
    RoadmapStep without;
    // Index 4 yields "step_4" and finds the second entry; index 3 yields "step_3", which is not in
    // the list, so the result is empty.
    EXPECT_EQ(OfflineCubit::entryFor(state, without, 4), byPosition);
    EXPECT_FALSE(OfflineCubit::entryFor(state, without, 3));
}

}  // namespace
