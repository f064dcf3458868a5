#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

// The announced sign-in status, in the order the sign-in back end lists it.
enum class AuthStatus { Authenticated, Unauthenticated, Unknown };

// "AuthStatus.authenticated" and so on.
[[nodiscard]] QString authStatusText(AuthStatus status);

// The signed-in user as the user pool describes them.
struct AuthUser {
    QString userId;
    QString username;  // the e-mail address for e-mail accounts, a pool-made id otherwise
    std::optional<QString> email;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> fullName;
    std::optional<QString> photoUrl;
    QStringList groups;  // the "cognito:groups" claim

    bool operator==(const AuthUser &) const = default;

    [[nodiscard]] static AuthUser empty() { return {}; }
    [[nodiscard]] bool isEmpty() const { return *this == AuthUser{}; }
    [[nodiscard]] bool isNotEmpty() const { return !isEmpty(); }
    [[nodiscard]] bool isAdmin() const { return groups.contains(u"admins"); }
    [[nodiscard]] bool isTester() const { return groups.contains(u"testers"); }
    // The name to greet the user with; none when only a pool-made identifier is known.
    [[nodiscard]] std::optional<QString> displayName() const;
    // Whether a user name was made by the pool (federated accounts) rather than chosen.
    [[nodiscard]] static bool isGeneratedId(const QString &text);

    [[nodiscard]] QString toString() const;
};

Q_DECLARE_METATYPE(AuthStatus)
