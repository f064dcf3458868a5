/*
 * Reads one badge from JSON and turns badges and the learner's progress into JSON, printable text
 * and hash values. A LearningProgress holds its badges by value, so its own toJson, toString and
 * qHash take in the whole badge list. Absent optional fields are kept apart from empty ones in the
 * data and in equality. A field added to either struct has to be added by hand to toJson, toString
 * and qHash, while the defaulted operator== picks it up by itself.
 */
#include "domain/learning_progress.h"

#include <QHashFunctions>
#include <QJsonDocument>
#include <QStringList>

#include "core/json_read.h"
#include "domain/record_text.h"

namespace {

// Prints the map as "{a: 0.5, b: 1}". QMap iterates in key order, so equal maps give the same text
// whatever the order of insertion. QString::number keeps six significant digits by default, so
// 0.1234567 shows as 0.123457; this text is for reading and not for storing scores.
QString mapText(const QMap<QString, double> &map) {
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts.append(it.key() + u": " + QString::number(it.value()));
    return u'{' + parts.join(u", ") + u'}';
}

}  // namespace

Badge Badge::fromJson(const QJsonObject &json) {
    Badge badge;
    badge.badgeId = JsonRead::requiredString(json, u"badgeId");
    const QString earnedAt = JsonRead::requiredString(json, u"earnedAt");
    // The key being present is not enough: the text must also parse as a date. The message quotes
    // the text that failed, so a bad record can be found from the error.
    const auto parsed = DateTime::parse(earnedAt);
    if (!parsed) throw FormatException(u"Invalid date format for \"earnedAt\": " + earnedAt);
    badge.earnedAt = *parsed;
    badge.targetLanguage = JsonRead::optionalString(json, u"targetLanguage");
    const QJsonValue metadata = json.value(u"metadata");
    // Absent and null both leave metadata unset, while {} sets it to an empty object, and
    // operator== tells the two apart. Any other type is refused, because toObject() would quietly
    // turn it into an empty object.
    if (!metadata.isNull() && !metadata.isUndefined()) {
        if (!metadata.isObject())
            throw FormatException(QStringLiteral("Expected map for \"metadata\""));
        badge.metadata = metadata.toObject();
    }
    return badge;
}

// The metadata key is listed even when there is none, with a default-made OrderedJson as its
// value. QJsonObject keeps its keys sorted, so the order in which metadata keys arrived is already
// gone by this point.
OrderedJson Badge::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("badgeId"), badgeId},
        {QStringLiteral("earnedAt"), earnedAt.toIso8601()},
        {QStringLiteral("targetLanguage"), targetLanguage},
        {QStringLiteral("metadata"),
         metadata ? OrderedJson::fromQJson(QJsonValue(*metadata)) : OrderedJson()},
    });
}

QString Badge::toString() const {
    return RecordText(u"Badge")
        .field(u"badgeId", badgeId)
        .field(u"earnedAt", earnedAt)
        .field(u"targetLanguage", targetLanguage)
        .field(u"metadata",
               metadata ? QString::fromUtf8(QJsonDocument(*metadata).toJson(QJsonDocument::Compact))
                        : QStringLiteral("null"))
        .toString();
}

OrderedJson LearningProgress::toJson() const {
    // Starts as an explicit empty object, so a learner without scores gets an object with no keys
    // rather than a default-made OrderedJson.
    OrderedJson scores = OrderedJson::Object{};
    for (auto it = masteryScores.cbegin(); it != masteryScores.cend(); ++it)
        scores.insert(it.key(), it.value());
    return OrderedJson::object({
        {QStringLiteral("totalXp"), totalXp},
        {QStringLiteral("level"), level},
        {QStringLiteral("currentStreak"), currentStreak},
        {QStringLiteral("longestStreak"), longestStreak},
        {QStringLiteral("masteryScores"), std::move(scores)},
        {QStringLiteral("earnedBadges"), jsonListOf(earnedBadges)},
        {QStringLiteral("levelProgress"), levelProgress},
        {QStringLiteral("cefrLevel"), cefrLevel},
        {QStringLiteral("todayXp"), todayXp},
        {QStringLiteral("dailyGoalXp"), dailyGoalXp},
        {QStringLiteral("dailyGoalCompleted"), dailyGoalCompleted},
        {QStringLiteral("totalSessionsCompleted"), totalSessionsCompleted},
        {QStringLiteral("lastActivityAt"), jsonOf(lastActivityAt)},
    });
}

QString LearningProgress::toString() const {
    return RecordText(u"LearningProgress")
        .field(u"totalXp", totalXp)
        .field(u"level", level)
        .field(u"currentStreak", currentStreak)
        .field(u"longestStreak", longestStreak)
        .field(u"masteryScores", mapText(masteryScores))
        .field(u"earnedBadges", earnedBadges)
        .field(u"levelProgress", levelProgress)
        .field(u"cefrLevel", cefrLevel)
        .field(u"todayXp", todayXp)
        .field(u"dailyGoalXp", dailyGoalXp)
        .field(u"dailyGoalCompleted", dailyGoalCompleted)
        .field(u"totalSessionsCompleted", totalSessionsCompleted)
        .field(u"lastActivityAt", lastActivityAt)
        .toString();
}

// The has_value() flags go in beside the values so that an absent targetLanguage, hashed as ("",
// false), differs from an empty one, hashed as ("", true). Metadata is hashed through its compact
// JSON text.
size_t qHash(const Badge &value, size_t seed) noexcept {
    const QByteArray metadata = value.metadata
                                    ? QJsonDocument(*value.metadata).toJson(QJsonDocument::Compact)
                                    : QByteArray();
    return qHashMulti(seed, value.badgeId, value.earnedAt, value.targetLanguage.value_or(QString()),
                      value.targetLanguage.has_value(), metadata, value.metadata.has_value());
}

// Each step feeds its result in as the seed of the next, so the order and number of badges affect
// the hash. An absent cefrLevel hashes like an empty one; that is only a collision, since
// operator== still separates them.
size_t qHash(const LearningProgress &value, size_t seed) noexcept {
    size_t hash =
        qHashMulti(seed, value.totalXp, value.level, value.currentStreak, value.longestStreak,
                   value.levelProgress, value.cefrLevel.value_or(QString()), value.todayXp,
                   value.dailyGoalXp, value.dailyGoalCompleted, value.totalSessionsCompleted);
    for (auto it = value.masteryScores.cbegin(); it != value.masteryScores.cend(); ++it)
        hash = qHashMulti(hash, it.key(), it.value());
    for (const Badge &badge : value.earnedBadges) hash = qHash(badge, hash);
    // An absent time leaves the hash as it is, so two values without one still agree.
    if (value.lastActivityAt) hash = qHash(*value.lastActivityAt, hash);
    return hash;
}
