/*
 * Checks the listening audio cache against a real temporary directory. The fixture gives the
 * repository a documents folder and a fixed user, so audio lands under offline_audio, then a
 * folder per user, then a folder per session that holds section_<number>.wav files. Each call goes
 * through runTask, and the tests then compare the returned outcome, the captured log lines and
 * what is really on disk. Several tests plant files or symbolic links by hand, to show that sizes,
 * deletes and writes keep to the current user's own folder.
 */
#include "data/offline/local_listening_audio_repository.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "core/diagnostics.h"
#include "support/fixed_current_user.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

class LocalListeningAudioRepositoryTest : public ::testing::Test {
protected:
    QString documents() const { return _root.path() + u"/documents"; }
    QString audioFolder() const { return documents() + u"/offline_audio/user-1"; }
    // Parent folders are created first because QFile::open does not create them. The ASSERT leaves
    // only this helper when it fails, so the calling test carries on.
    void writeFile(const QString &path, qint64 size) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }
    // Snapshot of the tree as paths relative to the root, so a test can compare the disk before
    // and after. Hidden entries are included, and the list is sorted because QDirIterator promises
    // no order.
    QStringList everything() const {
        QStringList entries;
        QDirIterator it(_root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) entries.append(it.next().mid(_root.path().size()));
        entries.sort();
        return entries;
    }

    // Declaration order matters: documents() reads _root while _documents is being initialised,
    // and _audio is built from _documents and _user. Destruction runs in reverse, so the directory
    // is removed last.
    QTemporaryDir _root;
    FixedDocumentsDirectory _documents{documents()};
    FixedCurrentUser _user{u"user-1"_s};
    LocalListeningAudioRepository _audio{_documents, _user};
};

TEST_F(LocalListeningAudioRepositoryTest, SavesOneFilePerSectionAndReplacesIt) {
    diag::ScopedCapture log;
    const auto saved = runTask(_audio.saveAudio("RIFF-one", 0, u"abc"_s));
    ASSERT_TRUE(saved.ok()) << saved.errorText().toStdString();
    const QString path = audioFolder() + u"/abc/section_0.wav";
    EXPECT_EQ(*saved.value, path);
    EXPECT_EQ(log.lines(),
              QStringList{u"[LocalListeningAudio] Saved audio: " + path + u" (8 bytes)"});
    // The second save is shorter than the first on purpose. If the old bytes were overwritten in
    // place, the file would still end in "-one" and would not read back as exactly "RIFF".
    ASSERT_TRUE(runTask(_audio.saveAudio("RIFF", 0, u"abc"_s)).ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("RIFF"));
    EXPECT_TRUE(*runTask(_audio.isAudioCached(0, u"abc"_s)).value);
    EXPECT_FALSE(*runTask(_audio.isAudioCached(1, u"abc"_s)).value);
}

TEST_F(LocalListeningAudioRepositoryTest, SessionSizeStaysAtTheTopWhileTheTotalGoesDeep) {
    ASSERT_TRUE(runTask(_audio.saveAudio(QByteArray(100, 'a'), 0, u"abc"_s)).ok());
    ASSERT_TRUE(runTask(_audio.saveAudio(QByteArray(50, 'a'), 1, u"abc"_s)).ok());
    // The nested file separates the two sizes. The session counts only files directly in its
    // folder, 100 + 50 = 150, while the total descends and also takes in the other session: 150 +
    // 1000 + 7 = 1157.
    writeFile(audioFolder() + u"/abc/nested/extra.wav", 1000);
    writeFile(audioFolder() + u"/other/section_0.wav", 7);
    EXPECT_EQ(*runTask(_audio.getSessionCacheSize(u"abc"_s)).value, 150);
    EXPECT_EQ(*runTask(_audio.getTotalCacheSize()).value, 1157);
}

