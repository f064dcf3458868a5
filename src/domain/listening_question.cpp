/*
 * Hands reading, writing and printing of a question to the shared ChoiceQuestionJson templates, so
 * only the type and its printed name are given here.
 */
#include "domain/listening_question.h"

#include <QHashFunctions>

#include "domain/choice_question_json.h"

ListeningQuestion ListeningQuestion::fromJson(const QJsonObject &json) {
    return ChoiceQuestionJson::read<ListeningQuestion>(json);
}

OrderedJson ListeningQuestion::toJson() const { return ChoiceQuestionJson::write(*this); }

QString ListeningQuestion::toString() const {
    return ChoiceQuestionJson::text(u"ListeningQuestion", *this);
}

// Hashes the JSON text, so a field counts only if toJson writes it.
size_t qHash(const ListeningQuestion &value, size_t seed) noexcept {
    return qHash(value.toJson().toJsonText(), seed ^ 0x1157U);
}
