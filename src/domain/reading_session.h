/*
 * Holds a reading text with its multiple-choice questions as plain values that can be compared,
 * hashed and converted to and from JSON. A session owns its questions by value, so copying one
 * copies them too.
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/date_time.h"
#include "core/ordered_json.h"

// A multiple-choice question about a reading text.
struct ReadingQuestion {
    QString question;
    QStringList options;
    qint64 correctIndex = 0;
    QString explanation;

    // Every key required; throws FormatException.
    [[nodiscard]] static ReadingQuestion fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const ReadingQuestion &) const = default;
};

// One generated text to read, with its questions.
struct ReadingSession {
    QString id;
    QString targetLanguage;
    QString cefrLevel;
    QString topic;
    QString title;
    QString content;
    QList<ReadingQuestion> questions;
    qint64 wordCount = 0;
    qint64 estimatedDurationSeconds = 0;
    // Also the fallback fromJson uses when the key is missing.
    QString status = QStringLiteral("READY");
    DateTime createdAt;
    // Empty when no update time was given; it is not filled from createdAt.
    std::optional<DateTime> updatedAt;

    // Only "createdAt" is required; throws FormatException.
    [[nodiscard]] static ReadingSession fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    // Compares every member, timestamps included: the same text with another createdAt is a
    // different session.
    bool operator==(const ReadingSession &) const = default;
};

// Must stay in step with operator==: values that compare equal have to give the same hash for the
// same seed.
[[nodiscard]] size_t qHash(const ReadingQuestion &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const ReadingSession &value, size_t seed = 0) noexcept;
