/*
 * Checks ListeningSession and its nested records, starting from one shared sample. The sample is
 * written to text and parsed into a QJsonObject, a test changes a key or two, and fromJson reads
 * the result. Optional values fall back to defaults or null, while missing or mistyped required
 * ones raise FormatException. A last table pins which status texts count as generating.
 */
#include "domain/listening_session.h"

#include <gtest/gtest.h>

#include "core/json_read.h"
#include "domain/listening_constants.h"
#include "support/listening_samples.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject parseListeningSession(const QByteArray &text) { return JsonRead::parseObject(text); }

// Each call builds a new object, so a test can change it freely without touching the next one.
// Tests that start here depend on toJson as well as on fromJson.
QJsonObject sampleJson() {
    return parseListeningSession(sampleListeningSession().toJson().toJsonText());
}

TEST(ListeningSessionTest, WritingAndReadingGivesAnEqualValue) {
    const ListeningSession session = sampleListeningSession();
    const ListeningSession back = ListeningSession::fromJson(sampleJson());
    EXPECT_EQ(back, session);
    EXPECT_EQ(qHash(back), qHash(session));
}

TEST(ListeningSessionTest, WriterKeepsFieldOrderAndWritesNulls) {
    // The check uses the raw text because a QJsonObject would lose the order of the fields.
    const QByteArray text = sampleListeningSession().toJson().toJsonText();
    EXPECT_TRUE(text.startsWith(R"({"id":"ls-1","targetLanguage":"es","cefrLevel":"A2",)"));
    // updatedAt appears with its +02:00 offset and a single fraction digit, so the writer does not
    // bring it to UTC or pad it to milliseconds.
    EXPECT_TRUE(
        text.endsWith(R"("isComplete":false,"isWelcome":false,"usageCount":3,"status":"READY",)"
                      R"("languageDifficulty":"easy","createdAt":"2024-05-01T10:00:00Z",)"
                      R"("updatedAt":"2024-05-01T10:05:00.5+02:00"})"));
    // Section fields have their own status texts, and their case is kept: "ready" for status
    // beside "READY" for audioStatus. Absent speakers are null, whereas an empty list of questions
    // is written as [].
    EXPECT_TRUE(text.contains(R"("audioKey":null,"speakers":null,"questions":[],"wordCount":4,)"
                              R"("sectionLevel":"intro","estimatedDurationSeconds":20,)"
                              R"("status":"ready","audioStatus":"READY","audioRetryable":null,)"
                              R"("audioErrorCode":"E1"})"));
}

TEST(ListeningSessionTest, OptionalKeysTakeTheirDefaults) {
    QJsonObject json = sampleJson();
    // The sample has a usageCount of 3, so reading 0 below proves that the default was used.
    json.remove(u"usageCount"_s);
    json.remove(u"isComplete"_s);
    // An explicit null is treated like a missing key for this flag and gives false.
    json.insert(u"isWelcome"_s, QJsonValue::Null);
    json.remove(u"languageDifficulty"_s);
    const ListeningSession session = ListeningSession::fromJson(json);
    EXPECT_EQ(session.usageCount, 0);
    EXPECT_FALSE(session.isComplete);
    EXPECT_FALSE(session.isWelcome);
    EXPECT_EQ(session.languageDifficulty, std::nullopt);
}

