#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The answer of a tutor session start. The tokens are credentials: never log them.
struct TutorSessionResponse {
    QString geminiClientToken;
    std::optional<QString> clientToken;
    std::optional<QString> ephemeralToken;

    // Each of the seven known keys, when present, must be a text or null; else it throws
    // FormatException. The expiry texts are checked but not kept.
    [[nodiscard]] static TutorSessionResponse fromJson(const QJsonObject &json);
    // The first non-empty of the three tokens, in the order above; else the empty text.
    [[nodiscard]] QString token() const;
    bool operator==(const TutorSessionResponse &) const = default;
};
