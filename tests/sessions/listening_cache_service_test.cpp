/*
 * Tests the listening cache against real files in a temporary folder, with sessions stored as JSON
 * and audio as one file per section. Each instance also keeps what it has stored or read in
 * memory, so a test builds a fresh instance when it wants the disk to answer, and deletes or
 * blocks a file when it wants memory to. Log lines tell the two sources apart. Bad content and
 * unusable ids count as misses, while an unknown documents folder is an error.
 */
#include "data/listening/listening_cache_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "core/diagnostics.h"
#include "core/json_read.h"
#include "sessions/listening_samples.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

class ListeningCacheServiceTest : public ::testing::Test {
protected:
    QString documentsPath() const { return _root.path() + u"/documents"; }
    QString sessionsFolder() const { return documentsPath() + u"/listening_sessions"; }
    QString audioFolder() const { return documentsPath() + u"/listening_audio"; }

    void writeFile(const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failed assertion leaves only this helper; the test itself goes on and is reported as
        // failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Paths are relative to the root and sorted, so two snapshots can be compared directly. Hidden
    // files are included, because a name such as "..json" starts with a dot and would otherwise be
    // left out on Unix.
    QStringList filesUnderRoot() const {
        QStringList files;
        QDirIterator it(_root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files.append(it.next().mid(_root.path().size()));
        files.sort();
        return files;
    }

    QTemporaryDir _root;
    // Declared after _root, because documentsPath reads the temporary folder's path.
    FixedDocumentsDirectory _documents{documentsPath()};
};

TEST_F(ListeningCacheServiceTest, ASessionStoredByOneInstanceIsFoundByAFreshOne) {
    const ListeningSession session = sampleListeningSession();
    diag::ScopedCapture log;
    {
        ListeningCacheService first(_documents);
        ASSERT_TRUE(runTask(first.cacheSession(session)).ok());
    }
    ListeningCacheService second(_documents);
    const auto fromFile = runTask(second.getSessionFromCache(u"ls-1"_s));
    ASSERT_TRUE(fromFile.ok());
    EXPECT_EQ(*fromFile.value, session);
    // With the file gone, only the copy that the second instance kept from its first read can
    // answer.
    QFile::remove(sessionsFolder() + u"/ls-1.json");
    const auto fromMemory = runTask(second.getSessionFromCache(u"ls-1"_s));
    EXPECT_EQ(*fromMemory.value, session);
    EXPECT_EQ(log.lines(), (QStringList{u"[ListeningCache] Session cached: ls-1"_s,
                                        u"[ListeningCache] Session loaded from file: ls-1"_s,
                                        u"[ListeningCache] Session served from memory: ls-1"_s}));
}

TEST_F(ListeningCacheServiceTest, UnreadableSessionFilesMissAndStayOnDisk) {
    QJsonObject withoutSections =
        JsonRead::parseObject(sampleListeningSession().toJson().toJsonText());
    withoutSections.remove(u"sections"_s);
    const struct {
        const char *why;
        QByteArray text;
    } cases[] = {
        {"invalid JSON", "{not json"},
        {"not an object", "[1,2]"},
        {"no sections", QJsonDocument(withoutSections).toJson()},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        writeFile(sessionsFolder() + u"/ls-1.json", row.text);
        // A new instance for each row, so no session in memory can hide the broken file.
        ListeningCacheService cache(_documents);
        diag::ScopedCapture log;
        const auto outcome = runTask(cache.getSessionFromCache(u"ls-1"_s));
        ASSERT_TRUE(outcome.ok());
        // The call succeeds with an empty value: the caller sees a plain miss, and the reason goes
        // to the log. The file is left alone.
        EXPECT_EQ(*outcome.value, std::nullopt);
        EXPECT_TRUE(log.contains(u"[ListeningCache] Error reading cached session: "));
        EXPECT_TRUE(QFile::exists(sessionsFolder() + u"/ls-1.json"));
    }
}

TEST_F(ListeningCacheServiceTest, TheExtensionFollowsTheFirstBytes) {
    const struct {
        const char *why;
        QByteArray bytes;
        QString extension;
        bool loggedHeader;
    } cases[] = {
        {"RIFF", QByteArray("RIFF\x10\0\0\0WAVE", 12), u".wav"_s, false},
        {"ID3 tag", QByteArray("ID3\x04\0\0\0\0", 8), u".mp3"_s, false},
        {"frame sync", QByteArray("\xff\xfb\x90\x64\0", 5), u".mp3"_s, false},
        {"two bytes", QByteArray("ID", 2), u".wav"_s, false},
        {"anything else", QByteArray("\x01\xab\x02\x03", 4), u".wav"_s, true},
    };
    // Each row uses its own section number and thus its own file name, so an earlier row's file
    // cannot answer for a later one.
    qint64 index = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        ListeningCacheService cache(_documents);
        diag::ScopedCapture log;
        ASSERT_TRUE(runTask(cache.cacheAudio(u"s"_s, index, row.bytes)).ok());
        const QString expected =
            audioFolder() + u"/s-section-" + QString::number(index) + row.extension;
        const auto path = runTask(cache.getAudioFilePath(u"s"_s, index));
        EXPECT_EQ(*path.value, expected);
        QFile file(expected);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), row.bytes);
        // The logged hex is the first two of the row's four bytes. Two bytes alone are stored as
        // .wav without this line.
        EXPECT_EQ(
            log.contains(u"[ListeningCache] Unexpected audio header (hex: 01ab); storing as .wav"),
            row.loggedHeader);
        ++index;
    }
}