TEST(ListeningSessionTest, MissingOrMistypedRequiredValuesFailTheRead) {
    // Each row makes one change to a good sample, so the failure can be traced to it. usageCount
    // may be absent, as the test above shows, yet text in its place still fails: a default does
    // not cover a wrong type.
    const struct {
        const char *why;
        std::function<void(QJsonObject &)> change;
    } cases[] = {
        {"no updatedAt", [](QJsonObject &j) { j.remove(u"updatedAt"_s); }},
        {"null title", [](QJsonObject &j) { j.insert(u"title"_s, QJsonValue::Null); }},
        {"no sections", [](QJsonObject &j) { j.remove(u"sections"_s); }},
        {"usageCount as text", [](QJsonObject &j) { j.insert(u"usageCount"_s, u"3"_s); }},
        {"section item not an object",
         [](QJsonObject &j) { j.insert(u"sections"_s, QJsonArray{u"x"_s}); }},
        {"option not text",
         [](QJsonObject &j) {
             // toArray and toObject return copies, so the changed section has to be put back into
             // the array and the array back into the session. Without both steps the row would
             // test the unchanged sample.
             QJsonArray sections = j.value(u"sections").toArray();
             QJsonObject section = sections.at(0).toObject();
             // The other three question fields are valid, which leaves the number in options as
             // the only fault.
             section.insert(u"questions"_s, QJsonArray{QJsonObject{{u"question"_s, u"q"_s},
                                                                   {u"options"_s, QJsonArray{1}},
                                                                   {u"correctIndex"_s, 0},
                                                                   {u"explanation"_s, u""_s}}});
             sections.replace(0, section);
             j.insert(u"sections"_s, sections);
         }},
        {"section without wordCount",
         [](QJsonObject &j) {
             QJsonArray sections = j.value(u"sections").toArray();
             QJsonObject section = sections.at(0).toObject();
             // wordCount has no default, unlike the session's usageCount, so leaving it out fails
             // the read.
             section.remove(u"wordCount"_s);
             sections.replace(0, section);
             j.insert(u"sections"_s, sections);
         }},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        QJsonObject json = sampleJson();
        row.change(json);
        EXPECT_THROW((void)ListeningSession::fromJson(json), FormatException);
    }
}

TEST(ListeningSectionTest, NullSpeakersAndEmptySpeakersStayDifferent) {
    QJsonObject json =
        parseListeningSession(sampleListeningSession().sections.at(0).toJson().toJsonText());
    json.insert(u"speakers"_s, QJsonValue::Null);
    // A whole number held as a double is accepted and read as 120.
    json.insert(u"wordCount"_s, 120.0);
    const ListeningSection none = ListeningSection::fromJson(json);
    EXPECT_EQ(none.speakers, std::nullopt);
    EXPECT_EQ(none.wordCount, 120);
    EXPECT_TRUE(none.toJson().toJsonText().contains(R"("speakers":null)"));

    // An empty list must stay a list and not turn into null; the last check needs both forms to
    // compare as unequal.
    json.insert(u"speakers"_s, QJsonArray{});
    const ListeningSection empty = ListeningSection::fromJson(json);
    ASSERT_TRUE(empty.speakers.has_value());
    EXPECT_TRUE(empty.speakers->isEmpty());
    EXPECT_NE(none, empty);
}

TEST(ListeningSessionTest, TextFormsNameEveryField) {
    EXPECT_EQ((Speaker{u"Ana"_s, u"female"_s}).toString(), u"Speaker(name: Ana, gender: female)"_s);
    // An absent selectedIndex is spelled null in the text form, and the JSON below keeps its key
    // with a null value.
    EXPECT_EQ((QuestionAnswer{2, std::nullopt, false}).toString(),
              u"QuestionAnswer(questionIndex: 2, selectedIndex: null, isCorrect: false)"_s);
    EXPECT_EQ((QuestionAnswer{2, std::nullopt, false}).toJson().toJsonText(),
              R"({"questionIndex":2,"selectedIndex":null,"isCorrect":false})");
}

TEST(ListeningConstantsTest, OnlyTheFourUpperCaseStatusesAreGenerating) {
    // The comparison is case-sensitive: AUDIO_GENERATING counts but audio_generating does not. A
    // missing status is simply not generating.
    const struct {
        std::optional<QString> status;
        bool generating;
    } cases[] = {
        {u"AUDIO_GENERATING"_s, true},  {u"SCRIPT_READY"_s, true},      {u"PROVISIONING"_s, true},
        {u"SCRIPT_GENERATING"_s, true}, {u"audio_generating"_s, false}, {u"READY"_s, false},
        {std::nullopt, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.status.value_or(u"none"_s).toStdString());
        EXPECT_EQ(ListeningConstants::isGeneratingStatus(row.status), row.generating);
    }
}

}  // namespace
