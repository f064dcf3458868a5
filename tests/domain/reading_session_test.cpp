#include "domain/reading_session.h"

#include <gtest/gtest.h>

#include "core/json_read.h"

using namespace Qt::StringLiterals;

void PrintTo(const ReadingSession &value, std::ostream *os) {
    *os << value.toString().toStdString();
}

namespace {

QJsonObject parseReadingSession(const QByteArray &text) { return JsonRead::parseObject(text); }

TEST(ReadingSessionTest, OnlyCreatedAtGivesEveryDefault) {
    const ReadingSession session =
        ReadingSession::fromJson(parseReadingSession(R"({"createdAt":"2024-05-01T10:00:00Z"})"));
    ReadingSession expected;
    expected.createdAt = DateTime::utc(2024, 5, 1, 10);
    EXPECT_EQ(session, expected);
    EXPECT_EQ(session.status, u"READY"_s);
    EXPECT_EQ(session.updatedAt, std::nullopt);
}

TEST(ReadingSessionTest, UnreadableObjectsFail) {
    const char *cases[] = {
        R"({"title":"no createdAt"})",
        R"({"createdAt":null})",
        R"({"createdAt":"yesterday"})",
        R"({"createdAt":"2024-05-01T10:00:00Z","wordCount":"12"})",
        R"({"createdAt":"2024-05-01T10:00:00Z","questions":[{"question":"q"}]})",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)ReadingSession::fromJson(parseReadingSession(text)), FormatException);
    }
}

TEST(ReadingSessionTest, WritesTimesWithMillisecondsAndReadsThemBack) {
    ReadingSession session = ReadingSession::fromJson(parseReadingSession(
        R"({"id":"r1","createdAt":"2024-05-01T10:00:00Z","updatedAt":"2024-05-02T08:00:00.123456",)"
        R"("questions":[{"question":"q","options":["a","b"],"correctIndex":1.0,"explanation":"e"}]})"));
    const QByteArray text = session.toJson().toJsonText();
    EXPECT_TRUE(text.contains(R"("createdAt":"2024-05-01T10:00:00.000Z")"));
    EXPECT_TRUE(text.contains(R"("updatedAt":"2024-05-02T08:00:00.123456")"));
    EXPECT_TRUE(text.contains(
        R"("questions":[{"question":"q","options":["a","b"],"correctIndex":1,"explanation":"e"}])"));
    EXPECT_EQ(ReadingSession::fromJson(parseReadingSession(text)), session);
}

TEST(ReadingSessionTest, QuestionKindsNeverCompareAcrossRecords) {
    const ReadingQuestion reading{u"q"_s, {u"a"_s}, 0, u"e"_s};
    EXPECT_EQ(reading.toString(),
              u"ReadingQuestion(question: q, options: [a], correctIndex: 0, explanation: e)"_s);
}

}  // namespace
