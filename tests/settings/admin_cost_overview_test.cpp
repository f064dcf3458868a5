/*
 * Pins how an admin cost answer is read from JSON into an AdminCostOverview, in both layouts the
 * reader accepts: one with a nested summary object and a flat one with its totals at the top. A
 * table pairs a JSON text with a check on the result, and a row without a check expects a
 * FormatException. The loop parses the text, then either expects the throw or hands the value read
 * to the check. The second test covers the way in from raw summary text to the same type.
 */
#include "domain/admin_cost_overview.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <functional>
#include <limits>

#include "core/exceptions.h"
#include "data/settings/amplify_cost_repository.h"

using namespace Qt::StringLiterals;

namespace {

// Text that does not parse and a root that is no object both come out as an empty object, because
// object() on such a document returns an empty one instead of failing.
QJsonObject parseAdminCostOverview(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

// The check is a std::function so that `{}` in a row leaves it empty, which the loop can test like
// a bool.
struct Row {
    const char *why;
    const char *json;
    // Checks the overview read; empty when the read must fail.
    std::function<void(const AdminCostOverview &)> check;
};

TEST(AdminCostOverviewTest, ReadsBothShapesAndHostileNumbers) {
    const QList<Row> rows{
        {"a null summary is the flat shape", R"({"summary":null,"totalCost":2.5,
            "avgCostPerUser":1,"avgCostPerFunction":0.5,"costByUser":{"a@x":2.5}})",
         [](const AdminCostOverview &o) {
             // A null summary does not select the nested layout, so the averages are taken as
             // given and not worked out: 1 per user stays 1 although the single user cost 2.5.
             EXPECT_EQ(o.totalCost, 2.5);
             EXPECT_EQ(o.avgCostPerUser, 1.0);
             EXPECT_EQ(o.avgCostPerFunction, 0.5);
             EXPECT_EQ(o.costByUser.value(u"a@x"_s), 2.5);
         }},
        {"an empty summary is the summary shape with nothing", R"({"summary":{},"totalCost":9})",
         [](const AdminCostOverview &o) { EXPECT_EQ(o, AdminCostOverview{}); }},
        {"summary without users or functions averages 0",
         R"({"summary":{"totalCostUsd":4},"usageByFeature":{"tts":{"totalCost":3},"x":{}}})",
         [](const AdminCostOverview &o) {
             // With neither users nor functions listed, both averages would divide by zero. They
             // have to come out as 0, not as infinity or NaN.
             EXPECT_EQ(o.totalCost, 4.0);
             EXPECT_EQ(o.avgCostPerUser, 0.0);
             EXPECT_EQ(o.avgCostPerFunction, 0.0);
             EXPECT_TRUE(o.costByUser.isEmpty());
             EXPECT_EQ(o.costByFeature.value(u"tts"_s), 3.0);
             // value() also gives 0 for a missing key, so this holds whether or not "x" is kept in
             // the map.
             EXPECT_EQ(o.costByFeature.value(u"x"_s), 0.0);
         }},
        {"user stats: later same e-mail replaces, empty e-mail falls back",
         R"({"summary":{"totalCostUsd":6},"costByFunction":{"f":1,"g":2,"h":3},"userStats":[
            {"email":"a@x","cost":1},{"email":"a@x","cost":2},{"email":"","cost":3},
            {"userId":"u9","cost":"4"}]})",
         [](const AdminCostOverview &o) {
             // Four entries leave three users. The second a@x replaces the first instead of adding
             // to it, the empty e-mail goes under "unknown", and the entry without an e-mail goes
             // under its userId, with the text cost "4" read as 0.
             EXPECT_EQ(o.costByUser.value(u"a@x"_s), 2.0);
             EXPECT_EQ(o.costByUser.value(u"unknown"_s), 3.0);
             EXPECT_EQ(o.costByUser.value(u"u9"_s), 0.0);
             EXPECT_EQ(o.costByUser.size(), 3);
             // The divisor is the number of userStats entries, not of users left in the map: 6 / 4
             // = 1.5, where 6 / 3 would give 2.
             EXPECT_EQ(o.avgCostPerUser, 1.5);
             EXPECT_EQ(o.avgCostPerFunction, 2.0);
         }},
        {"a user stats entry that is no object", R"({"summary":{},"userStats":[1]})", {}},
        {"flat month without userCount", R"({"monthlyBreakdown":{"2025-06":{"totalCost":1}}})", {}},
        {"flat month with a text cost",
         R"({"monthlyBreakdown":{"m":{"totalCost":"1",
            "userCount":1}}})",
         {}},
        {"flat month truncates its counts",
         R"({"monthlyBreakdown":{"m":{"totalCost":1,"userCount":2.9,"requestCount":12.9}}})",
         [](const AdminCostOverview &o) {
             // The fraction is cut off, not rounded: 2.9 gives 2 and 12.9 gives 12.
             EXPECT_EQ(o.monthlyBreakdown.value(u"m"_s),
                       (MonthlyBreakdown{.totalCost = 1, .userCount = 2, .requestCount = 12}));
         }},
        {"summary month without userCount reads 0",
         R"({"summary":{},"monthlyBreakdown":{"m":{"cost":"x","requests":3}}})",
         [](const AdminCostOverview &o) {
             // Beside a summary the months are read leniently: the text cost and the absent
             // userCount both give 0, while the flat rows above refuse the same gaps. The count
             // also comes from `requests` here, not from `requestCount`.
             EXPECT_EQ(o.monthlyBreakdown.value(u"m"_s),
                       (MonthlyBreakdown{.totalCost = 0, .userCount = 0, .requestCount = 3}));
         }},
        {"hostile counts stay in range", R"({"dailyBreakdown":{"d":{"userCount":1e300,
            "requests":-1e300,"usageByFunctionality":{"t":9.99e18}}}})",
         [](const AdminCostOverview &o) {
             // Converting a double outside the 64-bit range to an integer is undefined behaviour
             // in C++, so the reader has to limit the value before it converts.
             const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
             const DailyBreakdown day = o.dailyBreakdown.value(u"d"_s);
             EXPECT_EQ(day.userCount, kMax);
             EXPECT_EQ(day.requests, std::numeric_limits<std::int64_t>::min());
             // 9.99e18 lies just above the maximum of about 9.22e18, so a limit that caught only
             // huge magnitudes would miss it.
             EXPECT_EQ(day.usageByFunctionality.value(u"t"_s), kMax);
         }},
        {"a lenient text number reads 0", R"({"totalCost":"1.5","costByFeature":{"a":true}})",
         [](const AdminCostOverview &o) {
             // Text and a boolean read as 0 in these two places. The row after this one shows that
             // `requests` of a day is stricter and refuses text.
             EXPECT_EQ(o.totalCost, 0.0);
             EXPECT_EQ(o.costByFeature.value(u"a"_s), 0.0);
         }},
        {"an optional text number fails", R"({"dailyBreakdown":{"d":{"requests":"1.5"}}})", {}},
        {"a map that is a list fails", R"({"costByFeature":[1]})", {}},
        {"a day that is no object fails", R"({"dailyBreakdown":{"d":3}})", {}},
        {"top users skip non-objects",
         R"({"dailyBreakdown":{"d":{"topUsers":[1,null,{"userId":"u1"}]}}})",
         [](const AdminCostOverview &o) {
             const QList<DailyUserUsage> users = o.dailyBreakdown.value(u"d"_s).topUsers;
             // The 1 and the null are dropped. This has to be an ASSERT, since the lines below
             // index into the list.
             ASSERT_EQ(users.size(), 1);
             EXPECT_EQ(users[0].email, u"no-email"_s);
             // The label falls back to the userId although `email` holds a text, so the filler
             // "no-email" is not shown as a name.
             EXPECT_EQ(users[0].label(), u"u1"_s);
             EXPECT_EQ(users[0].cost, 0.0);
         }},
        {"a top user with a numeric e-mail fails",
         R"({"dailyBreakdown":{"d":{"topUsers":[{"email":5}]}}})",
         {}},
        {"per-user functionalities, null user counts as empty",
         R"({"dailyBreakdown":{"d":{"usageByUserFunctionality":{"u":{"tts":{"cost":0.5,
            "requests":2}},"v":null}}}})",
         [](const AdminCostOverview &o) {
             const auto perUser = o.dailyBreakdown.value(u"d"_s).usageByUserFunctionality;
             EXPECT_EQ(perUser.value(u"u"_s).value(u"tts"_s),
                       (FunctionalityUsage{.cost = 0.5, .requests = 2}));
             // isEmpty() alone would also pass for a missing key, because value() then gives an
             // empty map. contains() shows that the user with null is kept.
             EXPECT_TRUE(perUser.contains(u"v"_s));
             EXPECT_TRUE(perUser.value(u"v"_s).isEmpty());
         }},
        {"a summary that is no object fails", R"({"summary":3})", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const QJsonObject json = parseAdminCostOverview(row.json);
        // A row therefore needs at least one member. A mistyped text stops the test here and is
        // not mistaken for an answer with nothing in it.
        ASSERT_FALSE(json.isEmpty());
        if (!row.check) {
            EXPECT_THROW((void)AdminCostOverview::fromJson(json), FormatException);
            continue;
        }
        row.check(AdminCostOverview::fromJson(json));
    }
}

TEST(AdminCostOverviewTest, TheSummaryTextIsAnObjectOrAnEmptyList) {
    // An empty list counts as an overview with nothing in it. Any other root tried here that is no
    // object is refused, and so is text that breaks off.
    EXPECT_EQ(AmplifyCostRepository::readSummaryText(u"[]"_s), AdminCostOverview{});
    EXPECT_EQ(AmplifyCostRepository::readSummaryText(u"{\"totalCost\":1}"_s).totalCost, 1.0);
    EXPECT_THROW((void)AmplifyCostRepository::readSummaryText(u"3"_s), FormatException);
    EXPECT_THROW((void)AmplifyCostRepository::readSummaryText(u"{"_s), FormatException);
}

}  // namespace
