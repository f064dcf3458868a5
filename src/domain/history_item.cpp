/*
 * Writes a history entry as JSON and text and hashes it over all of its fields. The work goes
 * through shared record helpers; the one special case is how the hash tells a missing optional
 * text from an empty one.
 */
#include "domain/history_item.h"

#include <QHashFunctions>

#include "domain/record_text.h"

// All eleven keys are passed in whether or not the optional texts are set, and createdAt goes out
// as an ISO 8601 text.
OrderedJson HistoryItem::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("userId"), userId},
        {QStringLiteral("scenarioId"), scenarioId},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), description},
        {QStringLiteral("cefrLevel"), cefrLevel},
        {QStringLiteral("createdAt"), createdAt.toIso8601()},
        {QStringLiteral("category"), category},
        {QStringLiteral("topic"), topic},
        {QStringLiteral("sourceLang"), sourceLang},
        {QStringLiteral("targetLang"), targetLang},
    });
}

QString HistoryItem::toString() const {
    return RecordText(u"HistoryItem")
        .field(u"id", id)
        .field(u"userId", userId)
        .field(u"scenarioId", scenarioId)
        .field(u"name", name)
        .field(u"description", description)
        .field(u"cefrLevel", cefrLevel)
        .field(u"createdAt", createdAt)
        .field(u"category", category)
        .field(u"topic", topic)
        .field(u"sourceLang", sourceLang)
        .field(u"targetLang", targetLang)
        .toString();
}

size_t qHash(const HistoryItem &value, size_t seed) noexcept {
    // Prefixes a present text with "+" so that it cannot be confused with a missing one: missing
    // gives "-", empty gives "+", and a present "-" gives "+-". This mirrors equality, where a
    // missing text differs from an empty one.
    const auto optional = [](const std::optional<QString> &text) {
        return text ? u'+' + *text : QStringLiteral("-");
    };
    return qHashMulti(seed, value.id, value.userId, value.scenarioId, value.name, value.description,
                      value.cefrLevel, value.createdAt, optional(value.category),
                      optional(value.topic), optional(value.sourceLang),
                      optional(value.targetLang));
}
