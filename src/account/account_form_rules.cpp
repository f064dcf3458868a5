/*
 * Tests typed field texts and sorts a failed Apple sign-in by phrases in its error text, keeping
 * no state between calls. The field rules stop at the first failed test, and emptiness comes
 * first, so an empty field gets its own message and not one about length or mismatch.
 */
#include "account/account_form_rules.h"

using namespace Qt::StringLiterals;

std::optional<QString> AccountFormRules::required(const QString &text, const QString &key) {
    if (text.isEmpty()) return key;
    return std::nullopt;
}

std::optional<QString> AccountFormRules::signUpPassword(const QString &password) {
    if (password.isEmpty()) return u"auth.error_missing_password"_s;
    // The limit is inclusive and counts UTF-16 code units: seven give the length message, eight
    // pass.
    if (password.size() < kMinPasswordLength) return u"auth.error_password_min_length"_s;
    return std::nullopt;
}

std::optional<QString> AccountFormRules::signUpConfirmation(const QString &confirmation,
                                                            const QString &password) {
    if (confirmation.isEmpty()) return u"auth.error_missing_confirm_password"_s;
    // The comparison is exact, so case and spaces count. Length is left to signUpPassword: two
    // equal short texts pass here.
    if (confirmation != password) return u"auth.error_passwords_do_not_match"_s;
    return std::nullopt;
}

std::optional<QString> AccountFormRules::verificationCode(const QString &code) {
    if (code.isEmpty()) return u"Please enter the code"_s;
    if (code.size() < kCodeLength) return u"Code must be 6 digits"_s;
    return std::nullopt;
}

std::optional<QString> AccountFormRules::resetCode(const QString &code) {
    if (code.isEmpty()) return u"Required"_s;
    return std::nullopt;
}

std::optional<QString> AccountFormRules::resetPassword(const QString &password) {
    if (password.isEmpty()) return u"Required"_s;
    if (password.size() < kMinPasswordLength) return u"Min 8 chars"_s;
    return std::nullopt;
}

AccountFormRules::AppleSignInOutcome AccountFormRules::appleSignInOutcome(
    const QString &errorText) {
    const QString lower = errorText.toLower();
    // The text is lower case by now, so the phrases must be too. Cancelling is tested first: a
    // text that also holds the attributes phrase still counts as cancelled and carries no message.
    if (lower.contains(u"canceled") || lower.contains(u"1001")) return {true, {}, std::nullopt};
    if (lower.contains(u"invalid user attributes")) {
        // The pool holds a half-made user for this Apple identity; only its operator can mend
        // that, so the learner gets the short notice and the log gets the remedy.
        return {false, u"Apple Sign-In could not finish. Please try again later."_s,
                u"Apple did not share the e-mail address. Delete the user of this Apple identity "
                u"(status FORCE_CHANGE_PASSWORD or similar) from the user pool, then try "
                u"again."_s};
    }
    return {false, u"Apple Sign-In failed."_s, std::nullopt};
}
