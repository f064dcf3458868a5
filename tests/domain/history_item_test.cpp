/*
 * Pins equality, hashing and the JSON layout of HistoryItem, using one sample record that each
 * test builds afresh.
 */
#include "domain/history_item.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// gtest finds PrintTo through the namespace of its argument, so this stays outside the unnamed
// namespace. Failures then show the toString text.
void PrintTo(const HistoryItem &value, std::ostream *os) { *os << value.toString().toStdString(); }

namespace {

// id and userId are left out here, which is why the written JSON below has empty strings for them,
// while the unset sourceLang becomes null.
HistoryItem sampleHistoryItem() {
    return {.scenarioId = u"sc-1"_s,
            .name = u"At the bakery"_s,
            .description = u"Buy bread"_s,
            .cefrLevel = u"A1"_s,
            .createdAt = DateTime::utc(2026, 3, 5, 14, 7, 9),
            .category = u"Food"_s,
            .topic = u"General"_s,
            .sourceLang = std::nullopt,
            .targetLang = u"de"_s};
}

}  // namespace

TEST(HistoryItem, EqualityTellsNullTopicFromGeneral) {
    HistoryItem general = sampleHistoryItem();
    HistoryItem untopical = sampleHistoryItem();
    untopical.topic.reset();
    EXPECT_NE(general, untopical);
    EXPECT_EQ(sampleHistoryItem(), general);
    EXPECT_EQ(qHash(sampleHistoryItem()), qHash(general));
}

TEST(HistoryItem, WriterKeepsFieldOrderAndNulls) {
    EXPECT_EQ(
        sampleHistoryItem().toJson().toJsonString(),
        uR"({"id":"","userId":"","scenarioId":"sc-1","name":"At the bakery",)"
        uR"("description":"Buy bread","cefrLevel":"A1","createdAt":"2026-03-05T14:07:09.000Z",)"
        uR"("category":"Food","topic":"General","sourceLang":null,"targetLang":"de"})"_s);
    EXPECT_TRUE(sampleHistoryItem().toString().startsWith(
        u"HistoryItem(id: , userId: , scenarioId: sc-1, "));
}
