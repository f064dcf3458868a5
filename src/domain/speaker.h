#pragma once

#include <QJsonObject>
#include <QString>

#include "core/ordered_json.h"

// One voice of a listening section.
struct Speaker {
    QString name;
    QString gender;

    // Both keys required; throws FormatException.
    [[nodiscard]] static Speaker fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const Speaker &) const = default;
};

[[nodiscard]] size_t qHash(const Speaker &value, size_t seed = 0) noexcept;