TEST_F(ListeningCacheServiceTest, StoringTheOtherFormatReplacesTheSibling) {
    ListeningCacheService cache(_documents);
    const QByteArray wav("RIFFxxxxWAVE", 12);
    const QByteArray mp3("ID3xxxxx", 8);
    ASSERT_TRUE(runTask(cache.cacheAudio(u"s"_s, 0, wav)).ok());
    // The old file has to go, since a lookup prefers .wav and would otherwise still find the
    // earlier audio after an .mp3 was stored.
    ASSERT_TRUE(runTask(cache.cacheAudio(u"s"_s, 0, mp3)).ok());
    EXPECT_EQ(QDir(audioFolder()).entryList(QDir::Files), QStringList{u"s-section-0.mp3"_s});
    ASSERT_TRUE(runTask(cache.cacheAudio(u"s"_s, 0, wav)).ok());
    EXPECT_EQ(QDir(audioFolder()).entryList(QDir::Files), QStringList{u"s-section-0.wav"_s});
}

TEST_F(ListeningCacheServiceTest, WhenBothFilesExistTheWavIsTaken) {
    // Written directly, because cacheAudio would remove the sibling. The contents carry no audio
    // header, so the choice rests on the extension alone.
    writeFile(audioFolder() + u"/s-section-2.mp3", "mp3 bytes");
    writeFile(audioFolder() + u"/s-section-2.wav", "wav bytes");
    ListeningCacheService cache(_documents);
    EXPECT_EQ(*runTask(cache.getAudioFromCache(u"s"_s, 2)).value, QByteArray("wav bytes"));
    EXPECT_EQ(*runTask(cache.getAudioFilePath(u"s"_s, 2)).value,
              audioFolder() + u"/s-section-2.wav");
}

TEST_F(ListeningCacheServiceTest, AFailedAudioWriteLeavesTheBytesInMemoryOnly) {
    QDir().mkpath(audioFolder() + u"/s-section-0.wav");  // a folder where the file would go
    ListeningCacheService cache(_documents);
    diag::ScopedCapture log;
    // Storing still reports success, since the bytes are held in memory. Only the path lookup
    // comes back empty: there is no file to point to, and the folder of that name does not count
    // as one.
    ASSERT_TRUE(runTask(cache.cacheAudio(u"s"_s, 0, "RIFF data")).ok());
    EXPECT_TRUE(log.contains(u"[ListeningCache] Error caching audio: "));
    EXPECT_EQ(*runTask(cache.getAudioFilePath(u"s"_s, 0)).value, std::nullopt);
    EXPECT_EQ(*runTask(cache.getAudioFromCache(u"s"_s, 0)).value, QByteArray("RIFF data"));
}

