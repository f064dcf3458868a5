/*
 * Checks the default state, equality and written JSON of LearningProgress, and both reading and
 * writing of Badge. Progress values are built in code and changed one field at a time, while
 * badges also come from JSON text through fromJson. Absent optional values are written as explicit
 * nulls, so the set of keys stays the same.
 */
#include "domain/learning_progress.h"

#include <gtest/gtest.h>

#include "core/json_read.h"

using namespace Qt::StringLiterals;

void PrintTo(const LearningProgress &value, std::ostream *os) {
    *os << value.toString().toStdString();
}
void PrintTo(const Badge &value, std::ostream *os) { *os << value.toString().toStdString(); }

namespace {

QJsonObject parseLearningProgress(const char *text) {
    return JsonRead::parseObject(QByteArray(text));
}

// The time and language are fixed, so two badges from this helper differ only in their id.
Badge badge(const QString &id) {
    return {id, DateTime::utc(2026, 3, 5, 14, 7, 9), u"de"_s, std::nullopt};
}

}  // namespace

TEST(LearningProgress, DefaultIsTheEmptyProgress) {
    const LearningProgress empty;
    EXPECT_EQ(empty.level, 1);
    EXPECT_EQ(empty.dailyGoalXp, 50);
    EXPECT_EQ(empty.totalXp, 0);
    EXPECT_FALSE(empty.cefrLevel || empty.lastActivityAt);
    // levelProgress keeps its decimal point even at zero (0.0), while the counters are written as
    // whole numbers.
    EXPECT_EQ(empty.toJson().toJsonString(),
              uR"({"totalXp":0,"level":1,"currentStreak":0,"longestStreak":0,"masteryScores":{},)"
              uR"("earnedBadges":[],"levelProgress":0.0,"cefrLevel":null,"todayXp":0,)"
              uR"("dailyGoalXp":50,"dailyGoalCompleted":false,"totalSessionsCompleted":0,)"
              uR"("lastActivityAt":null})"_s);
    EXPECT_TRUE(empty.toString().startsWith(u"LearningProgress(totalXp: 0, level: 1, "));
}

TEST(LearningProgress, EqualityFollowsEveryFieldAndBadgeOrder) {
    LearningProgress a;
    a.earnedBadges = {badge(u"first"_s), badge(u"second"_s)};
    LearningProgress b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The same two badges in the other order make a different value, because the list is compared
    // by position.
    b.earnedBadges = {badge(u"second"_s), badge(u"first"_s)};
    EXPECT_NE(a, b);
    // One copy gets a UTC time and the other the same instant after toLocal. They must differ, so
    // equality looks at the kind of time and not just at the instant.
    LearningProgress local = a;
    local.lastActivityAt = DateTime::utc(2026, 1, 1);
    LearningProgress utc = a;
    utc.lastActivityAt = DateTime::utc(2026, 1, 1).toLocal();
    EXPECT_NE(local, utc);
    LearningProgress scored = a;
    scored.masteryScores.insert(u"verbs"_s, 0.5);
    EXPECT_NE(scored, a);
}

TEST(Badge, ReadsOptionalKeysAsNullAndWritesThemBack) {
    const Badge read = Badge::fromJson(
        parseLearningProgress(R"({"badgeId":"streak_7","earnedAt":"2026-03-05T10:00:00Z"})"));
    // Two keys are absent from the input and read as empty optionals. The writer then adds both as
    // null and gives the time milliseconds, so the output is longer than the input.
    EXPECT_EQ(read,
              (Badge{u"streak_7"_s, DateTime::utc(2026, 3, 5, 10), std::nullopt, std::nullopt}));
    EXPECT_EQ(
        read.toJson().toJsonString(),
        uR"({"badgeId":"streak_7","earnedAt":"2026-03-05T10:00:00.000Z","targetLanguage":null,"metadata":null})"_s);

    // A date without a time is accepted for earnedAt, and nested metadata must survive a full
    // write and read.
    const Badge full = Badge::fromJson(parseLearningProgress(
        R"({"badgeId":"b","earnedAt":"2026-03-05","targetLanguage":"fr","metadata":{"n":{"k":[1]}}})"));
    EXPECT_EQ(full.targetLanguage, u"fr"_s);
    ASSERT_TRUE(full.metadata);
    EXPECT_EQ(Badge::fromJson(full.toJson().toQJson().toObject()), full);
}

TEST(Badge, RejectsBrokenRequiredKeys) {
    // The rows cover a missing id, an unreadable date, a numeric id, a missing date and metadata
    // given as a list. Metadata may be absent, as the test above shows, but with the wrong type it
    // still fails the read.
    for (const char *json :
         {R"({"earnedAt":"2026-03-05T10:00:00Z"})", R"({"badgeId":"b","earnedAt":"yesterday"})",
          R"({"badgeId":7,"earnedAt":"2026-03-05"})", R"({"badgeId":"b"})",
          R"({"badgeId":"b","earnedAt":"2026-03-05","metadata":[1]})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW((void)Badge::fromJson(parseLearningProgress(json)), FormatException);
    }
}

TEST(LearningProgress, WriterNestsBadgesAndKeepsNulls) {
    LearningProgress progress;
    progress.totalXp = 120;
    progress.levelProgress = 0.45;
    progress.cefrLevel = u"A2"_s;
    progress.earnedBadges = {badge(u"first"_s)};
    progress.masteryScores.insert(u"verbs"_s, 1.0);
    const QJsonObject json = progress.toJson().toQJson().toObject();
    EXPECT_EQ(json.value(u"earnedBadges").toArray().at(0).toObject().value(u"badgeId"), u"first"_s);
    // isNull is false for a key that is missing from a QJsonObject, so this also proves that the
    // key was written.
    EXPECT_TRUE(json.value(u"lastActivityAt").isNull());
    EXPECT_EQ(json.value(u"masteryScores").toObject().value(u"verbs").toDouble(), 1.0);
    // The count includes the null fields; it matches the 13 keys in the default output above.
    EXPECT_EQ(json.keys().size(), 13);
}
