#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "core/ordered_json.h"
#include "domain/listening_question.h"
#include "domain/speaker.h"

// One audio part of a listening session, with what is spoken and the questions about it.
struct ListeningSection {
    qint64 index = 0;
    QString title;
    QString content;
    QString transcript;
    std::optional<QString> audioKey;
    // None and empty are different values: none means the backend named no speakers.
    std::optional<QList<Speaker>> speakers;
    QList<ListeningQuestion> questions;
    qint64 wordCount = 0;
    QString sectionLevel;
    qint64 estimatedDurationSeconds = 0;
    QString status;
    std::optional<QString> audioStatus;
    std::optional<bool> audioRetryable;
    std::optional<QString> audioErrorCode;

    // The stored form; throws FormatException on a missing or mistyped required key.
    [[nodiscard]] static ListeningSection fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const ListeningSection &) const = default;
};

[[nodiscard]] size_t qHash(const ListeningSection &value, size_t seed = 0) noexcept;
