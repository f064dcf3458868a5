/*
 * Checks the settings of a tutor session and turns them into request variables. The constructor
 * either throws or leaves settings that no method edits later, so toJson does not repeat the
 * checks. Guest status is derived from the stored id and token on each call.
 */
#include "domain/tutor_session_arguments.h"

#include <QJsonDocument>
#include <stdexcept>

namespace {

bool hasText(const std::optional<QString> &value) { return value && !value->isEmpty(); }

}  // namespace

TutorSessionArguments::TutorSessionArguments(Fields fields) : _fields(std::move(fields)) {
    // The checks read _fields because the parameter has already been moved from; isGuest also
    // relies on _fields being set.
    if (_fields.sourceLanguage.isEmpty())
        throw std::invalid_argument("TutorSessionArguments.sourceLang must not be empty");
    if (_fields.intent == u"welcome" && !isGuest()) {
        throw std::invalid_argument(
            "TutorSessionArguments: intent=\"welcome\" requires guestId + guestToken");
    }
}

bool TutorSessionArguments::isGuest() const {
    return hasText(_fields.guestId) && hasText(_fields.guestToken);
}

OrderedJson TutorSessionArguments::toJson() const {
    OrderedJson json = OrderedJson::Object{};
    json.insert(QStringLiteral("mode"), _fields.mode);
    // Leaves out absent values only: an empty text that is present is still sent, although isGuest
    // treats it as missing.
    const auto optional = [&json](const QString &key, const std::optional<QString> &value) {
        if (value) json.insert(key, *value);
    };
    optional(QStringLiteral("intent"), _fields.intent);
    optional(QStringLiteral("guestId"), _fields.guestId);
    optional(QStringLiteral("guestToken"), _fields.guestToken);
    optional(QStringLiteral("scenarioTopic"), _fields.scenarioTopic);
    optional(QStringLiteral("scenarioDescription"), _fields.scenarioDescription);
    // Sent only when true, unlike correctionMode, which is written either way.
    if (_fields.guidedLesson) json.insert(QStringLiteral("guidedLesson"), true);
    json.insert(QStringLiteral("correctionMode"), _fields.correctionMode);
    json.insert(QStringLiteral("targetLanguage"), _fields.targetLanguage);
    json.insert(QStringLiteral("sourceLanguage"), _fields.sourceLanguage);
    json.insert(QStringLiteral("cefrLevel"), _fields.cefrLevel);
    json.insert(QStringLiteral("voiceName"), _fields.voiceName);
    if (_fields.personalization) {
        // Sent as a string holding JSON, not as a nested object.
        json.insert(QStringLiteral("personalization"),
                    OrderedJson::fromQJson(QJsonValue(*_fields.personalization)).toJsonString());
    }
    return json;
}