TEST_F(LocalListeningAudioRepositoryTest, ASessionWithoutAFolderCreatesOnlyTheAudioFolder) {
    EXPECT_EQ(*runTask(_audio.getSessionCacheSize(u"missing"_s)).value, 0);
    // Merely asking for a size creates the folders down to the user's own, but not one for the
    // session that was asked about.
    EXPECT_EQ(everything(), (QStringList{u"/documents"_s, u"/documents/offline_audio"_s,
                                         u"/documents/offline_audio/user-1"_s}));
    diag::ScopedCapture log;
    // Deleting a session that has no folder succeeds and stays silent, so the log line stands for
    // a real removal.
    ASSERT_TRUE(runTask(_audio.deleteSessionAudio(u"missing"_s)).ok());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(LocalListeningAudioRepositoryTest, DeleteAndClearStayInsideTheFolder) {
    ASSERT_TRUE(runTask(_audio.saveAudio("a", 0, u"abc"_s)).ok());
    ASSERT_TRUE(runTask(_audio.saveAudio("b", 0, u"def"_s)).ok());
    writeFile(audioFolder() + u"/loose.wav", 3);
    writeFile(_root.path() + u"/outside/keep.wav", 5);
    // The link sits inside the audio folder but leads out of it, so a delete that followed links
    // would take keep.wav with it.
    ASSERT_TRUE(QFile::link(_root.path() + u"/outside", audioFolder() + u"/linked"));

    diag::ScopedCapture log;
    ASSERT_TRUE(runTask(_audio.deleteSessionAudio(u"abc"_s)).ok());
    EXPECT_FALSE(QFileInfo::exists(audioFolder() + u"/abc"));
    EXPECT_TRUE(QFileInfo::exists(audioFolder() + u"/def/section_0.wav"));

    ASSERT_TRUE(runTask(_audio.clearAll()).ok());
    EXPECT_EQ(log.lines(), (QStringList{u"[LocalListeningAudio] Deleted session audio: abc"_s,
                                        u"[LocalListeningAudio] Cleared all cached audio"_s}));
    // The session folder "def" and the loose file are gone, while the link itself stays in place.
    EXPECT_EQ(QDir(audioFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{u"linked"_s});
    EXPECT_TRUE(QFileInfo::exists(_root.path() + u"/outside/keep.wav"));

    // Removing a linked session folder removes the link, never what it points at.
    ASSERT_TRUE(runTask(_audio.deleteSessionAudio(u"linked"_s)).ok());
    EXPECT_TRUE(QFileInfo::exists(_root.path() + u"/outside/keep.wav"));
    // isSymLink looks at the link, whereas exists would follow it to its target.
    EXPECT_FALSE(QFileInfo(audioFolder() + u"/linked").isSymLink());
}

TEST_F(LocalListeningAudioRepositoryTest, UnusableSessionIdsNeverReachTheDisk) {
    writeFile(documents() + u"/section_0.wav", 4);
    writeFile(_root.path() + u"/sibling/section_0.wav", 4);
    // Run before the snapshot so that folders the repository makes on first use are already in it
    // and do not show up as a difference later.
    ASSERT_TRUE(runTask(_audio.getTotalCacheSize()).ok());
    const QStringList before = everything();
    for (const QString &id : {u""_s, u"."_s, u".."_s, u"../sibling"_s, u"a/b"_s, u"a\\b"_s,
                              u"/tmp/abs"_s, u"a b"_s, u"~61"_s, QString(201, u'a')}) {
        // Saving is the one call that reports a failure for such an id. The others answer as they
        // would for a session with nothing cached: not cached, zero bytes, and a delete that
        // succeeds.
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(runTask(_audio.saveAudio("RIFF", 0, id)).ok());
        EXPECT_FALSE(*runTask(_audio.isAudioCached(0, id)).value);
        EXPECT_EQ(*runTask(_audio.getSessionCacheSize(id)).value, 0);
        ASSERT_TRUE(runTask(_audio.deleteSessionAudio(id)).ok());
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(LocalListeningAudioRepositoryTest, EachOwnerKeepsAndClearsOnlyItsOwnAudio) {
    // The user id is shaped like a path back to the first user's folder. It is stored as "~"
    // followed by the hex of its bytes, 2e 2e 2f for "../" and so on, which leaves no separator in
    // the name. The empty id below maps to the "guest" folder.
    FixedCurrentUser other(u"../user-1"_s);
    LocalListeningAudioRepository otherAudio(_documents, other);
    FixedCurrentUser signedOut{QString()};
    LocalListeningAudioRepository guestAudio(_documents, signedOut);
    ASSERT_TRUE(runTask(_audio.saveAudio("mine", 0, u"abc"_s)).ok());
    ASSERT_TRUE(runTask(otherAudio.saveAudio("theirs", 0, u"abc"_s)).ok());
    ASSERT_TRUE(runTask(guestAudio.saveAudio("guest", 0, u"abc"_s)).ok());
    // Only "theirs" is counted, 6 bytes, although three owners have saved a session with the same
    // name.
    EXPECT_EQ(*runTask(otherAudio.getTotalCacheSize()).value, 6);

    ASSERT_TRUE(runTask(otherAudio.clearAll()).ok());
    ASSERT_TRUE(runTask(guestAudio.deleteSessionAudio(u"abc"_s)).ok());
    EXPECT_TRUE(*runTask(_audio.isAudioCached(0, u"abc"_s)).value);
    EXPECT_EQ(*runTask(_audio.getTotalCacheSize()).value, 4);
    EXPECT_FALSE(*runTask(otherAudio.isAudioCached(0, u"abc"_s)).value);
    EXPECT_FALSE(*runTask(guestAudio.isAudioCached(0, u"abc"_s)).value);
    // The hostile identity is encoded into one folder beside the others, never a path.
    EXPECT_EQ(QDir(documents() + u"/offline_audio").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{u"guest"_s, u"user-1"_s, u"~2e2e2f757365722d31"_s}));
}

TEST_F(LocalListeningAudioRepositoryTest, ALinkedSessionFolderIsNotWrittenThrough) {
    QDir().mkpath(_root.path() + u"/outside");
    QDir().mkpath(audioFolder());
    // Here the session folder itself is the link. The save has to fail rather than create
    // section_0.wav in the link's target.
    ASSERT_TRUE(QFile::link(_root.path() + u"/outside", audioFolder() + u"/abc"));
    EXPECT_FALSE(runTask(_audio.saveAudio("RIFF", 0, u"abc"_s)).ok());
    EXPECT_FALSE(QFileInfo::exists(_root.path() + u"/outside/section_0.wav"));
}

}  // namespace
