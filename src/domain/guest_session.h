#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdint>

#include "core/ordered_json.h"

// A visitor's short-lived session before sign-up.
struct GuestSession {
    QString guestId;
    QString token;
    std::int64_t expiresAt = 0;  // seconds since the epoch (UTC)

    bool operator==(const GuestSession &) const = default;

    // Requires "guestId" and "token" as texts and "expiresAt" as an integer; throws
    // FormatException on any other shape.
    [[nodiscard]] static GuestSession fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] bool isExpiredAt(std::int64_t nowSeconds) const { return expiresAt < nowSeconds; }
    // Without the token.
    [[nodiscard]] QString toString() const;
};
