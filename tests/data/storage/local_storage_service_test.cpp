/*
 * Checks a key-value storage service by running its tasks to completion against a JSON file in a
 * temporary directory. Within a fixture test, service objects built on the same path share that
 * file, so building a second one stands in for an application restart. Reads and writes count only
 * after load(): before it, getters give nothing and setters succeed without effect. The last test
 * leaves the fixture aside and looks at the process-wide instance, which takes its path from the
 * defaults.
 */
#include "data/storage/local_storage_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/run_task.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty directory and
// no file at path(). The storages are locals of the test bodies and are gone before the directory
// is deleted with the fixture.
class LocalStorageServiceTest : public ::testing::Test {
protected:
    [[nodiscard]] QString path() const { return _dir.filePath(QStringLiteral("prefs.json")); }

    // Builds a new service on the shared path at each call and loads it; on the first call in a
    // test there is no file yet, and that must load without error. EXPECT is used because the
    // ASSERT macros work only in functions returning void, so the storage is returned even when
    // loading failed.
    std::unique_ptr<LocalStorageService> loaded() {
        auto storage = std::make_unique<LocalStorageService>(path());
        const auto load = runTask(storage->load());
        EXPECT_TRUE(load.ok()) << load.errorText().toStdString();
        return storage;
    }

    QTemporaryDir _dir;
};

