#pragma once

#include <QString>
#include <utility>

// A message an account form shows: a translation key, worded in the interface language in
// force wherever it is shown (so a language change words it again), or a finished text that
// stands as it is (the pool's own refusals, the fixed texts of some forms).
struct AuthMessage {
    QString key;
    QString text;

    [[nodiscard]] static AuthMessage ofKey(QString key) { return {std::move(key), {}}; }
    [[nodiscard]] static AuthMessage finished(QString text) { return {{}, std::move(text)}; }
    [[nodiscard]] bool isKey() const { return !key.isEmpty(); }
    bool operator==(const AuthMessage &) const = default;
    // "key:" and the key, or the finished text.
    [[nodiscard]] QString toString() const { return isKey() ? QStringLiteral("key:") + key : text; }
};
