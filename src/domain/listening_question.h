#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "core/ordered_json.h"

// A multiple-choice question about a listening section.
struct ListeningQuestion {
    QString question;
    QStringList options;
    qint64 correctIndex = 0;
    QString explanation;

    // Every key required; throws FormatException.
    [[nodiscard]] static ListeningQuestion fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const ListeningQuestion &) const = default;
};

[[nodiscard]] size_t qHash(const ListeningQuestion &value, size_t seed = 0) noexcept;
