#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/ordered_json.h"

// A vocabulary word marked in a sentence, in the target language.
struct HighlightedWord {
    QString word;
    QString translation;
    QStringList examples;

    [[nodiscard]] static HighlightedWord fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const HighlightedWord &) const = default;
};

// One side of a sentence; chunks cut the text into phrases in sentence order.
struct SentencePart {
    QString text;
    QList<HighlightedWord> highlightedWords;
    QStringList chunks;

    [[nodiscard]] static SentencePart fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const SentencePart &) const = default;
};

struct Sentence {
    QString id;
    SentencePart source;
    SentencePart target;
    std::optional<QString> speaker;
    std::optional<QString> gender;

    [[nodiscard]] static Sentence fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const Sentence &) const = default;
};

// The content of one lesson. Readers are strict: any malformed value fails the whole read
// with FormatException.
struct Scenario {
    QString id;
    QString name;
    QString description;
    QString cefrLevel;
    QString sourceLanguage;
    QString targetLanguage;
    QList<Sentence> sentences;
    std::optional<QString> category;
    QStringList personalInterests;
    std::optional<QString> learningStyle;

    [[nodiscard]] static Scenario fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const Scenario &) const = default;
};

[[nodiscard]] size_t qHash(const HighlightedWord &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const SentencePart &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const Sentence &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const Scenario &value, size_t seed = 0) noexcept;
