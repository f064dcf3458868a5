/*
 * Reads, writes and prints a multiple-choice question for any record type with the four members
 * used here. read() and write() use the same keys, so a key changed in one must change in the
 * other, and stored sessions depend on them.
 */
#pragma once

#include <QJsonObject>
#include <QString>

#include "core/json_read.h"
#include "core/ordered_json.h"
#include "domain/record_text.h"
#include "domain/required_json.h"

// The stored form shared by the multiple-choice questions of listening and reading sessions:
// {question, options, correctIndex, explanation}, every key required.
namespace ChoiceQuestionJson {

// Question must be default-constructible, and correctIndex must accept what RequiredJson::integer
// returns. The type cannot be deduced from the argument, so callers name it: read<T>(json).
template <typename Question>
[[nodiscard]] Question read(const QJsonObject &json) {
    Question question;
    question.question = JsonRead::requiredString(json, u"question");
    question.options = RequiredJson::stringList(json, u"options");
    question.correctIndex = RequiredJson::integer(json, u"correctIndex");
    question.explanation = JsonRead::requiredString(json, u"explanation");
    return question;
}

template <typename Question>
[[nodiscard]] OrderedJson write(const Question &question) {
    return OrderedJson::object({
        {QStringLiteral("question"), question.question},
        {QStringLiteral("options"), jsonTextListOf(question.options)},
        {QStringLiteral("correctIndex"), question.correctIndex},
        {QStringLiteral("explanation"), question.explanation},
    });
}

// The caller passes the record name because the template serves several types.
template <typename Question>
[[nodiscard]] QString text(QStringView recordName, const Question &question) {
    return RecordText(recordName)
        .field(u"question", question.question)
        .field(u"options", question.options)
        .field(u"correctIndex", question.correctIndex)
        .field(u"explanation", question.explanation)
        .toString();
}

}  // namespace ChoiceQuestionJson
