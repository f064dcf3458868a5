/*
 * Reads and writes a whole listening session and writes the learner's answers to its questions.
 * Reading works from the top down: the session reads its own fields and passes each section to
 * ListeningSection::fromJson, which in turn reads the questions. Both types hash the text of their
 * own toJson, so a change to the written fields also changes the hash. Answers are tied to
 * questions by index only and hold no reference to the session.
 */
#include "domain/listening_session.h"

#include <QHashFunctions>

#include "core/json_read.h"
#include "domain/record_text.h"
#include "domain/required_json.h"

// Identity, language, title, status and both times are required. The two flags and the usage count
// fall back to false, false and 0, so a record without them still loads as not complete, not a
// welcome session and never used.
ListeningSession ListeningSession::fromJson(const QJsonObject &json) {
    ListeningSession session;
    session.id = JsonRead::requiredString(json, u"id");
    session.targetLanguage = JsonRead::requiredString(json, u"targetLanguage");
    session.cefrLevel = JsonRead::requiredString(json, u"cefrLevel");
    session.contentType = JsonRead::requiredString(json, u"contentType");
    session.topic = JsonRead::requiredString(json, u"topic");
    session.title = JsonRead::requiredString(json, u"title");
    // The list itself is required, and its entries are read strictly by the section's own reader.
    session.sections =
        RequiredJson::list<ListeningSection>(json, u"sections", &ListeningSection::fromJson);
    session.isComplete = JsonRead::boolean(json, u"isComplete", false);
    session.isWelcome = JsonRead::boolean(json, u"isWelcome", false);
    session.usageCount = JsonRead::integer(json, u"usageCount", 0);
    session.status = JsonRead::requiredString(json, u"status");
    session.languageDifficulty = JsonRead::optionalString(json, u"languageDifficulty");
    // Read as plain text with no date parsing, unlike a badge's earnedAt, so toJson hands back
    // exactly the characters that came in.
    session.createdAt = JsonRead::requiredString(json, u"createdAt");
    session.updatedAt = JsonRead::requiredString(json, u"updatedAt");
    return session;
}

// Uses the same keys as fromJson. A key renamed on one side only would make the reader miss a
// required field, or silently fall back to a default for isComplete, isWelcome and usageCount.
OrderedJson ListeningSession::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("targetLanguage"), targetLanguage},
        {QStringLiteral("cefrLevel"), cefrLevel},
        {QStringLiteral("contentType"), contentType},
        {QStringLiteral("topic"), topic},
        {QStringLiteral("title"), title},
        {QStringLiteral("sections"), jsonListOf(sections)},
        {QStringLiteral("isComplete"), isComplete},
        {QStringLiteral("isWelcome"), isWelcome},
        {QStringLiteral("usageCount"), usageCount},
        {QStringLiteral("status"), status},
        {QStringLiteral("languageDifficulty"), languageDifficulty},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("updatedAt"), updatedAt},
    });
}

QString ListeningSession::toString() const {
    return RecordText(u"ListeningSession")
        .field(u"id", id)
        .field(u"targetLanguage", targetLanguage)
        .field(u"cefrLevel", cefrLevel)
        .field(u"contentType", contentType)
        .field(u"topic", topic)
        .field(u"title", title)
        .field(u"sections", sections)
        .field(u"isComplete", isComplete)
        .field(u"isWelcome", isWelcome)
        .field(u"usageCount", usageCount)
        .field(u"status", status)
        .field(u"languageDifficulty", languageDifficulty)
        .field(u"createdAt", createdAt)
        .field(u"updatedAt", updatedAt)
        .toString();
}

// The value of isCorrect is written as stored and is not worked out from selectedIndex, so whoever
// fills in the answer must set both. An unanswered question 2 is questionIndex 2, no selectedIndex
// and, by default, isCorrect false.
OrderedJson QuestionAnswer::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("questionIndex"), questionIndex},
        {QStringLiteral("selectedIndex"), selectedIndex},
        {QStringLiteral("isCorrect"), isCorrect},
    });
}

QString QuestionAnswer::toString() const {
    return RecordText(u"QuestionAnswer")
        .field(u"questionIndex", questionIndex)
        .field(u"selectedIndex", selectedIndex)
        .field(u"isCorrect", isCorrect)
        .toString();
}

// Writes out all sections and their questions to get one number, so hashing a long session is far
// from free. Keep the result if it is needed repeatedly.
size_t qHash(const ListeningSession &value, size_t seed) noexcept {
    return qHash(value.toJson().toJsonText(), seed ^ 0x5e55U);
}

// Uses a different seed constant from the session's hash, which keeps the two types' hashes apart
// under the same seed.
size_t qHash(const QuestionAnswer &value, size_t seed) noexcept {
    return qHash(value.toJson().toJsonText(), seed ^ 0xa45eU);
}
