/*
 * Reads phrase drills from loosely shaped JSON into cards that can be shown. PhraseDrill::fromJson
 * hands each object in the list to PhraseCard::fromJson, which calls the readers for word tokens,
 * the meaning choice, the cloze and the transfer. Two policies meet here: missing or blank content
 * gives empty values, and unusable cards are then left out, whereas a text field of the wrong type
 * throws and ends the whole read. Some fields are read only for that type check and their values
 * are dropped.
 */
#include "domain/phrase_card.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/exceptions.h"
#include "core/json_read.h"
#include "core/ordered_json.h"
#include "domain/record_text.h"

namespace {

// Absent or null gives ""; a text is trimmed; any other type fails the whole read.
QString text(const QJsonObject &json, QStringView key) {
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined()) return {};
    if (!value.isString())
        throw FormatException(u"Expected text for \"" + key + u"\" in a phrase card");
    return value.toString().trimmed();
}

// Gives any JSON value a text form so that lists may mix types: true becomes "true", 3 becomes
// "3", null becomes an empty text, and arrays and objects become compact JSON.
QString scalarText(const QJsonValue &value) {
    switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            return {};
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double:
            // Whole numbers take their own path because the 'g' format below may write large
            // values with an exponent.
            if (isJsonInteger(value)) return QString::number(value.toInteger());
            // Uses the fewest digits that still read back as the same double, so 0.1 gives "0.1"
            // without a tail of rounding digits.
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Object:
            return QString::fromUtf8(
                QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

}  // namespace

namespace PhraseRead {

// Never fails: anything but an array gives an empty list, and entries that are not objects are
// skipped. An array of an object, 5 and another object gives two objects in their original order.
QList<QJsonObject> objectList(const QJsonValue &value) {
    QList<QJsonObject> objects;
    if (!value.isArray()) return objects;
    for (const QJsonValue &item : value.toArray())
        if (item.isObject()) objects.append(item.toObject());
    return objects;
}

// Entries are trimmed and blank ones dropped, so [" a ", null, 7] gives "a" and "7", and the
// result can be shorter than the array.
QStringList stringList(const QJsonValue &value) {
    QStringList texts;
    if (!value.isArray()) return texts;
    for (const QJsonValue &item : value.toArray()) {
        const QString trimmed = scalarText(item).trimmed();
        if (!trimmed.isEmpty()) texts.append(trimmed);
    }
    return texts;
}

// Accepts a whole number or a text holding one, and falls back to 0 for everything else. With
// length 3, "2" gives 2, while 3, -1 and "x" give 0. With length 0 the result is also 0, which
// points at nothing, so callers must check for an empty list themselves.
qint64 safeIndex(const QJsonValue &value, qint64 length) {
    qint64 index = 0;
    if (isJsonInteger(value)) {
        index = value.toInteger();
    } else if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        index = ok ? parsed : 0;
    }
    return length > 0 && index >= 0 && index < length ? index : 0;
}

// toObject() gives an empty object for anything that is not one, so the nested readers see all
// keys as absent and return empty values instead of failing.
QJsonObject asMap(const QJsonValue &value) { return value.toObject(); }

}  // namespace PhraseRead

// The gloss and note are read only so that a wrong type there throws; their texts are not kept.
PhraseWordToken PhraseWordToken::fromJson(const QJsonObject &json) {
    PhraseWordToken token{text(json, u"token")};
    (void)text(json, u"gloss");
    (void)text(json, u"note");
    return token;
}

QString PhraseWordToken::toString() const {
    return RecordText(u"PhraseWordToken").field(u"token", token).toString();
}

PhraseMeaningChoice PhraseMeaningChoice::fromJson(const QJsonObject &json) {
    PhraseMeaningChoice choice;
    choice.options = PhraseRead::stringList(json.value(u"options"));
    // Must come after the options, since the index is checked against the number that remain once
    // blanks are dropped.
    choice.correctIndex = PhraseRead::safeIndex(json.value(u"correctIndex"), choice.options.size());
    return choice;
}

