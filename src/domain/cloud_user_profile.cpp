/*
 * Reads the learner profile from its cloud record and prints it for diagnostics. fromJson goes
 * through two tolerant helpers, nonEmptyText for single texts and texts for lists, so a field of
 * the wrong type is treated as absent and the other fields still load.
 */
#include "domain/cloud_user_profile.h"

#include <QJsonArray>

#include "core/json_read.h"
#include "core/ordered_json.h"
#include "domain/record_text.h"

namespace {

// An empty text and a missing one both end as no value. Nothing is trimmed, so a text of blanks
// alone is kept.
std::optional<QString> nonEmptyText(const QJsonObject &json, QStringView key) {
    const QJsonValue value = json.value(key);
    if (!value.isString() || value.toString().isEmpty()) return std::nullopt;
    return value.toString();
}

// ["a", 3, "b"] gives "a" and "b". Empty strings inside the list are kept, unlike in nonEmptyText,
// and a value that is not a list gives an empty one.
QStringList texts(const QJsonObject &json, QStringView key) {
    QStringList list;
    const QJsonValue value = json.value(key);
    if (!value.isArray()) return list;
    for (const QJsonValue &item : value.toArray())
        if (item.isString()) list.append(item.toString());
    return list;
}

}  // namespace

CloudUserProfile CloudUserProfile::fromJson(const QJsonObject &json) {
    CloudUserProfile profile;
    profile.nativeLanguage = nonEmptyText(json, u"nativeLanguage");
    profile.nickname = nonEmptyText(json, u"nickname");
    profile.avatarId = nonEmptyText(json, u"avatarId");
    profile.ageGroup = nonEmptyText(json, u"ageGroup");
    profile.gender = nonEmptyText(json, u"gender");
    profile.profession = nonEmptyText(json, u"profession");
    profile.interests = texts(json, u"interests");
    profile.hobbies = texts(json, u"hobbies");
    profile.learningObjectives = texts(json, u"learningObjectives");
    profile.motivation = nonEmptyText(json, u"motivation");
    profile.preferredTopics = texts(json, u"preferredTopics");
    const QJsonValue goal = json.value(u"dailyGoalMinutes");
    // The decoder folds 15.0 into 15; only a number written without a fraction counts.
    if (goal.isDouble() && isJsonInteger(goal)) profile.dailyGoalMinutes = goal.toInteger();
    // Parsing is tried only on a non-empty text; otherwise updatedAt keeps its initial empty
    // state.
    if (const auto updated = nonEmptyText(json, u"updatedAt"))
        profile.updatedAt = DateTime::parse(*updated);
    profile.correctionStyle = nonEmptyText(json, u"correctionStyle");
    profile.tutorPersonality = nonEmptyText(json, u"tutorPersonality");
    return profile;
}

QString CloudUserProfile::toString() const {
    // The daily goal is rebuilt as an optional qint64 because std::int64_t can be a different type
    // of the same width (long against long long), and an optional of one is not an optional of the
    // other.
    return RecordText(u"CloudUserProfile")
        .field(u"nativeLanguage", nativeLanguage)
        .field(u"nickname", nickname)
        .field(u"avatarId", avatarId)
        .field(u"ageGroup", ageGroup)
        .field(u"gender", gender)
        .field(u"profession", profession)
        .field(u"interests", interests)
        .field(u"hobbies", hobbies)
        .field(u"learningObjectives", learningObjectives)
        .field(u"motivation", motivation)
        .field(u"preferredTopics", preferredTopics)
        .field(u"dailyGoalMinutes", dailyGoalMinutes ? std::optional<qint64>(*dailyGoalMinutes)
                                                     : std::optional<qint64>())
        .field(u"correctionStyle", correctionStyle)
        .field(u"tutorPersonality", tutorPersonality)
        .field(u"updatedAt", updatedAt)
        .toString();
}
