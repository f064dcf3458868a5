/*
 * Exercises the offline content service on a test device whose backend answers, link state and
 * clock the tests control. The table test covers the cascade of current and next step: what it
 * returns, what it reports and what the catalogue holds afterwards. The tests after it cover
 * failure marking, storage totals, ids used as folder names, separate owners, expiry and
 * preloading. Helpers turn reports and entries into short strings, so whole lists are compared at
 * once.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/diagnostics.h"
#include "offline/offline_fixture.h"
#include "support/roadmap_builders.h"

using namespace Qt::StringLiterals;

namespace {

// kind and contentId are optional because a step may have neither. The default status pending
// makes the step a candidate for download.
RoadmapStep kindStep(const QString &title, std::optional<QString> kind,
                     std::optional<QString> contentId, const QString &status = u"pending"_s) {
    RoadmapStep s;
    s.title = title;
    s.description = title + u" description";
    s.contentType = std::move(kind);
    s.generatedContentId = std::move(contentId);
    s.status = status;
    return s;
}

Roadmap roadmapOfOfflineContentService(QList<RoadmapStep> steps) {
    Roadmap roadmap;
    roadmap.id = u"rm-1"_s;
    roadmap.steps = std::move(steps);
    return roadmap;
}

// The ids rs-1 and ls-1 name sessions the device can return; an id such as gone has none, which is
// how rows bring about a failure.
const RoadmapStep kReading = kindStep(u"Letters"_s, u"reading"_s, u"rs-1"_s);
const RoadmapStep kListening = kindStep(u"Market"_s, u"listening"_s, u"ls-1"_s);
// Completed, so the cascade passes over it, but it keeps its position: the step after it is still
// step_1.
const RoadmapStep kDone = kindStep(u"Hello"_s, u"lesson"_s, u"sc-0"_s, u"completed"_s);

// "title fraction" for each report, fractions to four places.
QStringList reportsOf(const QList<std::pair<QString, double>> &reports) {
    QStringList lines;
    for (const auto &[title, fraction] : reports)
        lines.append(title + u' ' + QString::number(fraction, 'f', 4));
    return lines;
}

// "content id: type status size" of each catalogue entry.
QStringList catalogueOf(const QList<OfflineContentItem> &items) {
    QStringList lines;
    for (const OfflineContentItem &item : items) {
        lines.append(item.contentId + u": " + offlineContentTypeName(item.contentType) + u' ' +
                     offlineDownloadStatusName(item.status) + u' ' +
                     QString::number(item.sizeBytes));
    }
    // Sorted, so the result does not depend on the order in which the catalogue returns its
    // entries. Expected lists must be written in this order, ls-1 before rs-1.
    lines.sort();
    return lines;
}

// Rows are filled by position and leave trailing fields to their defaults, so swapping two of the
// flags or lists would change the meaning of rows without a compile error. The flags come as
// online, wifi, wifiOnly.
struct CascadeCase {
    const char *name;
    QList<RoadmapStep> steps;
    CascadeDownloadResult result;
    // A step's own fraction f is squeezed into its share of the range. With a next step, the
    // current one reports f / 2 and the next 0.5 + f / 2: a reading fraction of 0.37 shows as
    // 0.1850 in the first place and as 0.6850 in the second. A sole step reports f unchanged.
    QStringList reports;
    // An entry is listed under the step's content id, or under step_ and the position when the
    // step has none: Talk after kDone becomes step_1. Such marker entries have size 0.
    QStringList catalogue;
    bool online = true;
    bool wifi = true;
    bool wifiOnly = true;
    // Saved before the download, and then marked failed when listed in `failedBefore`.
    QStringList savedBefore = {};
    QStringList failedBefore = {};
};

class OfflineCascadeTest : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(OfflineCascadeTest, DownloadsTheCurrentAndTheNextStep) {
    const CascadeCase &c = GetParam();
    OfflineDevice d(u"user-1"_s);
    d.connectivity.online = c.online;
    d.connectivity.wifi = c.wifi;
    d.service.setSettings(d.service.settings().copyWith({.wifiOnlyDownloads = set(c.wifiOnly)}));
    for (const QString &id : c.savedBefore) {
        // The size 3 tells an untouched entry from a fresh download, which would show the real
        // size.
        ASSERT_TRUE(runTask(d.catalogue.saveContent({.contentId = id,
                                                     .contentType = OfflineContentType::reading,
                                                     .title = u"Before"_s,
                                                     .sizeBytes = 3}))
                        .ok());
    }
    for (const QString &id : c.failedBefore) ASSERT_TRUE(runTask(d.catalogue.markFailed(id)).ok());
    QList<std::pair<QString, double>> reports;
    OfflineContentService::Progress progress = [&reports](const QString &title, double f) {
        reports.append({title, f});
    };

    const auto outcome = runTask(
        d.service.downloadCurrentAndNext(progress, roadmapOfOfflineContentService(c.steps)));
    // A cascade that downloads nothing or fails halfway is still an ok outcome; the reason is in
    // its value.
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(toString(*outcome.value), toString(c.result));
    EXPECT_EQ(reportsOf(reports), c.reports);
    EXPECT_EQ(catalogueOf(d.items()), c.catalogue);
}

// The saved size is that of the session's JSON, so it is worked out here from the same fields as
// the rs-1 session the device returns. A change to that session has to be repeated here.
const QString kReadingSize = QString::number([] {
    ReadingSession text;
    text.id = u"rs-1"_s;
    text.title = u"La carta"_s;
    text.topic = u"letters"_s;
    text.content = u"Querida Ana"_s;
    return text.toJson().toJsonString().size();
}());

// A missing link is decided before the Wi-Fi rule, so a row with both flags false gives offline. A
// next step without content still leaves the current one only half of the range. A current step
// that fails ends the cascade, while a failing next step keeps what the current one saved. A
// current step already saved reports 0.5 once and keeps size 3, unless it was marked failed, when
// it is fetched again. A completed step with a pending mandatory satellite still counts as
// current.
INSTANTIATE_TEST_SUITE_P(
    Roadmaps, OfflineCascadeTest,
    ::testing::Values(
        CascadeCase{
            "ReadingThenListening",
            {kDone, kReading, kListening},
            CascadeDownloadResult::success,
            {u"Letters 0.0500"_s, u"Letters 0.1850"_s, u"Letters 0.3650"_s, u"Letters 0.5000"_s,
             u"Market 0.5500"_s, u"Market 0.6400"_s, u"Market 0.7975"_s, u"Market 0.9550"_s,
             u"Market 1.0000"_s},
            {u"ls-1: listening downloaded 9"_s, u"rs-1: reading downloaded " + kReadingSize}},
        CascadeCase{"LastStepMarkerOverTheWholeRange",
                    {kDone, kindStep(u"Talk"_s, std::nullopt, std::nullopt)},
                    CascadeDownloadResult::success,
                    {u"Talk 0.1000"_s, u"Talk 1.0000"_s},
                    {u"step_1: roadmapStep downloaded 0"_s}},
        CascadeCase{
            "NextWithoutContent",
            {kReading, kindStep(u"Later"_s, u"listening"_s, u""_s)},
            CascadeDownloadResult::nextNotReady,
            {u"Letters 0.0500"_s, u"Letters 0.1850"_s, u"Letters 0.3650"_s, u"Letters 0.5000"_s},
            {u"rs-1: reading downloaded " + kReadingSize}},
        CascadeCase{"OfflineEvenWhenWifiOnly",
                    {kReading},
                    CascadeDownloadResult::offline,
                    {},
                    {},
                    false,
                    false},
        CascadeCase{"WifiOnlyWithoutWifi",
                    {kReading},
                    CascadeDownloadResult::wifiRequired,
                    {},
                    {},
                    true,
                    false},
        CascadeCase{
            "AnyLinkWhenWifiIsNotRequired",
            {kReading},
            CascadeDownloadResult::success,
            {u"Letters 0.1000"_s, u"Letters 0.3700"_s, u"Letters 0.7300"_s, u"Letters 1.0000"_s},
            {u"rs-1: reading downloaded " + kReadingSize},
            true,
            false,
            false},
        CascadeCase{
            "EverythingComplete", {kDone, kDone}, CascadeDownloadResult::nothingToDownload, {}, {}},
        CascadeCase{"MandatorySatelliteKeepsTheStepCurrent",
                    {kindStep(u"Hello"_s, u"lesson"_s, u"sc-0"_s, u"completed"_s)
                         .copyWith({.satelliteSteps = set(QList<RoadmapSatelliteStep>{
                                        satellite(true, u"pending"_s)})})},
                    CascadeDownloadResult::success,
                    {u"Hello 0.1000"_s, u"Hello 1.0000"_s},
                    {u"sc-0: roadmapStep downloaded 0"_s}},
        CascadeCase{"CurrentSessionNotReturned",
                    {kindStep(u"Gone"_s, u"listening"_s, u"gone"_s), kReading},
                    CascadeDownloadResult::currentFailed,
                    {u"Gone 0.0500"_s},
                    {}},
        CascadeCase{"NextSessionNotReturned",
                    {kReading, kindStep(u"Gone"_s, u"reading"_s, u"gone"_s)},
                    CascadeDownloadResult::nextFailed,
                    {u"Letters 0.0500"_s, u"Letters 0.1850"_s, u"Letters 0.3650"_s,
                     u"Letters 0.5000"_s, u"Gone 0.5500"_s, u"Gone 0.6850"_s},
                    {u"rs-1: reading downloaded " + kReadingSize}},
        CascadeCase{"CurrentAlreadySavedIsOnlyReported",
                    {kReading, kindStep(u"Talk"_s, u"lesson"_s, u"sc-1"_s)},
                    CascadeDownloadResult::success,
                    {u"Letters 0.5000"_s, u"Talk 0.5500"_s, u"Talk 1.0000"_s},
                    {u"rs-1: reading downloaded 3"_s, u"sc-1: roadmapStep downloaded 0"_s},
                    true,
                    true,
                    true,
                    {u"rs-1"_s}},
        CascadeCase{
            "CurrentSavedButFailedIsDownloadedAgain",
            {kReading},
            CascadeDownloadResult::success,
            {u"Letters 0.1000"_s, u"Letters 0.3700"_s, u"Letters 0.7300"_s, u"Letters 1.0000"_s},
            {u"rs-1: reading downloaded " + kReadingSize},
            true,
            true,
            true,
            {u"rs-1"_s},
            {u"rs-1"_s}}),
    [](const ::testing::TestParamInfo<CascadeCase> &info) { return std::string(info.param.name); });

TEST(OfflineContentServiceTest, AFailedStepMarksItsExistingEntryFailed) {
    OfflineDevice d(u"user-1"_s);
    // Saved first because a failure only changes an entry that exists: in the
    // NextSessionNotReturned row nothing was saved under gone, and no failed entry appears.
    ASSERT_TRUE(runTask(d.catalogue.saveContent({.contentId = u"gone"_s,
                                                 .contentType = OfflineContentType::listening,
                                                 .title = u"Old"_s}))
                    .ok());
    diag::ScopedCapture log;
    // The next step is fetched again even when saved, and the backend no longer has it.
    const auto outcome = runTask(d.service.downloadCurrentAndNext(
        {}, roadmapOfOfflineContentService(
                {kReading, kindStep(u"Gone"_s, u"listening"_s, u"gone"_s)})));
    EXPECT_EQ(*outcome.value, CascadeDownloadResult::nextFailed);
    EXPECT_EQ(catalogueOf(d.items()), (QStringList{u"gone: listening failed 0"_s,
                                                   u"rs-1: reading downloaded " + kReadingSize}));
    EXPECT_TRUE(log.contains(u"[OfflineContent] Failed to fetch listening session: gone"));
    EXPECT_TRUE(log.contains(u"[OfflineContent] Cascade: next step failed: "));
}

TEST(OfflineContentServiceTest, ListeningSavesOneFilePerSectionWithAudioAndNeverLogsTheKey) {
    OfflineDevice d(u"user-1"_s);
    ListeningSession session = sampleListeningSession(u"ls-2"_s);
    session.sections.append(session.sections.first());
    // The key looks like a signed address and the device has no audio for it, so section 2 ends
    // without a file. That must not fail the session, and the log may name the section by index
    // but must not show the key.
    session.sections[2].audioKey = u"https://bucket/ls-2/2?X-Amz-Signature=abc"_s;
    d.listening.sessions.insert(session.id, session);
    d.listening.audio.insert(u"listening/ls-1/0"_s, "RIFF-00");
    diag::ScopedCapture log;
    const auto outcome = runTask(d.service.downloadCurrentAndNext(
        {}, roadmapOfOfflineContentService({kindStep(u"Two"_s, u"listening"_s, u"ls-2"_s)})));
    EXPECT_EQ(*outcome.value, CascadeDownloadResult::success);
    const QString folder = d.documents.path() + u"/offline_audio/user-1/ls-2";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"section_0.wav"_s});
    EXPECT_EQ(catalogueOf(d.items()), QStringList{u"ls-2: listening downloaded 7"_s});
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(u"Signature")) << line.toStdString();
    EXPECT_TRUE(log.contains(u"No audio for section 2 of ls-2"));
}

TEST(OfflineContentServiceTest, StorageCountsTheAudioOnceAndTheOtherEntriesBySize) {
    OfflineDevice d(u"user-1"_s);
    ASSERT_EQ(*runTask(d.service.downloadCurrentAndNext(
                           {}, roadmapOfOfflineContentService({kReading, kListening})))
                   .value,
              CascadeDownloadResult::success);
    ASSERT_TRUE(runTask(d.catalogue.saveContent({.contentId = u"m"_s, .sizeBytes = 40})).ok());
    // The 9 bytes of listening audio are on disk and also recorded in the ls-1 entry; adding both
    // would count 18.
    const qint64 expected = 9 + kReadingSize.toLongLong() + 40;
    EXPECT_EQ(*runTask(d.service.getTotalStorageUsed()).value, expected);
    // 104,857,600 bytes is 100 MiB (100 * 1024 * 1024), the budget the percentage is taken from.
    EXPECT_DOUBLE_EQ(*runTask(d.service.getStoragePercentUsed()).value,
                     static_cast<double>(expected) / 104'857'600.0 * 100.0);
    // An oversized store is clamped to the whole budget.
    QFile big(d.documents.path() + u"/offline_audio/user-1/ls-1/extra.bin");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(OfflineContentService::kStorageBudgetBytes + 1));
    big.close();
    EXPECT_DOUBLE_EQ(*runTask(d.service.getStoragePercentUsed()).value, 100.0);
}

TEST(OfflineContentServiceTest, HostileIdsWriteAndDeleteNothingOutsideTheStore) {
    OfflineDevice d(u"user-1"_s);
    const QString root = d.documents.path();
    // ASSERT_TRUE returns from the function it stands in, so the lambda must return void, and a
    // failure leaves the lambda rather than the test.
    const auto plant = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    };
    // Files sit where an id would lead if it were joined to offline_audio/user-1 as it stands:
    // ../x to offline_audio/x, ../../x to x below the root, the absolute path to abs. The user-2
    // file is a neighbour that must survive the clearing as well.
    plant(root + u"/x/section_0.wav");
    plant(root + u"/offline_audio/x/section_0.wav");
    plant(root + u"/offline_audio/user-2/ls-1/section_0.wav");
    plant(root + u"/abs/section_0.wav");
    for (const QString &id :
         {u"../x"_s, u"../../x"_s, QString(root + u"/abs"), u"..\\x"_s, u".."_s}) {
        SCOPED_TRACE(id.toStdString());
        // The step asks for the plain id evil, and the session that comes back carries the hostile
        // id, so the check has to cover the returned id and not just the requested one.
        ListeningSession session = sampleListeningSession(id);
        d.listening.sessions.insert(u"evil"_s, session);
        d.listening.audio.insert(session.sections.first().audioKey.value(), "RIFF");
        const auto outcome = runTask(d.service.downloadCurrentAndNext(
            {}, roadmapOfOfflineContentService({kindStep(u"Evil"_s, u"listening"_s, u"evil"_s)})));
        EXPECT_EQ(*outcome.value, CascadeDownloadResult::currentFailed);
        // Catalogue entries under hostile ids, deleted one by one, expired and all at once.
        ASSERT_TRUE(runTask(d.catalogue.saveContent(
                                {.contentId = id, .contentType = OfflineContentType::listening}))
                        .ok());
        ASSERT_TRUE(runTask(d.service.deleteContent(id)).ok());
    }
    // One entry is left in place to expire. The count of 1 below also shows that the entries saved
    // in the loop were all deleted.
    ASSERT_TRUE(runTask(d.catalogue.saveContent(
                            {.contentId = u"../x"_s, .contentType = OfflineContentType::listening}))
                    .ok());
    d.clock.advanceSeconds(LocalOfflineContentRepository::kExpirySeconds + 1);
    EXPECT_EQ(*runTask(d.service.cleanupExpiredContent()).value, 1);
    ASSERT_TRUE(runTask(d.service.clearAllContent()).ok());
    EXPECT_TRUE(d.items().isEmpty());
    for (const QString &kept :
         {u"/x/section_0.wav"_s, u"/offline_audio/x/section_0.wav"_s,
          u"/offline_audio/user-2/ls-1/section_0.wav"_s, u"/abs/section_0.wav"_s}) {
        EXPECT_TRUE(QFileInfo::exists(root + kept)) << kept.toStdString();
    }
    EXPECT_TRUE(everythingBelow(root + u"/offline_audio/user-1").isEmpty());
}

TEST(OfflineContentServiceTest, TwoOwnersOnOneMachineKeepTheirDownloadsApart) {
    QTemporaryDir machine;
    const FixedDocumentsDirectory documents(machine.path());
    // Both devices are given the same documents directory, so only the user name keeps their
    // folders and entries apart.
    OfflineDevice first(u"user-1"_s, &documents);
    OfflineDevice second(u"user-2"_s, &documents);
    const Roadmap roadmap = roadmapOfOfflineContentService({kListening, kReading});
    ASSERT_EQ(*runTask(first.service.downloadCurrentAndNext({}, roadmap)).value,
              CascadeDownloadResult::success);
    ASSERT_EQ(*runTask(second.service.downloadCurrentAndNext({}, roadmap)).value,
              CascadeDownloadResult::success);
    const qint64 secondTotal = *runTask(second.service.getTotalStorageUsed()).value;

    ASSERT_TRUE(runTask(first.service.clearAllContent()).ok());
    // The entry is already gone by now; deleting it again must be ok and must not reach the second
    // owner's ls-1.
    ASSERT_TRUE(runTask(first.service.deleteContent(u"ls-1"_s)).ok());
    EXPECT_EQ(*runTask(first.service.getTotalStorageUsed()).value, 0);
    EXPECT_EQ(*runTask(second.service.getTotalStorageUsed()).value, secondTotal);
    EXPECT_EQ(catalogueOf(second.items()),
              (QStringList{u"ls-1: listening downloaded 9"_s,
                           u"rs-1: reading downloaded " + kReadingSize}));
    EXPECT_TRUE(QFileInfo::exists(machine.path() + u"/offline_audio/user-2/ls-1/section_0.wav"));
}

TEST(OfflineContentServiceTest, DeleteAndCleanupRemoveTheAudioOfListeningEntries) {
    OfflineDevice d(u"user-1"_s);
    ASSERT_EQ(*runTask(d.service.downloadCurrentAndNext(
                           {}, roadmapOfOfflineContentService({kListening, kReading})))
                   .value,
              CascadeDownloadResult::success);
    const QString folder = d.documents.path() + u"/offline_audio/user-1/ls-1";
    ASSERT_TRUE(QFileInfo::exists(folder));
    ASSERT_TRUE(runTask(d.service.deleteContent(u"ls-1"_s)).ok());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(catalogueOf(d.items()), QStringList{u"rs-1: reading downloaded " + kReadingSize});

    // Only the listening step is fetched anew. The reading entry is still there, which makes two
    // entries to expire together below.
    ASSERT_EQ(
        *runTask(d.service.downloadCurrentAndNext({}, roadmapOfOfflineContentService({kListening})))
             .value,
        CascadeDownloadResult::success);
    d.clock.advanceSeconds(LocalOfflineContentRepository::kExpirySeconds + 1);
    EXPECT_EQ(*runTask(d.service.cleanupExpiredContent()).value, 2);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(d.items().isEmpty());
}

TEST(OfflineContentServiceTest, PreloadTakesOneUncompletedStepAndEndsAtOne) {
    OfflineDevice d(u"user-1"_s);
    QList<OfflineContentService::ProgressMap> events;
    // Connected without a context object, the lambda runs directly in the emit, so events holds
    // the maps in order of emission.
    QObject::connect(
        &d.service, &OfflineContentService::downloadProgress,
        [&events](const OfflineContentService::ProgressMap &map) { events.append(map); });
    diag::ScopedCapture log;
    ASSERT_TRUE(
        runTask(d.service.preloadRoadmapLessons({}, roadmapOfOfflineContentService({kDone, kDone})))
            .ok());
    EXPECT_TRUE(log.contains(u"[OfflineContent] Preloading 0 lessons"));
    // With no step to load there is still one closing event, so a listener sees 1.0 even then.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first(), (OfflineContentService::ProgressMap{{u"roadmap_preload"_s, 1.0}}));

    events.clear();
    QStringList reports;
    OfflineContentService::Progress progress = [&reports](const QString &title, double f) {
        reports.append(title + u' ' + QString::number(f, 'f', 2));
    };
    // Only the first uncompleted step is tried, so kReading is not loaded in its place when Gone
    // fails.
    const Roadmap roadmap = roadmapOfOfflineContentService(
        {kDone, kindStep(u"Gone"_s, u"reading"_s, u"gone"_s), kReading});
    ASSERT_TRUE(runTask(d.service.preloadRoadmapLessons(progress, roadmap)).ok());
    // The failing step is the only one taken; its failure is logged and the event ends at 1.0.
    EXPECT_EQ(reports, (QStringList{u"Gone 0.10"_s, u"Gone 0.37"_s}));
    // Three events against two reports: the closing 1.0 goes to the signal and not to the
    // callback.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events.last(), (OfflineContentService::ProgressMap{{u"roadmap_preload"_s, 1.0}}));
    EXPECT_TRUE(log.contains(u"[OfflineContent] Preload failed for Gone: "));
    EXPECT_TRUE(d.items().isEmpty());

    // Offline, the call ends ok with a log line and no event, not even the closing one.
    d.connectivity.online = false;
    events.clear();
    ASSERT_TRUE(runTask(d.service.preloadRoadmapLessons(progress, roadmap)).ok());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(log.contains(u"[OfflineContent] Cannot preload - offline"));
}

}  // namespace
