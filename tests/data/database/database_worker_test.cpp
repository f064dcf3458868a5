/*
 * Checks that DatabaseWorker runs jobs on a thread of its own over one connection, and that
 * results and exceptions come back to the awaiting caller. The connection comes from the function
 * given to the constructor, here an in-memory database that exists only as long as its connection.
 * Rows still present in a later job therefore show that the connection was kept. The second test
 * ties jobs to a CompositionLifetime and releases it at a chosen moment.
 */
#include "data/database/database_worker.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>
#include <atomic>

#include "core/composition_lifetime.h"
#include "support/run_task.h"

TEST(DatabaseWorker, RunsJobsOffTheCallingThreadInOrderAndCarriesFailures) {
    int opens = 0;
    DatabaseWorker worker([&opens] {
        ++opens;
        SqliteDatabase db(QStringLiteral(":memory:"));
        db.execute("CREATE TABLE t (v INTEGER NOT NULL)");
        return db;
    });
    QThread *const caller = QThread::currentThread();
    const auto inserted = runTask(worker.run([caller](SqliteDatabase &db) {
        EXPECT_NE(QThread::currentThread(), caller);
        db.prepare("INSERT INTO t (v) VALUES (?)").bind(1, 41).run();
        return db.lastInsertRowId();
    }));
    ASSERT_TRUE(inserted.ok());
    EXPECT_EQ(*inserted.value, 1);

    // The NOT NULL constraint makes this job throw. The error belongs to its own task only: the
    // next job still runs and finds the one earlier row.
    const auto failed = runTask(worker.run(
        [](SqliteDatabase &db) { db.prepare("INSERT INTO t (v) VALUES (NULL)").run(); }));
    EXPECT_TRUE(failed.failedWith<SqliteException>());

    const auto count = runTask(worker.run([](SqliteDatabase &db) {
        auto statement = db.prepare("SELECT COUNT(*) FROM t");
        statement.step();
        return statement.integer(0);
    }));
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(*count.value, 1);
    // Three jobs, one of them failed, share a single opening.
    EXPECT_EQ(opens, 1);
}

// A job a composition awaits runs to its end, but the caller raises ReleasedError when the
// composition went meanwhile, and a later job of the composition is refused at once.
TEST(DatabaseWorker, ACompositionsJobRaisesWhenTheCompositionIsReleasedWhileItRuns) {
    DatabaseWorker worker([] {
        SqliteDatabase db(QStringLiteral(":memory:"));
        db.execute("CREATE TABLE t (v INTEGER NOT NULL)");
        return db;
    });
    CompositionLifetime composition;
    // These flags are shared between two threads, hence atomic. The job raises started and then
    // waits for go, which lets the test release the composition while the job is certainly
    // running.
    std::atomic<bool> started = false;
    std::atomic<bool> go = false;
    auto job = [&started, &go](SqliteDatabase &db) {
        started = true;
        while (!go) QThread::msleep(1);
        db.prepare("INSERT INTO t (v) VALUES (1)").run();
        return db.lastInsertRowId();
    };
    auto running = startTask(worker.run(std::move(job), composition.watch()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 2000));
    // Must come after started and before go. Released earlier, the job could be refused without
    // running; released later, it might already have finished.
    composition.release();
    go = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.finished(); }, 2000));
    EXPECT_TRUE(running.outcome->failedWith<ReleasedError>());

    int ran = 0;
    // The watch comes from a composition already released, so the job body must not run and the
    // counter stays 0.
    auto refused = runTask(worker.run([&ran](SqliteDatabase &) { ++ran; }, composition.watch()));
    EXPECT_TRUE(refused.failedWith<ReleasedError>());
    EXPECT_EQ(ran, 0);
    const auto count = runTask(worker.run([](SqliteDatabase &db) {
        auto statement = db.prepare("SELECT COUNT(*) FROM t");
        statement.step();
        return statement.integer(0);
    }));
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(*count.value, 1) << "the job itself ran to its end";
}
