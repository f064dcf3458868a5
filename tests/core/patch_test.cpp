/*
 * Runs a small struct's copyWith to check that a change to a field can keep, set or clear its
 * value, with a different result for each.
 */
#include "core/patch.h"

#include <gtest/gtest.h>

#include <QString>

struct Sample {
    QString name;
    std::optional<int> count;
    struct Changes {
        Patch<QString> name;
        Patch<int> count;
    };
    Sample copyWith(const Changes &c) const {
        return {c.name.applyTo(name), c.count.applyTo(count)};
    }
};

TEST(Patch, KeepSetAndClearAreDistinct) {
    const Sample start{QStringLiteral("a"), 3};
    const Sample kept = start.copyWith({});
    EXPECT_EQ(kept.name, u"a");
    EXPECT_EQ(kept.count, 3);

    const Sample changed = start.copyWith({.name = set(QStringLiteral("b")), .count = set(7)});
    EXPECT_EQ(changed.name, u"b");
    EXPECT_EQ(changed.count, 7);

    const Sample cleared = start.copyWith({.count = clear});
    EXPECT_EQ(cleared.name, u"a");
    EXPECT_EQ(cleared.count, std::nullopt);

    // Setting an empty optional ends in the same state as clear: the 3 in start becomes nullopt
    // instead of being kept.
    const Sample fromOptional = start.copyWith({.count = set(std::optional<int>())});
    EXPECT_EQ(fromOptional.count, std::nullopt);
}
