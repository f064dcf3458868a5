#include "data/database/database_worker.h"

#include <gtest/gtest.h>

#include <QThread>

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
    EXPECT_EQ(opens, 1);
}
