#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/date_time.h"
#include "domain/tutor_records.h"

// What the speech model's tool calls carry, read into the tutor's records. The readers are
// strict where the model broke the call's shape (they raise) and lenient about values.
namespace TutorToolCalls {

// One call of a tool-call frame.
struct Call {
    std::optional<QString> id;
    std::optional<QString> name;
    // The call's "args", else its "arguments"; an empty object when it has neither.
    QJsonValue arguments;
};

// Raises FormatException when a present "name" or "id" is not a text.
[[nodiscard]] Call readCall(const QJsonValue &value);
// The arguments as an object; raises FormatException for anything else.
[[nodiscard]] QJsonObject argumentObject(const Call &call);

// A value's text form: a text as it is, a number without a needless fraction, other values
// as compact JSON; none when absent or null.
[[nodiscard]] std::optional<QString> textForm(const QJsonValue &value);
// A score from 0 to 100; raises when the value parses to a number that is not finite.
[[nodiscard]] qint64 parseScore(const QJsonValue &value);

// `stamp` is the records' time stamp text.
[[nodiscard]] TutorTip languageTip(const QJsonObject &arguments, const QString &stamp);
// None when the call names no suggestions; the cleaned, non-empty texts otherwise.
[[nodiscard]] std::optional<QStringList> suggestions(const QJsonObject &arguments);
[[nodiscard]] SpeechScore speechScore(const QJsonObject &arguments, const QString &stamp);
[[nodiscard]] SpeechScore fluencyAssessment(const QJsonObject &arguments, const QString &stamp);
[[nodiscard]] SessionOutcome sessionOutcome(const QJsonObject &arguments);
// None when the amount is not positive; at most 5.
[[nodiscard]] std::optional<XpAward> xpAward(const QJsonObject &arguments, const QString &stamp);
// None when the cleaned text is empty.
[[nodiscard]] std::optional<Encouragement> encouragement(const QJsonObject &arguments,
                                                         const QString &stamp);
// The estimate as the model gave it, valid or not.
[[nodiscard]] LevelEstimate levelEstimate(const QJsonObject &arguments, const DateTime &now);

}  // namespace TutorToolCalls