TEST_F(LocalStorageServiceTest, TypedValuesSurviveARestart) {
    {
        auto storage = loaded();
        ASSERT_TRUE(runTask(storage->setString(QStringLiteral("s"), QStringLiteral("text"))).ok());
        // This is 2^53 + 1, the smallest positive integer a double cannot hold. If the number
        // passed through a double on its way to or from the file, it would come back as
        // 9'007'199'254'740'992 and the comparison below would fail.
        ASSERT_TRUE(runTask(storage->setInt(QStringLiteral("i"), 9'007'199'254'740'993)).ok());
        ASSERT_TRUE(runTask(storage->setDouble(QStringLiteral("d"), 0.1)).ok());
        ASSERT_TRUE(runTask(storage->setBool(QStringLiteral("b"), false)).ok());
        ASSERT_TRUE(runTask(storage->setStringList(QStringLiteral("l"),
                                                   {QStringLiteral("x"), QStringLiteral("y")}))
                        .ok());
        ASSERT_TRUE(runTask(storage->setString(QStringLiteral("gone"), QStringLiteral("v"))).ok());
        ASSERT_TRUE(runTask(storage->remove(QStringLiteral("gone"))).ok());
        // Completed writes are on disk while the writer still runs: no flush, no close.
        auto fresh = loaded();
        // The star unwraps the task's result, leaving the getter's own optional. That is why a
        // stored false can be told apart from an absent key, which compares equal to std::nullopt.
        EXPECT_EQ(*runTask(fresh->getString(QStringLiteral("s"))).value, QStringLiteral("text"));
        EXPECT_EQ(*runTask(fresh->getInt(QStringLiteral("i"))).value, 9'007'199'254'740'993);
        EXPECT_EQ(*runTask(fresh->getDouble(QStringLiteral("d"))).value, 0.1);
        EXPECT_EQ(*runTask(fresh->getBool(QStringLiteral("b"))).value, false);
        EXPECT_EQ(*runTask(fresh->getStringList(QStringLiteral("l"))).value,
                  (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
        EXPECT_EQ(*runTask(fresh->getString(QStringLiteral("gone"))).value, std::nullopt);
    }
    // Types are kept across the restart: no getter converts.
    auto fresh = loaded();
    EXPECT_TRUE(runTask(fresh->getInt(QStringLiteral("s"))).failedWith<KeyValueTypeError>());
    // Even the widening read from integer to double is refused, as is the reverse on the next
    // line.
    EXPECT_TRUE(runTask(fresh->getDouble(QStringLiteral("i"))).failedWith<KeyValueTypeError>());
    EXPECT_TRUE(runTask(fresh->getInt(QStringLiteral("d"))).failedWith<KeyValueTypeError>());
    EXPECT_TRUE(runTask(fresh->getString(QStringLiteral("b"))).failedWith<KeyValueTypeError>());
    EXPECT_TRUE(runTask(fresh->getString(QStringLiteral("l"))).failedWith<KeyValueTypeError>());
}

TEST_F(LocalStorageServiceTest, ReadingAKeyWithAnotherTypeRaisesATypeError) {
    auto storage = loaded();
    ASSERT_TRUE(runTask(storage->setString(QStringLiteral("a"), QStringLiteral("yes"))).ok());
    const auto asBool = runTask(storage->getBool(QStringLiteral("a")));
    EXPECT_TRUE(asBool.failedWith<KeyValueTypeError>());
    EXPECT_EQ(asBool.errorText(),
              QStringLiteral("TypeError: The value of \"a\" is of type text, not boolean"));
    // The failed read must leave the entry as it was, still readable under its real type.
    EXPECT_EQ(*runTask(storage->getString(QStringLiteral("a"))).value, QStringLiteral("yes"));
}

TEST_F(LocalStorageServiceTest, ARemovedKeyReadsAsNothingWithEveryGetter) {
    auto storage = loaded();
    ASSERT_TRUE(runTask(storage->setInt(QStringLiteral("a"), 3)).ok());
    ASSERT_TRUE(runTask(storage->remove(QStringLiteral("a"))).ok());
    // The key held an integer. If its type outlived the removal, the getters for other types would
    // raise a type error here instead of giving nothing.
    EXPECT_EQ(*runTask(storage->getString(QStringLiteral("a"))).value, std::nullopt);
    EXPECT_EQ(*runTask(storage->getInt(QStringLiteral("a"))).value, std::nullopt);
    EXPECT_EQ(*runTask(storage->getDouble(QStringLiteral("a"))).value, std::nullopt);
    EXPECT_EQ(*runTask(storage->getBool(QStringLiteral("a"))).value, std::nullopt);
    EXPECT_EQ(*runTask(storage->getStringList(QStringLiteral("a"))).value, std::nullopt);
}

TEST_F(LocalStorageServiceTest, BeforeLoadingReadsGiveNothingAndWritesLeaveNoTrace) {
    {
        auto seeded = loaded();
        ASSERT_TRUE(runTask(seeded->setString(QStringLiteral("a"), QStringLiteral("kept"))).ok());
    }
    // Built directly because loaded() would already have called load().
    LocalStorageService storage(path());
    EXPECT_EQ(*runTask(storage.getString(QStringLiteral("a"))).value, std::nullopt);
    EXPECT_TRUE(runTask(storage.setString(QStringLiteral("a"), QStringLiteral("lost"))).ok());
    EXPECT_TRUE(runTask(storage.setBool(QStringLiteral("b"), true)).ok());
    EXPECT_TRUE(runTask(storage.remove(QStringLiteral("a"))).ok());

    // The file must still say "kept". Had the earlier calls been queued and replayed on loading,
    // the final remove would have left "a" empty and "b" would be true.
    ASSERT_TRUE(runTask(storage.load()).ok());
    EXPECT_EQ(*runTask(storage.getString(QStringLiteral("a"))).value, QStringLiteral("kept"));
    EXPECT_EQ(*runTask(storage.getBool(QStringLiteral("b"))).value, std::nullopt);
}

TEST_F(LocalStorageServiceTest, AReadRightAfterAWriteSeesTheNewValueBeforeItIsSaved) {
    auto storage = loaded();
    // The write's task is held back, not awaited, so the read below is issued before anyone has
    // waited for the save to finish.
    auto write = storage->setString(QStringLiteral("a"), QStringLiteral("new"));
    EXPECT_EQ(*runTask(storage->getString(QStringLiteral("a"))).value, QStringLiteral("new"));
    EXPECT_TRUE(runTask(std::move(write)).ok());
}

TEST_F(LocalStorageServiceTest, LoadingTwiceReadsTheFileOnce) {
    LocalStorageService storage(path());
    // Both tasks are created before either is awaited, so the second call arrives before the first
    // is known to be done.
    auto first = storage.load();
    auto second = storage.load();
    ASSERT_TRUE(runTask(std::move(first)).ok());
    ASSERT_TRUE(runTask(std::move(second)).ok());
    KeyValueStore *const store = storage.store();
    ASSERT_NE(store, nullptr);
    // A further load on a loaded service must keep the same store object; pointers handed out by
    // store() would otherwise go stale.
    ASSERT_TRUE(runTask(storage.load()).ok());
    EXPECT_EQ(storage.store(), store);
}

TEST(LocalStorageServiceInstance, IsCreatedOnceAndLoaded) {
    // Qt's test mode redirects QStandardPaths to separate test locations. It goes on before the
    // first getInstance(), which takes no path argument, so the user's real settings are not
    // touched.
    QStandardPaths::setTestModeEnabled(true);
    const auto first = runTask(LocalStorageService::getInstance());
    const auto second = runTask(LocalStorageService::getInstance());
    ASSERT_TRUE(first.ok()) << first.errorText().toStdString();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*first.value, *second.value);
    EXPECT_TRUE((*first.value)->isLoaded());
    EXPECT_EQ((*first.value)->store()->filePath(), KeyValueStore::defaultFilePath());
    // The instance wraps the shared KeyValueStore and does not open a second one on the same file.
    EXPECT_EQ((*first.value)->store(), *runTask(KeyValueStore::shared()).value);
    QStandardPaths::setTestModeEnabled(false);
}

}  // namespace
