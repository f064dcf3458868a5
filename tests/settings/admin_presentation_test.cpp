/*
 * Checks the texts and choices of the admin tab: amounts, bar labels, latest keys, the largest
 * entries, and the title, subtitle, chip and grantable flag of a credit request. Values go in and
 * values come out, so no cubit or window is needed. The request table cuts the time off each
 * subtitle, because it depends on the local time zone; the last test covers it.
 */
#include "settings/admin_presentation.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace P = AdminPresentation;

namespace {

TEST(AdminPresentationTest, NumbersAndKeysAsTheTabWritesThem) {
    EXPECT_EQ(P::money(0, 2), u"$0.00"_s);
    EXPECT_EQ(P::money(1234.5, 4), u"$1234.5000"_s);
    EXPECT_EQ(P::latestKey({u"2025-06-09"_s, u"2025-06-10"_s}), u"2025-06-10"_s);
    // Keys are compared as text, so "9" comes after "10". Dates sort properly only because they
    // are zero-padded with the year first.
    EXPECT_EQ(P::latestKey({u"10"_s, u"9"_s}), u"9"_s);
    EXPECT_EQ(P::latestKey({}), std::nullopt);
    // A total of 0 gives 0.0% instead of a division by zero. A part above the total is not capped:
    // 3 of 2 is 150%.
    EXPECT_EQ(P::barAmountText(1, 0), u"$1.000 (0.0%)"_s);
    EXPECT_EQ(P::barAmountText(3, 2), u"$3.000 (150.0%)"_s);
    // A count of 0 leaves the amount undivided, while 1.5 / 3 gives 0.500.
    EXPECT_EQ(P::monthlyAverage(1.5, 0), u"1.500"_s);
    EXPECT_EQ(P::monthlyAverage(1.5, 3), u"0.500"_s);
    // Seven entries go in and five come out, by falling value from 7 to 3. A QMap iterates by key,
    // so that order has to come from largest().
    const QMap<QString, double> seven{{u"a"_s, 1}, {u"b"_s, 7}, {u"c"_s, 3}, {u"d"_s, 5},
                                      {u"e"_s, 2}, {u"f"_s, 6}, {u"g"_s, 4}};
    QStringList shown;
    for (const auto &[key, value] : P::largest(seven)) shown.append(key);
    EXPECT_EQ(shown, (QStringList{u"b"_s, u"f"_s, u"d"_s, u"g"_s, u"c"_s}));
}

TEST(AdminPresentationTest, RequestTilesAndTheirChips) {
    struct Row {
        const char *why;
        CreditRequestSummary request;
        QString title;
        QStringList subtitleEnd;  // the parts after the time
        P::ChipKind chip;
        bool grantable;
    };
    const QList<Row> rows{
        {"pending with e-mail and reason",
         {.userId = u"u1"_s, .email = u"a@x"_s, .platform = u"ios"_s, .reason = u"exam"_s},
         u"a@x"_s,
         {u"ios"_s, u"exam"_s},
         P::ChipKind::other,
         true},
        {"desktop, empty reason, no e-mail",
         {.userId = u"u2"_s, .platform = u"desktop"_s, .reason = u""_s},
         u"u2"_s,
         {u"desktop"_s},
         P::ChipKind::other,
         true},
        {"an empty e-mail stays empty",
         {.userId = u"u3"_s, .email = u""_s},
         u""_s,
         {},
         P::ChipKind::other,
         true},
        {"granted", {.status = u"granted"_s}, u""_s, {}, P::ChipKind::granted, false},
        {"closed", {.status = u"closed"_s}, u""_s, {}, P::ChipKind::closed, false},
        {"pending in another case", {.status = u"Pending"_s}, u""_s, {}, P::ChipKind::other, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Only a missing e-mail falls back to the userId; one that is present but empty stays as
        // it is.
        EXPECT_EQ(P::requestTitle(row.request), row.title);
        // split() gives at least one part even for an empty text, so removeFirst() has something
        // to remove.
        QStringList parts = P::requestSubtitle(row.request).split(u" • "_s);
        parts.removeFirst();
        EXPECT_EQ(parts, row.subtitleEnd);
        // The status is matched exactly. "pending" and "Pending" both get the chip `other`, but
        // only the first can be granted.
        EXPECT_EQ(P::chipKind(row.request.status), row.chip);
        EXPECT_EQ(P::isGrantable(row.request), row.grantable);
    }
}

TEST(AdminPresentationTest, TheDefaultTimeIsTheStartOf1970InLocalTime) {
    // Second 0 is midnight in UTC only; west of it the local date is still in 1969. Converting
    // here keeps the test independent of the machine's zone.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(0).toLocalTime();
    const QString expected =
        QString::number(local.date().year()) + local.toString(u"-MM-dd HH:mm"_s);
    EXPECT_EQ(P::requestSubtitle({}), expected);
    EXPECT_EQ(P::grantedMessage(10, {.userId = u"u9"_s}), u"Granted €10 to u9"_s);
    EXPECT_EQ(P::grantedMessage(5, {.userId = u"u9"_s, .email = u"a@x"_s}), u"Granted €5 to a@x"_s);
}

}  // namespace
