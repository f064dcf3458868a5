/*
 * Checks that progress which was reported as saved survives the killing of the process that wrote
 * it. The parent test starts its own executable again with a filter for the child test, and passes
 * the folder and the first write number in environment variables. The child prints a line after
 * each finished write; the parent reads enough of them, kills it, then opens the database file and
 * looks for every write it was told about. Three rounds use the same folder, so a later child
 * works on a file that a killed one left behind.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

#include "core/documents_directory.h"
#include "data/database/app_database.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"
#include "support/fixed_current_user.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char kFolderVariable[] = "VAMU_CRASH_CHILD_FOLDER";
constexpr char kStartVariable[] = "VAMU_CRASH_CHILD_START";
// Counts marks as well as saves. Every third write prints two lines, so 300 lines are about 225
// writes.
constexpr int kDoneLinesBeforeKill = 300;

QString scenarioOf(int write) { return u"s"_s + QString::number(write); }
// The write number is part of the steps, so a row with the content of another write would not
// match.
QStringList stepsOf(int write) { return {u"reading"_s, u"n"_s + QString::number(write)}; }

}  // namespace

// The child: writes through the repository until it is killed, printing "save N" once the
// save of write N has answered, and "mark N" once write N was marked complete.
TEST(LessonProgressCrashChild, DISABLED_WritesUntilKilled) {
    const QString folder = qEnvironmentVariable(kFolderVariable);
    // The DISABLED_ prefix keeps this test out of normal runs; the skip covers a run that enables
    // disabled tests without the parent's variables.
    if (folder.isEmpty()) GTEST_SKIP() << "run by the crash test only";
    const int start = qEnvironmentVariableIntValue(kStartVariable);
    FixedDocumentsDirectory documents(folder);
    FixedCurrentUser guest{QString()};
    AppDatabase database(documents, guest);
    LocalLessonProgressRepository repository(database);
    for (int write = start; write < start + 1'000'000; ++write) {
        const StepProgress progress{{u"reading"_s, QVariantMap{{u"write"_s, write}}}};
        ASSERT_TRUE(
            runTask(repository.saveProgress(stepsOf(write), scenarioOf(write), progress)).ok());
        std::printf("save %d\n", write);
        if (write % 3 == 0) {
            ASSERT_TRUE(runTask(repository.markCompleted(scenarioOf(write))).ok());
            std::printf("mark %d\n", write);
        }
        // Output to a pipe is buffered, so without the flush the parent would get the lines late
        // and the kill would lose some.
        std::fflush(stdout);
    }
}

TEST(LessonProgressCrash, KilledWriterLeavesASoundFileWithEveryReportedWrite) {
    QTemporaryDir folder;
    // Both sets outlive the rounds, so each round also checks the writes of the earlier ones.
    QSet<int> saved;
    QSet<int> marked;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kFolderVariable), folder.path());
        // Gives each round its own range of numbers: round 2 starts at 2000000.
        environment.insert(QString::fromLatin1(kStartVariable), QString::number(round * 1'000'000));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_also_run_disabled_tests"_s,
                     u"--gtest_filter=LessonProgressCrashChild.DISABLED_WritesUntilKilled"_s});
        ASSERT_TRUE(child.waitForStarted());
        int doneLines = 0;
        while (doneLines < kDoneLinesBeforeKill && child.state() == QProcess::Running) {
            // Lines already buffered are taken before waiting. Twenty seconds without output end
            // the loop, and the count below then fails with the child's error output.
            if (!child.canReadLine() && !child.waitForReadyRead(20'000)) break;
            while (child.canReadLine()) {
                const QString line = QString::fromUtf8(child.readLine()).trimmed();
                // "save 12" gives 12. Lines printed by the test framework match neither prefix and
                // are ignored.
                const int write = line.section(u' ', 1).toInt();
                if (line.startsWith(u"save ")) saved.insert(write), ++doneLines;
                if (line.startsWith(u"mark ")) marked.insert(write), ++doneLines;
            }
        }
        ASSERT_GE(doneLines, kDoneLinesBeforeKill) << child.readAllStandardError().toStdString();
        child.kill();  // SIGKILL, in the middle of whatever the writer is doing
        ASSERT_TRUE(child.waitForFinished());
        // Makes sure the kill ended the child, and not a normal exit of its own.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

        SqliteDatabase db(folder.path() + u"/vamu_app_db_guest.sqlite"_s);
        auto check = db.prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.text(0), u"ok");
        for (const int write : saved) {
            const auto row = LocalLessonProgressTable::selectByScenarioId(db, scenarioOf(write));
            ASSERT_TRUE(row.has_value()) << write;
            EXPECT_EQ(LocalLessonProgressRepository::parseCompletedSteps(*row), stepsOf(write));
            // Checked in this direction only: the kill can fall between marking a write and
            // printing its line, so a row may be complete without a report.
            if (marked.contains(write)) {
                EXPECT_TRUE(row->isFullyCompleted) << write;
            }
        }
    }
}