TEST_F(ListeningCacheServiceTest, SizeCountsTopLevelFilesAndClearStartsOver) {
    ListeningCacheService cache(_documents);
    // Two instances share one folder but not their memory: the session is written by one and the
    // audio by the other, and the size counts both because it is taken from the disk.
    ListeningCacheService other(_documents);
    EXPECT_EQ(*runTask(cache.getTotalCacheSize()).value, 0);
    ASSERT_TRUE(runTask(other.cacheSession(sampleListeningSession())).ok());
    ASSERT_TRUE(runTask(cache.cacheAudio(u"s"_s, 0, QByteArray(1000, 'a'))).ok());
    // These 500 bytes lie one level down and are left out of the size, yet clearing removes the
    // nested folder too.
    writeFile(audioFolder() + u"/nested/ignored.wav", QByteArray(500, 'b'));
    const qint64 sessionBytes = QFileInfo(sessionsFolder() + u"/ls-1.json").size();
    EXPECT_EQ(*runTask(cache.getTotalCacheSize()).value, sessionBytes + 1000);

    diag::ScopedCapture log;
    ASSERT_TRUE(runTask(cache.clearAllCache()).ok());
    EXPECT_EQ(log.lines(), QStringList{u"[ListeningCache] All cache cleared"_s});
    EXPECT_FALSE(QDir(audioFolder() + u"/nested").exists());
    EXPECT_EQ(*runTask(cache.getTotalCacheSize()).value, 0);
    // Clearing also empties the memory of the instance it is called on; otherwise the bytes would
    // still be found here.
    EXPECT_EQ(*runTask(cache.getAudioFromCache(u"s"_s, 0)).value, std::nullopt);
    // The other instance keeps its memory; a later store writes its file again.
    EXPECT_EQ(*runTask(other.getSessionFromCache(u"ls-1"_s)).value, sampleListeningSession());
    ASSERT_TRUE(runTask(other.cacheSession(sampleListeningSession())).ok());
    EXPECT_EQ(*runTask(cache.getTotalCacheSize()).value, sessionBytes);
}

TEST_F(ListeningCacheServiceTest, UnusableSessionIdsMissAndWriteNothing) {
    // Planted where a careless join of folder, id and ".json" would lead: "../secret" to the first
    // file and "." to the second. A lookup that used such an id would find a file instead of
    // missing.
    writeFile(documentsPath() + u"/secret.json", "{}");
    writeFile(sessionsFolder() + u"/..json", "{}");
    // Taken after planting, so the comparison at the end covers both planted files and anything
    // newly written.
    const QStringList before = filesUnderRoot();
    for (const QString &id : {u""_s, u"."_s, u".."_s, u"../secret"_s, u"a/b"_s, u"a\\b"_s,
                              u"../listening_sessions/x"_s}) {
        SCOPED_TRACE(id.toStdString());
        ListeningCacheService cache(_documents);
        ListeningSession session = sampleListeningSession(id);
        // Storing under such an id reports success but keeps nothing, not even in memory: the same
        // instance is asked right afterwards and misses.
        ASSERT_TRUE(runTask(cache.cacheSession(session)).ok());
        ASSERT_TRUE(runTask(cache.cacheAudio(id, 0, "RIFFdata")).ok());
        EXPECT_EQ(*runTask(cache.getSessionFromCache(id)).value, std::nullopt);
        EXPECT_EQ(*runTask(cache.getAudioFromCache(id, 0)).value, std::nullopt);
        EXPECT_EQ(*runTask(cache.getAudioFilePath(id, 0)).value, std::nullopt);
    }
    EXPECT_EQ(filesUnderRoot(), before);
}

TEST_F(ListeningCacheServiceTest, AnUnknownDocumentsDirectoryReachesTheCaller) {
    // With an empty path there is no folder to work in. Unlike an unreadable file, this is not
    // turned into a miss, so both reading and clearing report failure.
    FixedDocumentsDirectory nowhere{QString()};
    ListeningCacheService cache(nowhere);
    EXPECT_FALSE(runTask(cache.getSessionFromCache(u"ls-1"_s)).ok());
    EXPECT_FALSE(runTask(cache.clearAllCache()).ok());
}

}  // namespace
