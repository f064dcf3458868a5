#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "data/database/app_database.h"
#include "data/database/table_integrity.h"

// A table's tests run on a new in-memory database of the current schema.
class MigratedDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { AppDatabase::migrate(_db); }

    [[nodiscard]] int rowCount(const char *table) {
        const QByteArray sql = QByteArray("SELECT COUNT(*) FROM ") + table;
        auto count = _db.prepare(sql.constData());
        count.step();
        return static_cast<int>(count.integer(0));
    }

    SqliteDatabase _db{QStringLiteral(":memory:")};
};

// One case of a table's integrity check: a companion written as an insert or an update, and
// the failure lines it is refused with (none: it passes).
template <typename Companion>
struct IntegrityCase {
    const char *why;
    Companion companion;
    bool isInserting;
    QString failures;
};

inline QString requiredFailure(QStringView field) {
    return u"• " + field.toString() + u": This value was required, but isn't present\n";
}

inline QString notNullableFailure(QStringView field) {
    return u"• " + field.toString() +
           u": This column is not nullable and doesn't have a default value. Null fields thus "
           u"can't be inserted.\n";
}

// Runs every case through the table's check and compares the whole text of each refusal.
template <typename Table, typename Companion>
void expectIntegrity(const std::vector<IntegrityCase<Companion>> &cases) {
    for (const IntegrityCase<Companion> &c : cases) {
        SCOPED_TRACE(c.why);
        QString message;
        try {
            Table::validateIntegrity(c.companion, c.isInserting);
        } catch (const InvalidDataException &e) {
            message = e.message();
        }
        if (c.failures.isEmpty()) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        } else {
            EXPECT_EQ(message, u"Sorry, " + c.companion.toString() +
                                   u" cannot be used for that because: \n" + c.failures);
        }
    }
}
