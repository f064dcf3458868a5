#include "domain/listening_question.h"

#include <QHashFunctions>

#include "core/json_read.h"
#include "domain/record_text.h"
#include "domain/required_json.h"

ListeningQuestion ListeningQuestion::fromJson(const QJsonObject &json) {
    ListeningQuestion question;
    question.question = JsonRead::requiredString(json, u"question");
    question.options = RequiredJson::stringList(json, u"options");
    question.correctIndex = RequiredJson::integer(json, u"correctIndex");
    question.explanation = JsonRead::requiredString(json, u"explanation");
    return question;
}

OrderedJson ListeningQuestion::toJson() const {
    OrderedJson::Array optionItems;
    for (const QString &option : options) optionItems.emplace_back(option);
    return OrderedJson::object({
        {QStringLiteral("question"), question},
        {QStringLiteral("options"), OrderedJson(std::move(optionItems))},
        {QStringLiteral("correctIndex"), correctIndex},
        {QStringLiteral("explanation"), explanation},
    });
}

QString ListeningQuestion::toString() const {
    return RecordText(u"ListeningQuestion")
        .field(u"question", question)
        .field(u"options", options)
        .field(u"correctIndex", correctIndex)
        .field(u"explanation", explanation)
        .toString();
}

size_t qHash(const ListeningQuestion &value, size_t seed) noexcept {
    return qHash(value.toJson().toJsonText(), seed ^ 0x1157U);
}