// A choice needs at least two options to be a question. The index test matters for values filled
// in by hand, as fromJson already keeps the index in range when there are options.
bool PhraseMeaningChoice::isUsable() const {
    return options.size() >= 2 && correctIndex < options.size();
}

QString PhraseMeaningChoice::toString() const {
    return RecordText(u"PhraseMeaningChoice")
        .field(u"options", options)
        .field(u"correctIndex", correctIndex)
        .toString();
}

// Returns nothing because it serves only as a check: it throws if tokenToBlank is present and is
// not a text. The options and index readers accept any value.
void PhraseCloze::fromJson(const QJsonObject &json) {
    const QStringList options = PhraseRead::stringList(json.value(u"options"));
    (void)text(json, u"tokenToBlank");
    (void)PhraseRead::safeIndex(json.value(u"correctIndex"), options.size());
}

// Also a check only: prompt and targetSentence must be texts if present, while the two lists may
// hold anything.
void PhraseTransfer::fromJson(const QJsonObject &json) {
    (void)text(json, u"prompt");
    (void)text(json, u"targetSentence");
    (void)PhraseRead::stringList(json.value(u"tokens"));
    (void)PhraseRead::stringList(json.value(u"distractors"));
}

// Absent texts do not fail here; they come out empty and isUsable judges them afterwards. The
// sentenceId and literalMeaning are type-checked and then dropped.
PhraseCard PhraseCard::fromJson(const QJsonObject &json) {
    PhraseCard card;
    card.id = text(json, u"id");
    (void)text(json, u"sentenceId");
    card.sentenceTarget = text(json, u"sentenceTarget");
    card.sentenceSource = text(json, u"sentenceSource");
    card.phrase = text(json, u"phrase");
    card.naturalMeaning = text(json, u"naturalMeaning");
    (void)text(json, u"literalMeaning");
    card.explanation = text(json, u"explanation");
    for (const QJsonObject &item : PhraseRead::objectList(json.value(u"wordBreakdown"))) {
        PhraseWordToken token = PhraseWordToken::fromJson(item);
        // A token left empty after trimming is dropped, but only after its gloss and note have
        // been checked, so a wrong type there still throws.
        if (!token.token.isEmpty()) card.wordBreakdown.append(std::move(token));
    }
    card.meaningChoice =
        PhraseMeaningChoice::fromJson(PhraseRead::asMap(json.value(u"meaningChoice")));
    // Called for their exceptions alone: a wrongly typed text in either part rejects the card even
    // though nothing from them is stored.
    PhraseCloze::fromJson(PhraseRead::asMap(json.value(u"cloze")));
    PhraseTransfer::fromJson(PhraseRead::asMap(json.value(u"transfer")));
    return card;
}

// The texts were trimmed on reading, so one made of spaces counts as empty. The meaning choice is
// not considered: a card without a usable one still passes, and meaningChoice.isUsable() has to be
// asked separately.
bool PhraseCard::isUsable() const {
    return !phrase.isEmpty() && !sentenceTarget.isEmpty() && !naturalMeaning.isEmpty();
}

QString PhraseCard::toString() const {
    return RecordText(u"PhraseCard")
        .field(u"id", id)
        .field(u"sentenceTarget", sentenceTarget)
        .field(u"sentenceSource", sentenceSource)
        .field(u"phrase", phrase)
        .field(u"naturalMeaning", naturalMeaning)
        .field(u"explanation", explanation)
        .field(u"wordBreakdown", wordBreakdown)
        .field(u"meaningChoice", meaningChoice.toString())
        .toString();
}

// Of three phrases where one lacks its naturalMeaning, two cards remain. If that naturalMeaning
// were the number 5 instead, the exception would leave this loop and no drill would be returned. A
// missing list gives a drill with no phrases.
PhraseDrill PhraseDrill::fromJson(const QJsonObject &json) {
    PhraseDrill drill;
    for (const QJsonObject &item : PhraseRead::objectList(json.value(u"phrases"))) {
        PhraseCard card = PhraseCard::fromJson(item);
        if (card.isUsable()) drill.phrases.append(std::move(card));
    }
    return drill;
}

QString PhraseDrill::toString() const {
    return RecordText(u"PhraseDrill").field(u"phrases", phrases).toString();
}
