#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/date_time.h"
#include "core/ordered_json.h"
#include "core/patch.h"

// A word the learner meets or studies: its dictionary data and its spaced-repetition state.
// Built by hand by the repositories from cloud answers and table rows; no JSON reader.
struct VocabularyWord {
    QString id;
    QString word;
    QString translation;
    std::optional<QString> definition;
    std::optional<QString> ipa;
    std::optional<QString> audioHint;
    std::optional<QString> partOfSpeech;
    std::optional<QJsonObject> grammar;
    std::optional<QString> cefrLevel;
    std::optional<QString> scenarioId;
    // "sentence | translation" or the sentence alone.
    QStringList examples;
    qint64 interval = 0;
    double easeFactor = 2.5;
    qint64 repetitions = 0;
    std::optional<DateTime> nextReview;
    bool isHardWord = false;

    struct Changes {
        Patch<QString> id;
        Patch<QString> word;
        Patch<QString> translation;
        Patch<QString> definition;
        Patch<QString> ipa;
        Patch<QString> audioHint;
        Patch<QString> partOfSpeech;
        Patch<QJsonObject> grammar;
        Patch<QString> cefrLevel;
        Patch<QString> scenarioId;
        Patch<QStringList> examples;
        Patch<qint64> interval;
        Patch<double> easeFactor;
        Patch<qint64> repetitions;
        Patch<DateTime> nextReview;
        Patch<bool> isHardWord;
    };
    [[nodiscard]] VocabularyWord copyWith(const Changes &changes) const;

    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    // By value over every field; the next review is compared by instant, whatever its kind.
    bool operator==(const VocabularyWord &other) const;
};

[[nodiscard]] size_t qHash(const VocabularyWord &value, size_t seed = 0) noexcept;
