#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// The deep-dive phrase drill. Its readers are forgiving: texts are trimmed, missing parts
// take defaults, indices are repaired and cards that cannot be shown are dropped. Only a
// wrong-typed text (a number where a text belongs) fails the read with FormatException.

struct PhraseWordToken {
    QString token;

    [[nodiscard]] static PhraseWordToken fromJson(const QJsonObject &json);
    [[nodiscard]] QString toString() const;
    bool operator==(const PhraseWordToken &) const = default;
};

struct PhraseMeaningChoice {
    QStringList options;
    qint64 correctIndex = 0;

    [[nodiscard]] static PhraseMeaningChoice fromJson(const QJsonObject &json);
    // At least two options and an index among them.
    [[nodiscard]] bool isUsable() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const PhraseMeaningChoice &) const = default;
};

// Read for validation only; the drill keeps none of their content.
struct PhraseCloze {
    static void fromJson(const QJsonObject &json);
};
struct PhraseTransfer {
    static void fromJson(const QJsonObject &json);
};

struct PhraseCard {
    QString id;
    QString sentenceTarget;
    QString sentenceSource;
    QString phrase;
    QString naturalMeaning;
    QString explanation;
    QList<PhraseWordToken> wordBreakdown;
    PhraseMeaningChoice meaningChoice;

    [[nodiscard]] static PhraseCard fromJson(const QJsonObject &json);
    // A phrase, its sentence and its meaning are all there.
    [[nodiscard]] bool isUsable() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const PhraseCard &) const = default;
};

struct PhraseDrill {
    // Only usable cards, in the order of the JSON.
    QList<PhraseCard> phrases;

    [[nodiscard]] static PhraseDrill fromJson(const QJsonObject &json);
    [[nodiscard]] QString toString() const;
    bool operator==(const PhraseDrill &) const = default;
};

namespace PhraseRead {

// The object elements of a list; everything else is skipped or gives an empty list.
[[nodiscard]] QList<QJsonObject> objectList(const QJsonValue &value);
// Each element's text form trimmed (null gives ""), empty results dropped.
[[nodiscard]] QStringList stringList(const QJsonValue &value);
// An integer or integer text within [0, length); anything else gives 0.
[[nodiscard]] qint64 safeIndex(const QJsonValue &value, qint64 length);
[[nodiscard]] QJsonObject asMap(const QJsonValue &value);

}  // namespace PhraseRead
