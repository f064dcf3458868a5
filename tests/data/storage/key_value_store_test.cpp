/*
 * Runs the key-value store against real files and checks what reaches the disk, how often, and
 * what happens when the file or folder is bad. A change updates memory at once and returns a
 * number; waiting on that number, flushing, or closing the store gets it saved. Most tests write
 * through one store, wait, then open a second one on the same path, so the comparison is with the
 * file and not with memory. The save counter shows when changes were merged into one write.
 */
#include "data/storage/key_value_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "support/run_task.h"

namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    [[nodiscard]] QString path() const { return _dir.filePath(QStringLiteral("prefs.json")); }

    // Reports a failed open with its error text and returns null, so callers that go on to use the
    // store after a possible failure assert on the pointer first.
    std::unique_ptr<KeyValueStore> open(const QString &filePath) {
        auto opened = runTask(KeyValueStore::open(filePath));
        EXPECT_TRUE(opened.ok()) << opened.errorText().toStdString();
        return opened.ok() ? std::move(*opened.value) : nullptr;
    }

    static void writeFile(const QString &filePath, const QByteArray &bytes) {
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that cannot be opened reads as empty bytes, which a comparison with non-empty
    // contents then reports as a mismatch.
    static QByteArray readFile(const QString &filePath) {
        QFile file(filePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir _dir;
};

TEST_F(KeyValueStoreTest, ChangesMadeInOneTurnShareOneSaveAndEveryWaiterCompletes) {
    auto store = open(path());
    std::vector<std::uint64_t> changes;
    // No event loop turn happens between these calls, so the 50 changes are pending together when
    // the first wait begins.
    for (int i = 0; i < 50; ++i)
        changes.push_back(store->set(u"k" + QString::number(i), std::int64_t{i}));
    // The first wait lets the shared save run. The other 49 numbers belong to the same save, so
    // their waits must also complete without starting another.
    for (const std::uint64_t change : changes) {
        const auto waited = runTask(store->waitPersisted(change));
        EXPECT_TRUE(waited.ok()) << waited.errorText().toStdString();
    }
    EXPECT_EQ(store->savesForTesting(), 1);

    const auto reopened = open(path());
    EXPECT_EQ(reopened->keys().size(), 50);
    EXPECT_EQ(reopened->getInt(QStringLiteral("k49")), 49);
}

TEST_F(KeyValueStoreTest, ABurstOfWritesOnePerTurnReachesTheDiskWithOneSave) {
    auto store = open(path());
    std::uint64_t last = 0;
    for (int i = 0; i < 100; ++i) {
        last = store->set(QStringLiteral("slider"), std::int64_t{i});
        // Giving the event loop a turn after each write is what separates this from the previous
        // test: a store that saved on every turn would reach a count near 100 instead of 1.
        QCoreApplication::processEvents();
    }
    // Waiting for the newest number is enough, since the later value replaces the earlier ones
    // under the same key and the file must hold 99.
    ASSERT_TRUE(runTask(store->waitPersisted(last)).ok());
    EXPECT_EQ(store->savesForTesting(), 1);
    EXPECT_EQ(open(path())->getInt(QStringLiteral("slider")), 99);
}

// Each save writes the entries changed since the one before together with those it left alone:
// the file read back holds what memory holds, whatever changed between saves.
TEST_F(KeyValueStoreTest, EverySaveHoldsTheWholeStoreWhateverChangedSinceTheLast) {
    using Write = std::pair<QString, std::optional<KeyValueStore::Value>>;  // none removes
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    const QString c = QStringLiteral("c");
    // The batches cover the ways an entry can change between saves. Batch four brings back the
    // removed a as a double where it was an integer, and removes c before setting it to a list
    // within one batch, so the last operation must win. After batch five only a = 2.5 is left;
    // batch six adds b again as an integer.
    const QList<QList<Write>> saves = {
        {{a, std::int64_t{1}}, {b, QStringLiteral("two")}, {c, true}},
        {{b, QStringLiteral("zwei")}},
        {{a, std::nullopt}},
        {{a, 2.5}, {c, std::nullopt}, {c, QStringList{QStringLiteral("x")}}},
        {{b, std::nullopt}, {c, std::nullopt}},
        {{b, std::int64_t{3}}},
    };
    auto store = open(path());
    int save = 0;
    for (const QList<Write> &writes : saves) {
        SCOPED_TRACE("save " + std::to_string(++save));
        // Holds the number of the batch's last operation. Waiting on it covers the earlier ones
        // too, which the comparison of the whole file then confirms.
        std::uint64_t change = 0;
        for (const auto &[key, value] : writes)
            change = value ? store->set(key, *value) : store->remove(key);
        ASSERT_TRUE(runTask(store->waitPersisted(change)).ok());
        const auto reopened = open(path());
        ASSERT_NE(reopened, nullptr);
        // Both key lists are sorted because the order of keys is not part of what is being
        // compared.
        QStringList expected = store->keys();
        QStringList read = reopened->keys();
        expected.sort();
        read.sort();
        EXPECT_EQ(read, expected);
        for (const QString &key : expected) EXPECT_EQ(reopened->value(key), store->value(key));
    }
    // One save per batch, so 6: a batch's writes are merged, but each awaited batch is on disk
    // before the next begins.
    EXPECT_EQ(store->savesForTesting(), saves.size());
}

TEST_F(KeyValueStoreTest, UnchangedValuesDoNotSaveAgain) {
    auto store = open(path());
    // Only this first call changes anything. Setting the same value again and removing a missing
    // key must still return a number that can be waited on, but without touching the disk.
    ASSERT_TRUE(runTask(store->waitPersisted(store->set(QStringLiteral("a"), true))).ok());
    ASSERT_TRUE(runTask(store->waitPersisted(store->set(QStringLiteral("a"), true))).ok());
    ASSERT_TRUE(runTask(store->waitPersisted(store->remove(QStringLiteral("absent")))).ok());
    EXPECT_EQ(store->savesForTesting(), 1);
}

TEST_F(KeyValueStoreTest, FailedSaveReachesTheWriterAndTheNextFlushSavesEverything) {
    // A regular file where the folder should be makes every save fail.
    const QString folder = _dir.filePath(QStringLiteral("blocked"));
    writeFile(folder, "not a folder");
    const QString filePath = folder + u"/prefs.json";
    // Opening succeeds even though the path can't hold a file: a missing store file counts as an
    // empty store, and the trouble shows only on saving.
    auto store = open(filePath);

    const auto failed = runTask(store->waitPersisted(store->set(QStringLiteral("a"), 1.5)));
    EXPECT_TRUE(failed.failedWith<KeyValueStoreException>());
    EXPECT_EQ(store->getDouble(QStringLiteral("a")), 1.5) << "memory keeps the value";

    // Once the blocking file is gone the folder does not exist at all, so the flush can pass only
    // if saving creates it. No new change is made in between: the failed one must still count as
    // unsaved.
    ASSERT_TRUE(QFile::remove(folder));
    const auto flushed = runTask(store->flush());
    ASSERT_TRUE(flushed.ok()) << flushed.errorText().toStdString();
    EXPECT_EQ(open(filePath)->getDouble(QStringLiteral("a")), 1.5);
}

TEST_F(KeyValueStoreTest, ClosingWithUnsavedChangesSavesThem) {
    {
        auto store = open(path());
        store->set(QStringLiteral("late"), QStringLiteral("value"));
    }
    EXPECT_EQ(open(path())->getString(QStringLiteral("late")), QStringLiteral("value"));
}

TEST_F(KeyValueStoreTest, UnreadableFileIsSetAsideAndTheReadableEntriesKept) {
    struct Case {
        const char *why;
        QByteArray contents;
        qsizetype keptEntries;
    };
    // Damage is handled per entry where the layout can be read. In the third row a and c survive
    // and b is dropped, giving 2; in the fourth the only entry has the known type integer but text
    // that doesn't parse, giving 0.
    const QList<Case> cases = {
        {"not JSON at all", "{\"format\":1,\"entr", 0},
        {"unknown layout", "[1,2,3]", 0},
        {"one entry of an unknown type among good ones",
         R"({"format":1,"entries":{"a":{"type":"text","value":"x"},)"
         R"("b":{"type":"blob","value":"?"},"c":{"type":"integer","value":"7"}}})",
         2},
        {"integer that is not a number",
         R"({"format":1,"entries":{"a":{"type":"integer","value":"seven"}}})", 0},
    };
    QStringList asideNames;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QFile::remove(path());
        writeFile(path(), c.contents);
        {
            const auto store = open(path());
            ASSERT_NE(store, nullptr);
            EXPECT_EQ(store->keys().size(), c.keptEntries);
        }
        // The kept entries were saved at once, so they survive the next start.
        const auto restarted = open(path());
        ASSERT_NE(restarted, nullptr);
        EXPECT_EQ(restarted->keys().size(), c.keptEntries);
        // Builds the name expected for this round's damaged copy: prefs.json.corrupt first, then
        // .corrupt.1, .corrupt.2 and .corrupt.3. The number is the count of earlier copies, so a
        // store that reused a name would overwrite one of them.
        QString aside = path() + u".corrupt";
        if (!asideNames.isEmpty()) aside += u'.' + QString::number(asideNames.size());
        asideNames.append(aside);
        EXPECT_EQ(readFile(asideNames.last()), c.contents) << "every unreadable file kept";
    }
}

TEST_F(KeyValueStoreTest, SavedFileIsReadableByItsOwnerOnly) {
    auto store = open(path());
    ASSERT_TRUE(runTask(store->waitPersisted(store->set(QStringLiteral("a"), true))).ok());
    // Permissions are read from the finished file, so they hold for what saving leaves behind, not
    // just for a temporary file on the way.
    const QFile::Permissions permissions = QFileInfo(path()).permissions();
    EXPECT_TRUE(permissions.testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(permissions.testFlag(QFileDevice::ReadGroup));
    EXPECT_FALSE(permissions.testFlag(QFileDevice::ReadOther));
}

TEST_F(KeyValueStoreTest, ExtremeNumbersAndTextsRoundTrip) {
    auto store = open(path());
    // The values are picked where a careless format loses data. The 64-bit limits exceed the 2^53
    // up to which a double is exact, infinity has no JSON number form, and the smallest subnormal
    // and 1/3 need full precision. The exact comparisons below allow no rounding.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t small = std::numeric_limits<std::int64_t>::min();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double infinity = std::numeric_limits<double>::infinity();
    store->set(QStringLiteral("big"), big);
    store->set(QStringLiteral("small"), small);
    store->set(QStringLiteral("tiny"), tiny);
    store->set(QStringLiteral("inf"), infinity);
    store->set(QStringLiteral("third"), 1.0 / 3.0);
    store->set(QStringLiteral("text"), QStringLiteral("Ελληνικά \"quoted\"\n🇬🇷"));
    // The empty item and the comma inside an item would be lost or split if the list were stored
    // as joined text.
    store->set(QStringLiteral("list"),
               QStringList{QString(), QStringLiteral("a,b"), QStringLiteral("Русский")});
    ASSERT_TRUE(runTask(store->flush()).ok());

    const auto reopened = open(path());
    EXPECT_EQ(reopened->getInt(QStringLiteral("big")), big);
    EXPECT_EQ(reopened->getInt(QStringLiteral("small")), small);
    EXPECT_EQ(reopened->getDouble(QStringLiteral("tiny")), tiny);
    EXPECT_EQ(reopened->getDouble(QStringLiteral("inf")), infinity);
    EXPECT_EQ(reopened->getDouble(QStringLiteral("third")), 1.0 / 3.0);
    EXPECT_EQ(reopened->getString(QStringLiteral("text")),
              QStringLiteral("Ελληνικά \"quoted\"\n🇬🇷"));
    EXPECT_EQ(reopened->getStringList(QStringLiteral("list")),
              (QStringList{QString(), QStringLiteral("a,b"), QStringLiteral("Русский")}));
}

}  // namespace

// A save a composition awaits ends with the composition: the caller raises ReleasedError on the
// next turn and runs nothing after its wait, while the change still reaches the disk.
TEST_F(KeyValueStoreTest, ACompositionsPendingWaitRaisesWhenTheCompositionIsReleased) {
    auto store = open(path());
    CompositionLifetime composition;
    bool resumed = false;
    // The coroutine takes pointers as parameters because these are copied into its frame. Captures
    // would live in the lambda object instead and could be gone when the coroutine resumes.
    auto chain = [](KeyValueStore *kv, CompositionLifetime *owner, bool *after) -> QCoro::Task<> {
        const std::uint64_t change = kv->set(QStringLiteral("level"), QStringLiteral("B1"));
        co_await kv->waitPersisted(change, owner);
        *after = true;
    };
    auto pending = startTask(chain(store.get(), &composition, &resumed));
    // The wait must still be suspended here; if it had already ended, releasing the composition
    // would prove nothing.
    EXPECT_FALSE(pending.finished());
    composition.release();
    // Runs the event loop until the released wait raises, for at most two seconds, so a wait that
    // never ends fails the test instead of hanging it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.finished(); }, 2000));
    EXPECT_TRUE(pending.outcome->failedWith<ReleasedError>())
        << pending.outcome->errorText().toStdString();
    EXPECT_FALSE(resumed);

    // This time the composition is released before the wait starts, and the wait must raise just
    // the same instead of completing.
    auto later = runTask(chain(store.get(), &composition, &resumed));
    EXPECT_TRUE(later.failedWith<ReleasedError>());
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(runTask(store->flush()).ok());
    EXPECT_EQ(open(path())->getString(QStringLiteral("level")), u"B1");
}
