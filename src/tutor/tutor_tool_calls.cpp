/*
 * Turns the JSON of the model's tool calls into typed records. readCall splits a call into name,
 * id and arguments, argumentObject insists that the arguments are an object, and the remaining
 * readers each take such an object. Many values pass through textForm or parseScore, which accept
 * numbers and texts alike; a FormatException is kept for shapes that cannot be used. No state is
 * held, and times are passed in by the caller.
 */
#include "tutor/tutor_tool_calls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/exceptions.h"
#include "tutor/tutor_protocol.h"

using namespace Qt::StringLiterals;

namespace TutorToolCalls {

namespace {

// An explicit null is treated like a missing member throughout.
bool absent(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }

// The first of the members that is present.
QJsonValue firstOf(const QJsonObject &object, std::initializer_list<QStringView> keys) {
    // The order of the keys is their priority, and a null does not end the search: with "args"
    // null and "arguments" filled, the second is taken.
    for (QStringView key : keys) {
        const QJsonValue value = object.value(key);
        if (!absent(value)) return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// The strict counterpart of textForm: a number or a list here throws instead of being converted,
// and the second parameter names the culprit in the message.
std::optional<QString> optionalText(const QJsonValue &value, QStringView what) {
    if (absent(value)) return std::nullopt;
    if (!value.isString()) throw FormatException(what + u" is not a text"_s);
    return value.toString();
}

// Lenient on purpose of its callers' optional lists: anything but a list gives an empty result,
// and elements without text are dropped. Order and duplicates are kept.
QStringList textList(const QJsonValue &value) {
    QStringList texts;
    if (!value.isArray()) return texts;
    for (const QJsonValue &element : value.toArray()) {
        const QString text = textForm(element).value_or(QString());
        if (!text.isEmpty()) texts.append(text);
    }
    return texts;
}

}  // namespace

Call readCall(const QJsonValue &value) {
    // A value that is not an object becomes an empty one, so the call comes back without name or
    // id rather than failing.
    const QJsonObject object = value.toObject();
    Call call;
    call.name = optionalText(object.value(u"name"), u"A tool call's name");
    call.id = optionalText(object.value(u"id"), u"A tool call's id");
    call.arguments = firstOf(object, {u"args", u"arguments"});
    // Lets a tool without arguments pass argumentObject. Arguments of another wrong kind, such as
    // a list, are kept as they are and rejected there.
    if (absent(call.arguments)) call.arguments = QJsonObject();
    return call;
}

QJsonObject argumentObject(const Call &call) {
    if (!call.arguments.isObject())
        throw FormatException(u"The arguments of "_s + call.name.value_or(QString()) +
                              u" are not an object"_s);
    return call.arguments.toObject();
}

// Gives any present value a text: 5.0 becomes "5", 2.5 becomes "2.5", and lists and objects become
// compact JSON. Only a missing or null value gives no text.
std::optional<QString> textForm(const QJsonValue &value) {
    if (absent(value)) return std::nullopt;
    if (value.isString()) return value.toString();
    if (value.isBool()) return value.toBool() ? u"true"_s : u"false"_s;
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The size limit keeps the cast within the integer's range and the value exact. Larger
        // numbers and fractions take the shortest form that reads back the same.
        if (std::floor(number) == number && std::abs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    // Only lists and objects are left at this point, the two kinds a JSON document can hold.
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

qint64 parseScore(const QJsonValue &value) {
    double number = 0.0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else {
        bool ok = false;
        // Text such as " 87.6 " is read as a number and ends as 88; unreadable or missing values
        // keep the 0.
        const double parsed = textForm(value).value_or(QString()).trimmed().toDouble(&ok);
        if (ok) number = parsed;
    }
    // Must come before the cast, since text like "nan" parses successfully but has no integer
    // value.
    if (!std::isfinite(number)) throw FormatException(u"A score is not a finite number"_s);
    // The inner clamp brings huge values into range before the cast: 1e300 becomes 101 and then
    // 100. The outer one sets the final 0 to 100.
    return std::clamp<qint64>(static_cast<qint64>(std::round(std::clamp(number, -1.0, 101.0))), 0,
                              100);
}

TutorTip languageTip(const QJsonObject &arguments, const QString &stamp) {
    const std::optional<QString> category =
        optionalText(arguments.value(u"category"), u"The tip's category");
    // A missing category counts as grammar and missing sentences become empty, but a member that
    // is present and not a text throws.
    return TutorTip{
        .category = parseTipCategory(category.value_or(u"grammar"_s)),
        .originalSentence =
            optionalText(arguments.value(u"original_sentence"), u"The tip's original sentence")
                .value_or(QString()),
        .correctedSentence =
            optionalText(arguments.value(u"corrected_sentence"), u"The tip's corrected sentence")
                .value_or(QString()),
        .explanation = optionalText(arguments.value(u"explanation"), u"The tip's explanation")
                           .value_or(QString()),
        .recordedAt = stamp,
    };
}

// No value means the member was missing or null, while an empty list means it was there but held
// nothing usable. Callers can tell the two apart.
std::optional<QStringList> suggestions(const QJsonObject &arguments) {
    const QJsonValue value = arguments.value(u"suggestions");
    if (absent(value)) return std::nullopt;
    if (!value.isArray()) throw FormatException(u"The suggestions are not a list"_s);
    QStringList cleaned;
    for (const QJsonValue &element : value.toArray()) {
        // Markup is stripped before the check for emptiness, so an entry made only of tags is
        // dropped too.
        const QString text = TutorProtocol::stripSsml(textForm(element).value_or(QString()));
        if (!text.isEmpty()) cleaned.append(text);
    }
    return cleaned;
}

SpeechScore speechScore(const QJsonObject &arguments, const QString &stamp) {
    QJsonValue pronunciation =
        firstOf(arguments, {u"pronunciation_score", u"pronunciationScore", u"score"});
    // The specific keys win over the shared "score". With only a score of 80 both results are 80;
    // with only a pronunciation of 70 fluency takes 70 as well; with none both are 0.
    if (absent(pronunciation)) pronunciation = 0;
    QJsonValue fluency = firstOf(arguments, {u"fluency_score", u"fluencyScore", u"score"});
    if (absent(fluency)) fluency = pronunciation;
    return SpeechScore{
        .pronunciationScore = parseScore(pronunciation),
        .fluencyScore = parseScore(fluency),
        .feedback = textForm(arguments.value(u"feedback")).value_or(QString()),
        .timestamp = stamp,
    };
}

// Unlike speechScore, neither score falls back on "score" or on the other one; a missing score is
// simply 0.
SpeechScore fluencyAssessment(const QJsonObject &arguments, const QString &stamp) {
    return SpeechScore{
        .pronunciationScore =
            parseScore(firstOf(arguments, {u"pronunciation_score", u"pronunciationScore"})),
        .fluencyScore = parseScore(firstOf(arguments, {u"fluency_score", u"fluencyScore"})),
        .feedback = QString(),
        .timestamp = stamp,
    };
}

SessionOutcome sessionOutcome(const QJsonObject &arguments) {
    // Going through textForm makes the JSON value true and the text "true" look the same to
    // parseGoalMet.
    return SessionOutcome{
        .goalMet = SessionOutcome::parseGoalMet(textForm(arguments.value(u"goalMet"))),
        .reason = textForm(arguments.value(u"reason")).value_or(QString()),
        .strengths = textList(arguments.value(u"strengths")),
        .areasToImprove = textList(arguments.value(u"areasToImprove")),
        .usedTargetWords = textList(arguments.value(u"usedTargetWords")),
    };
}

std::optional<XpAward> xpAward(const QJsonObject &arguments, const QString &stamp) {
    const QJsonValue value = firstOf(arguments, {u"amount", u"xp"});
    qint64 amount = 0;
    if (value.isDouble()) {
        // A JSON number is rounded, so 2.5 earns 3. Clamping before the cast keeps huge values in
        // range.
        const double rounded = std::round(value.toDouble());
        // Anything beyond the cap is capped; only its sign matters here.
        amount = static_cast<qint64>(std::clamp(rounded, -1.0, 6.0));
    } else {
        bool ok = false;
        // Text must be a whole number: "3" counts, while "2.5" fails to parse and leaves 0.
        const qint64 parsed = textForm(value).value_or(QString()).trimmed().toLongLong(&ok);
        if (ok) amount = parsed;
    }
    // Zero, negative, missing and unreadable amounts all end here without an award, so an award is
    // worth 1 to 5.
    if (amount <= 0) return std::nullopt;
    return XpAward{
        .amount = std::min<qint64>(amount, 5),
        .reason = textForm(arguments.value(u"reason")).value_or(QString()),
        .timestamp = stamp,
    };
}

std::optional<Encouragement> encouragement(const QJsonObject &arguments, const QString &stamp) {
    const QString text =
        TutorProtocol::stripSsml(textForm(arguments.value(u"text")).value_or(QString()));
    // Also catches text that consisted only of markup or blanks.
    if (text.isEmpty()) return std::nullopt;
    return Encouragement{.text = text, .timestamp = stamp};
}

LevelEstimate levelEstimate(const QJsonObject &arguments, const DateTime &now) {
    // Band and confidence are kept as text without a check, so a confidence of 0.8 is stored as
    // "0.8". The time is converted to UTC.
    return LevelEstimate{
        .cefrBand = textForm(arguments.value(u"cefrBand")).value_or(QString()),
        .confidence = textForm(arguments.value(u"confidence")).value_or(QString()),
        .recordedAt = now.toUtc(),
    };
}

}  // namespace TutorToolCalls
