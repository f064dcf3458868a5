/*
 * Runs the settings page's rules on tables of inputs and expected answers, with no widgets or
 * services involved. The rows sit on both sides of each rule's edges, such as widths 479 and 480,
 * and go beyond the valid range with values like minute -5 or tab 6. A failing row prints its
 * input, so it can be found in the table.
 */
#include "settings/settings_page_rules.h"

#include <gtest/gtest.h>

namespace settings_page_rules_test {

using namespace Qt::StringLiterals;
using namespace SettingsRules;

namespace {

TEST(SettingsPageRulesTest, TabsShowByRole) {
    struct Case {
        bool admin;
        bool tester;
        QList<int> visible;
    };
    // Tabs 0, 1 and 3 are open to everybody, 4 needs an admin, and 5 an admin or a tester. No role
    // sees index 2.
    const QList<Case> cases{{false, false, {0, 1, 3}},
                            {false, true, {0, 1, 3, 5}},
                            {true, false, {0, 1, 3, 4, 5}},
                            {true, true, {0, 1, 3, 4, 5}}};
    for (const Case &c : cases)
        EXPECT_EQ(visibleTabs(c.admin, c.tester), c.visible) << c.admin << c.tester;
}

TEST(SettingsPageRulesTest, EveryIndexWithoutAVisibleTabShowsTheGeneralView) {
    struct Case {
        int index;
        bool admin;
        bool tester;
        TabView view;
    };
    // A tab hidden from the role is treated like an index out of range: 4 gives a tester the
    // general view, and 2 does so even for an admin who is also a tester.
    const QList<Case> cases{
        {0, false, false, TabView::general},  {1, false, false, TabView::learning},
        {2, true, true, TabView::general},    {3, false, false, TabView::storage},
        {4, false, true, TabView::general},   {4, true, false, TabView::admin},
        {5, false, false, TabView::general},  {5, false, true, TabView::developer},
        {5, true, false, TabView::developer}, {-1, true, true, TabView::general},
        {6, true, true, TabView::general},
    };
    for (const Case &c : cases)
        EXPECT_EQ(viewForIndex(c.index, c.admin, c.tester), c.view)
            << c.index << " " << c.admin << c.tester;
}

TEST(SettingsPageRulesTest, WidthClassesAndTheirPadding) {
    struct Case {
        int width;
        WidthClass widthClass;
        Padding padding;
        bool compact;
        bool wide;
    };
    // Compact does not follow the width classes: it ends at 600, in the middle of narrow, so 599
    // and 600 share a class and a padding but differ in compact. Wide starts together with desktop
    // at 900.
    const QList<Case> cases{
        {320, WidthClass::phone, {8, 8, 52}, true, false},
        {479, WidthClass::phone, {8, 8, 52}, true, false},
        {480, WidthClass::narrow, {12, 16, 16}, true, false},
        {599, WidthClass::narrow, {12, 16, 16}, true, false},
        {600, WidthClass::narrow, {12, 16, 16}, false, false},
        {767, WidthClass::narrow, {12, 16, 16}, false, false},
        {768, WidthClass::standard, {16, 16, 16}, false, false},
        {899, WidthClass::standard, {16, 16, 16}, false, false},
        {900, WidthClass::desktop, {16, 16, 16}, false, true},
        {1600, WidthClass::desktop, {16, 16, 16}, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(widthClassOf(c.width), c.widthClass) << c.width;
        EXPECT_EQ(paddingOf(widthClassOf(c.width)), c.padding) << c.width;
        EXPECT_EQ(isCompact(c.width), c.compact) << c.width;
        EXPECT_EQ(isWide(c.width), c.wide) << c.width;
    }
}

TEST(SettingsPageRulesTest, ReminderTimeReadsInTwelveHourForm) {
    // Hours 0 and 12 both read as 12. Minute 1200 is hour 20, so 8:00 PM; values outside the day
    // are held to its first or last minute.
    const QList<std::pair<int, QString>> cases{
        {0, u"12:00 AM"_s},   {65, u"1:05 AM"_s},    {719, u"11:59 AM"_s}, {720, u"12:00 PM"_s},
        {1200, u"8:00 PM"_s}, {1439, u"11:59 PM"_s}, {-5, u"12:00 AM"_s},  {1500, u"11:59 PM"_s},
    };
    for (const auto &[minute, text] : cases) EXPECT_EQ(reminderTimeText(minute), text) << minute;
}

TEST(SettingsPageRulesTest, TheTypedWordMatchesTrimmedAndInAnyCase) {
    struct Case {
        QString typed;
        QString word;
        bool matches;
    };
    // Only the typed text is trimmed, so a word with a leading space is not matched by "delete".
    // Spaces inside the text count, and case is ignored beyond ASCII too, as with ö.
    const QList<Case> cases{
        {u"DELETE"_s, u"DELETE"_s, true},      {u"delete"_s, u"DELETE"_s, true},
        {u"  Delete \t"_s, u"DELETE"_s, true}, {u"DEL ETE"_s, u"DELETE"_s, false},
        {u"DELETES"_s, u"DELETE"_s, false},    {QString(), u"DELETE"_s, false},
        {u"löschen"_s, u"LÖSCHEN"_s, true},    {u"delete"_s, u" DELETE"_s, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(confirmationMatches(c.typed, c.word), c.matches) << c.typed.toStdString();
}

TEST(SettingsPageRulesTest, ByteTextsFollowTheBitLength) {
    struct Case {
        std::int64_t bytes;
        int largestUnit;
        QString text;
    };
    constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;
    // The unit steps up at 1024, the first number with eleven bits, and stops at the largest one
    // allowed: 3 GiB capped at MB reads 3 * 1024 = 3072.0 MB. Zero alone has no decimal.
    const QList<Case> cases{
        {0, kUnitsUpToGb, u"0 B"_s},
        {1, kUnitsUpToGb, u"1.0 B"_s},
        {512, kUnitsUpToGb, u"512.0 B"_s},
        {1023, kUnitsUpToGb, u"1023.0 B"_s},
        {1024, kUnitsUpToGb, u"1.0 KB"_s},
        {1536, kUnitsUpToGb, u"1.5 KB"_s},
        {524'288'000, kUnitsUpToGb, u"500.0 MB"_s},
        {3 * kGiB, kUnitsUpToGb, u"3.0 GB"_s},
        {3 * kGiB, kUnitsUpToMb, u"3072.0 MB"_s},
    };
    for (const Case &c : cases) EXPECT_EQ(byteText(c.bytes, c.largestUnit), c.text) << c.bytes;
}

TEST(SettingsPageRulesTest, TheBarIsCutToWholeThousandths) {
    struct Case {
        std::int64_t downloads;
        std::int64_t cache;
        std::int64_t total;
        BarParts parts;
    };
    // Downloads and cache are rounded down and the rest takes what remains: 1999 and 999 of 10,000
    // give 199 and 99, leaving 702. When the two exceed the total, the rest is 0 instead of
    // negative, and a total of zero leaves the whole bar to the rest.
    const QList<Case> cases{
        {0, 0, 0, {0, 0, 1000}},         {0, 0, 524'288'000, {0, 0, 1000}},
        {500, 0, 1000, {500, 0, 500}},   {1, 0, 3, {333, 0, 667}},
        {0, 2, 3, {0, 666, 334}},        {1999, 999, 10'000, {199, 99, 702}},
        {800, 600, 1000, {800, 600, 0}}, {10, 10, 0, {0, 0, 1000}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(storageBar(c.downloads, c.cache, c.total), c.parts)
            << c.downloads << " " << c.cache << " " << c.total;
}

}  // namespace

}  // namespace settings_page_rules_test
