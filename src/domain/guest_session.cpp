/*
 * Reads a guest session strictly from JSON, writes it back in full, and describes it without
 * revealing the token.
 */
#include "domain/guest_session.h"

#include "core/exceptions.h"
#include "core/json_read.h"
#include "domain/record_text.h"

using namespace Qt::StringLiterals;

GuestSession GuestSession::fromJson(const QJsonObject &json) {
    // A missing key yields an undefined value, which fails the type checks below just as a wrong
    // type does.
    const QJsonValue guestId = json.value(u"guestId");
    const QJsonValue token = json.value(u"token");
    const QJsonValue expiresAt = json.value(u"expiresAt");
    if (!guestId.isString() || !token.isString() || !isJsonInteger(expiresAt))
        throw FormatException(u"GuestSession needs guestId, token and an integer expiresAt"_s);
    return GuestSession{guestId.toString(), token.toString(), expiresAt.toInteger()};
}

// Contains the token in clear, so this output is for storage or transport, not for logs.
OrderedJson GuestSession::toJson() const {
    return OrderedJson::object({{u"guestId"_s, guestId},
                                {u"token"_s, token},
                                {u"expiresAt"_s, static_cast<long long>(expiresAt)}});
}

QString GuestSession::toString() const {
    // Shows only the token's length.
    return RecordText(u"GuestSession")
        .field(u"guestId", guestId)
        .field(u"tokenLength", static_cast<qint64>(token.size()))
        .field(u"expiresAt", static_cast<qint64>(expiresAt))
        .toString();
}
