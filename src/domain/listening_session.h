#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "core/ordered_json.h"
#include "domain/listening_section.h"

// A generated listening exercise: several sections played in order. The two times are
// kept as the text they were given.
struct ListeningSession {
    QString id;
    QString targetLanguage;
    QString cefrLevel;
    QString contentType;
    QString topic;
    QString title;
    QList<ListeningSection> sections;
    bool isComplete = false;
    bool isWelcome = false;
    qint64 usageCount = 0;
    QString status;
    std::optional<QString> languageDifficulty;
    QString createdAt;
    QString updatedAt;

    // The stored form; throws FormatException on a missing or mistyped required key.
    [[nodiscard]] static ListeningSession fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const ListeningSession &) const = default;
};

// The learner's answer to one listening question; no selection means left unanswered.
struct QuestionAnswer {
    qint64 questionIndex = 0;
    std::optional<qint64> selectedIndex;
    bool isCorrect = false;

    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const QuestionAnswer &) const = default;
};

[[nodiscard]] size_t qHash(const ListeningSession &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const QuestionAnswer &value, size_t seed = 0) noexcept;
