/*
 * Words the sign-in status and derives a user's display name, falling back from the real names to
 * the user name unless isGeneratedId rules that out.
 */
#include "domain/auth_user.h"

#include <QRegularExpression>

#include "core/ordered_json.h"
#include "domain/record_text.h"

QString authStatusText(AuthStatus status) {
    switch (status) {
        case AuthStatus::Authenticated:
            return QStringLiteral("AuthStatus.authenticated");
        case AuthStatus::Unauthenticated:
            return QStringLiteral("AuthStatus.unauthenticated");
        case AuthStatus::Unknown:
            break;
    }
    // Unknown leaves the switch to end here, as does a value outside the enumeration.
    return QStringLiteral("AuthStatus.unknown");
}

std::optional<QString> AuthUser::displayName() const {
    const std::optional<QString> &name = fullName ? fullName : firstName;
    if (name && !name->isEmpty()) return name;
    if (isGeneratedId(username)) return std::nullopt;
    return username;
}

// Prefixes are matched in any letter case through the lower-cased copy. 32 or more hex digits, or
// any text of at least 41 characters, also count as generated.
bool AuthUser::isGeneratedId(const QString &text) {
    static const QRegularExpression kHexId(QStringLiteral("^[a-fA-F0-9]{32,}$"));
    const QString lower = text.toLower();
    return lower.startsWith(u"signinwithapple_") || lower.startsWith(u"google_") ||
           kHexId.match(text).hasMatch() || text.size() >= 41;
}

QString AuthUser::toString() const {
    // Only what identifies the record; attributes stay out of diagnostics.
    return RecordText(u"AuthUser")
        .field(u"userId", userId)
        .field(u"groups", groups.size())
        .toString();
}
