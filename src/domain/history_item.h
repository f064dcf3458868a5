#pragma once

#include <QString>
#include <optional>

#include "core/date_time.h"
#include "core/ordered_json.h"

// That the learner opened one lesson scenario. Items made on the device leave id and
// userId empty: the repository and the cloud assign them.
struct HistoryItem {
    QString id;
    QString userId;
    QString scenarioId;
    QString name;
    QString description;
    QString cefrLevel;
    DateTime createdAt;
    std::optional<QString> category;
    std::optional<QString> topic;
    std::optional<QString> sourceLang;
    std::optional<QString> targetLang;

    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const HistoryItem &) const = default;
};

[[nodiscard]] size_t qHash(const HistoryItem &value, size_t seed = 0) noexcept;
