/*
 * Reads, writes, prints and hashes a speaker made of two required texts.
 */
#include "domain/speaker.h"

#include <QHashFunctions>

#include "core/json_read.h"
#include "domain/record_text.h"

Speaker Speaker::fromJson(const QJsonObject &json) {
    // Values are positional, so their order must match the declaration: name, then gender.
    return {JsonRead::requiredString(json, u"name"), JsonRead::requiredString(json, u"gender")};
}

OrderedJson Speaker::toJson() const {
    return OrderedJson::object(
        {{QStringLiteral("name"), name}, {QStringLiteral("gender"), gender}});
}

QString Speaker::toString() const {
    return RecordText(u"Speaker").field(u"name", name).field(u"gender", gender).toString();
}

size_t qHash(const Speaker &value, size_t seed) noexcept {
    // Equal speakers produce the same JSON text and therefore the same hash.
    return qHash(value.toJson().toJsonText(), seed ^ 0x5be4U);
}
