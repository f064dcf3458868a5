/*
 * Converts a listening section between its stored JSON, its fields and a printable text, and
 * hashes it. Reading is strict for the core fields and tolerant of absence for the speakers and
 * audio details. Speakers and questions are read by their own types' fromJson, one entry at a
 * time. The hash is built from the output of toJson, so that function decides which fields it
 * covers.
 */
#include "domain/listening_section.h"

#include <QHashFunctions>

#include "core/json_read.h"
#include "domain/record_text.h"
#include "domain/required_json.h"

// Fields are filled in one by one and a throw abandons the half-filled local value, so a caller
// never sees a partial section. Questions go through ListeningQuestion::fromJson, which itself
// throws when a key is missing.
ListeningSection ListeningSection::fromJson(const QJsonObject &json) {
    ListeningSection section;
    section.index = RequiredJson::integer(json, u"index");
    section.title = JsonRead::requiredString(json, u"title");
    section.content = JsonRead::requiredString(json, u"content");
    section.transcript = JsonRead::requiredString(json, u"transcript");
    section.audioKey = JsonRead::optionalString(json, u"audioKey");
    // Read as optional, unlike questions, because a section may have no speaker list at all and
    // that must stay different from an empty list.
    section.speakers = JsonRead::optionalList<Speaker>(json, u"speakers", &Speaker::fromJson);
    section.questions =
        RequiredJson::list<ListeningQuestion>(json, u"questions", &ListeningQuestion::fromJson);
    section.wordCount = RequiredJson::integer(json, u"wordCount");
    section.sectionLevel = JsonRead::requiredString(json, u"sectionLevel");
    section.estimatedDurationSeconds = RequiredJson::integer(json, u"estimatedDurationSeconds");
    section.status = JsonRead::requiredString(json, u"status");
    section.audioStatus = JsonRead::optionalString(json, u"audioStatus");
    // The reader for booleans takes a fallback of false, which would turn "not stated" into "not
    // retryable". Testing for absent and null first keeps three states: absent leaves the field
    // unset, while true and false are stored as given.
    const QJsonValue retryable = json.value(u"audioRetryable");
    if (!retryable.isNull() && !retryable.isUndefined())
        section.audioRetryable = JsonRead::boolean(json, u"audioRetryable", false);
    section.audioErrorCode = JsonRead::optionalString(json, u"audioErrorCode");
    return section;
}

// The optional fields are passed on as optionals, not replaced by defaults, so that their absence
// is still known to the writer. The keys are the ones fromJson looks up; renaming one means
// changing both.
OrderedJson ListeningSection::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("index"), index},
        {QStringLiteral("title"), title},
        {QStringLiteral("content"), content},
        {QStringLiteral("transcript"), transcript},
        {QStringLiteral("audioKey"), audioKey},
        {QStringLiteral("speakers"), jsonListOf(speakers)},
        {QStringLiteral("questions"), jsonListOf(questions)},
        {QStringLiteral("wordCount"), wordCount},
        {QStringLiteral("sectionLevel"), sectionLevel},
        {QStringLiteral("estimatedDurationSeconds"), estimatedDurationSeconds},
        {QStringLiteral("status"), status},
        {QStringLiteral("audioStatus"), audioStatus},
        {QStringLiteral("audioRetryable"), audioRetryable},
        {QStringLiteral("audioErrorCode"), audioErrorCode},
    });
}

QString ListeningSection::toString() const {
    return RecordText(u"ListeningSection")
        .field(u"index", index)
        .field(u"title", title)
        .field(u"content", content)
        .field(u"transcript", transcript)
        .field(u"audioKey", audioKey)
        .field(u"speakers", speakers)
        .field(u"questions", questions)
        .field(u"wordCount", wordCount)
        .field(u"sectionLevel", sectionLevel)
        .field(u"estimatedDurationSeconds", estimatedDurationSeconds)
        .field(u"status", status)
        .field(u"audioStatus", audioStatus)
        .field(u"audioRetryable", audioRetryable)
        .field(u"audioErrorCode", audioErrorCode)
        .toString();
}

// Serialises the whole section, questions included, so the cost grows with the length of its
// texts. The constant mixed into the seed sets these hashes apart from those of other types that
// hash their JSON text the same way.
size_t qHash(const ListeningSection &value, size_t seed) noexcept {
    return qHash(value.toJson().toJsonText(), seed ^ 0x5ec7U);
}
