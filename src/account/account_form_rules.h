#pragma once

#include <QString>
#include <optional>

// The field rules of the account screens, on the text as typed. Each answers the message
// to show under the field, or nothing when the field passes. Sign-in and sign-up answer
// translation keys; the verification and reset screens answer their fixed texts.
namespace AccountFormRules {

inline constexpr int kMinPasswordLength = 8;
inline constexpr int kCodeLength = 6;

// Empty: the key; else nothing.
[[nodiscard]] std::optional<QString> required(const QString &text, const QString &key);
[[nodiscard]] std::optional<QString> signUpPassword(const QString &password);
[[nodiscard]] std::optional<QString> signUpConfirmation(const QString &confirmation,
                                                        const QString &password);
[[nodiscard]] std::optional<QString> verificationCode(const QString &code);
[[nodiscard]] std::optional<QString> resetCode(const QString &code);
[[nodiscard]] std::optional<QString> resetPassword(const QString &password);

// What the sign-in screen makes of a failed hosted Apple sign-in, from the error's text form.
struct AppleSignInOutcome {
    bool cancelled = false;
    // The short text the learner sees (none when cancelled).
    QString message;
    // Guidance for whoever runs the user pool; written to the diagnostic log only.
    std::optional<QString> developerNote;
    bool operator==(const AppleSignInOutcome &) const = default;
};
[[nodiscard]] AppleSignInOutcome appleSignInOutcome(const QString &errorText);

}  // namespace AccountFormRules
