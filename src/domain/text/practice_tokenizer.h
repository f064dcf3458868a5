#pragma once

#include <QList>
#include <QString>
#include <optional>

// One token of a sentence to be spoken, matched against recognised speech by its
// normalized form.
struct PracticeToken {
    QString raw;
    // Lower-cased, only Unicode letters and numbers; "" for punctuation alone.
    QString normalized;
    // Position among the tokens with a non-empty normalized form; none for the others.
    std::optional<qsizetype> index;

    [[nodiscard]] QString toString() const;
    bool operator==(const PracticeToken &) const = default;
};

[[nodiscard]] QList<PracticeToken> tokenizePractice(const QString &text);
