/*
 * Converts reading sessions and their questions between JSON, records and diagnostic text, and
 * hashes them. A question delegates its work to the shared ChoiceQuestionJson helpers, while a
 * session reads and writes its own keys and calls the question's converters for the nested list.
 * Hashing goes through toJson, so the written form also decides the hash.
 */
#include "domain/reading_session.h"

#include <QHashFunctions>

#include "core/json_read.h"
#include "domain/choice_question_json.h"
#include "domain/record_text.h"

ReadingQuestion ReadingQuestion::fromJson(const QJsonObject &json) {
    return ChoiceQuestionJson::read<ReadingQuestion>(json);
}

OrderedJson ReadingQuestion::toJson() const { return ChoiceQuestionJson::write(*this); }

QString ReadingQuestion::toString() const {
    return ChoiceQuestionJson::text(u"ReadingQuestion", *this);
}

ReadingSession ReadingSession::fromJson(const QJsonObject &json) {
    ReadingSession session;
    session.id = JsonRead::string(json, u"id", {});
    session.targetLanguage = JsonRead::string(json, u"targetLanguage", {});
    session.cefrLevel = JsonRead::string(json, u"cefrLevel", {});
    session.topic = JsonRead::string(json, u"topic", {});
    session.title = JsonRead::string(json, u"title", {});
    session.content = JsonRead::string(json, u"content", {});
    // A missing list becomes an empty one, so the record cannot tell the two apart and toJson
    // writes a list either way.
    session.questions =
        JsonRead::optionalList<ReadingQuestion>(json, u"questions", &ReadingQuestion::fromJson)
            .value_or(QList<ReadingQuestion>());
    session.wordCount = JsonRead::integer(json, u"wordCount", 0);
    session.estimatedDurationSeconds = JsonRead::integer(json, u"estimatedDurationSeconds", 0);
    // The fallback is the member's own initialiser, "READY", which keeps the default in one place.
    session.status = JsonRead::string(json, u"status", session.status);
    const auto createdAt = JsonRead::optionalDateTime(json, u"createdAt");
    // A session without a creation time is refused, because any substitute would be an invented
    // date; updatedAt may stay empty.
    if (!createdAt) throw FormatException(QStringLiteral("Expected text for \"createdAt\""));
    session.createdAt = *createdAt;
    session.updatedAt = JsonRead::optionalDateTime(json, u"updatedAt");
    return session;
}

OrderedJson ReadingSession::toJson() const {
    // The key names must match those in fromJson, otherwise a stored session would silently come
    // back with defaults for the renamed fields.
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("targetLanguage"), targetLanguage},
        {QStringLiteral("cefrLevel"), cefrLevel},
        {QStringLiteral("topic"), topic},
        {QStringLiteral("title"), title},
        {QStringLiteral("content"), content},
        {QStringLiteral("questions"), jsonListOf(questions)},
        {QStringLiteral("wordCount"), wordCount},
        {QStringLiteral("estimatedDurationSeconds"), estimatedDurationSeconds},
        {QStringLiteral("status"), status},
        {QStringLiteral("createdAt"), createdAt.toIso8601()},
        {QStringLiteral("updatedAt"), jsonOf(updatedAt)},
    });
}

QString ReadingSession::toString() const {
    return RecordText(u"ReadingSession")
        .field(u"id", id)
        .field(u"targetLanguage", targetLanguage)
        .field(u"cefrLevel", cefrLevel)
        .field(u"topic", topic)
        .field(u"title", title)
        .field(u"content", content)
        .field(u"questions", questions)
        .field(u"wordCount", wordCount)
        .field(u"estimatedDurationSeconds", estimatedDurationSeconds)
        .field(u"status", status)
        .field(u"createdAt", createdAt)
        .field(u"updatedAt", updatedAt)
        .toString();
}

// Equal questions write equal text and so hash alike, as QHash and QSet require. Being noexcept,
// an exception while building the text would end the program.
size_t qHash(const ReadingQuestion &value, size_t seed) noexcept {
    return qHash(value.toJson().toJsonText(), seed ^ 0x4ea9U);
}

// Serialises the whole session, content and questions included, so the cost of a hash grows with
// the length of the text.
size_t qHash(const ReadingSession &value, size_t seed) noexcept {
    return qHash(value.toJson().toJsonText(), seed ^ 0x4e55U);
}
