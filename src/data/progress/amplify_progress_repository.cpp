/*
 * Reads a learner's progress and reports XP awards through two GraphQL operations whose root
 * fields carry a JSON scalar instead of typed fields. Each call sends its document with variables,
 * takes the root field through the response guard, decodes it when it came as text, checks that it
 * is an object and hands it to one of two static mappings. The calls differ on failure: a read
 * logs it and answers nothing, while an award logs it and rethrows.
 */
#include "data/progress/amplify_progress_repository.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/graphql/graphql_client.h"
#include "data/graphql/graphql_response_guard.h"

// The field has no selection set because it answers one JSON scalar; progressFromAnswer picks out
// the members.
const QString AmplifyProgressRepository::kGetProgressDocument = QStringLiteral(
    "query GetProgress($targetLanguage: String!) {\n"
    "  getProgress(targetLanguage: $targetLanguage)\n}");
// The last four variables are nullable, matching the optional members of AwardXpOptions. The names
// must stay equal to the keys that awardXp puts into its variables.
const QString AmplifyProgressRepository::kAwardXpDocument = QStringLiteral(
    "mutation AwardXp($targetLanguage: String!, $action: String!, $score: Int, "
    "$topicId: String, $wordsLearnedCount: Int, $clientLocalDate: String) {\n"
    "  awardXp(targetLanguage: $targetLanguage, action: $action, score: $score, "
    "topicId: $topicId, wordsLearnedCount: $wordsLearnedCount, "
    "clientLocalDate: $clientLocalDate)\n}");

namespace {

// A root field of the backend's JSON scalar type, which may arrive as its encoded text.
QJsonValue scalarMember(const GraphQLResponse &response, const QString &label, QStringView field) {
    QJsonValue value = GraphQLResponseGuard::rootFieldOrThrow(response, label, field);
    // One layer of text is decoded; an object or null passes through as it is. Both {"xp":5} and
    // the text of that object therefore reach the mappings in the same form.
    if (value.isString()) value = JsonRead::parseValue(value.toString().toUtf8());
    return value;
}

QJsonObject requireObject(const QJsonValue &value, QStringView what) {
    if (!value.isObject()) throw FormatException(u"Expected a map for \"" + what + u'"');
    return value.toObject();
}

// Turns an absent number into a FormatException, so an incomplete award answer is not mistaken for
// one that reports zero.
qint64 requiredInteger(const QJsonObject &object, QStringView key) {
    const auto value = JsonRead::optionalInteger(object, key);
    if (!value) throw FormatException(u"Expected number for \"" + key + u"\", got null");
    return *value;
}

}  // namespace

std::optional<LearningProgress> AmplifyProgressRepository::progressFromAnswer(
    const QJsonObject &answer) {
    // Checked before languageProgress, so a malformed badge list raises even when there is no
    // progress to map. Null and missing badges pass and become an empty list further down.
    const QJsonValue badges = answer.value(u"badges");
    if (!badges.isNull() && !badges.isUndefined() && !badges.isArray())
        throw FormatException(QStringLiteral("Expected a list for \"badges\""));
    const QJsonValue languageProgress = answer.value(u"languageProgress");
    // Without languageProgress the result is none, which a caller can tell apart from a learner
    // who stands at zero XP.
    if (languageProgress.isNull() || languageProgress.isUndefined()) return std::nullopt;
    const QJsonObject cloud = requireObject(languageProgress, u"languageProgress");

    LearningProgress progress;
    // Missing members fall back to a starting state: level 1, a daily goal of 50 XP and zero for
    // the other counts.
    progress.totalXp = JsonRead::integer(cloud, u"xp", 0);
    progress.level = JsonRead::integer(cloud, u"level", 1);
    progress.currentStreak = JsonRead::integer(cloud, u"currentStreak", 0);
    progress.longestStreak = JsonRead::integer(cloud, u"longestStreak", 0);
    // The cloud sends a percentage and LearningProgress holds a fraction: 45 becomes 0.45.
    // progressFromAward scales the same way.
    progress.levelProgress = JsonRead::real(cloud, u"levelProgress", 0.0) / 100.0;
    progress.cefrLevel = JsonRead::optionalString(cloud, u"cefrLevel");
    progress.todayXp = JsonRead::integer(cloud, u"todayXp", 0);
    progress.dailyGoalXp = JsonRead::integer(cloud, u"dailyGoalXp", 50);
    progress.dailyGoalCompleted = JsonRead::boolean(cloud, u"dailyGoalCompleted", false);
    if (const auto last = JsonRead::optionalString(cloud, u"lastActivityDate"))
        progress.lastActivityAt = DateTime::parse(*last);
    // Badges lie beside languageProgress in the answer, not inside it, hence the read from answer
    // and not from cloud.
    progress.earnedBadges =
        JsonRead::optionalList<Badge>(answer, u"badges", &Badge::fromJson).value_or(QList<Badge>{});
    return progress;
}

// Fills in just what an award reports. The longest streak, CEFR level, daily goal, last activity
// and badges keep their LearningProgress defaults, so the result is no full replacement for an
// earlier getProgress.
LearningProgress AmplifyProgressRepository::progressFromAward(const QJsonObject &answer) {
    LearningProgress progress;
    progress.totalXp = requiredInteger(answer, u"totalXp");
    progress.todayXp = requiredInteger(answer, u"todayXp");
    progress.dailyGoalCompleted = JsonRead::boolean(answer, u"dailyGoalCompleted", false);
    progress.level = requiredInteger(answer, u"level");
    progress.levelProgress = JsonRead::real(answer, u"levelProgress", 0.0) / 100.0;
    progress.currentStreak = requiredInteger(answer, u"currentStreak");
    return progress;
}

QCoro::Task<std::optional<LearningProgress>> AmplifyProgressRepository::getProgress(
    QString targetLanguage) {
    try {
        GraphQLRequest request(
            kGetProgressDocument,
            OrderedJson::object({{QStringLiteral("targetLanguage"), targetLanguage}}));
        const GraphQLResponse response = co_await _client.query(std::move(request));
        const QJsonValue member =
            scalarMember(response, QStringLiteral("getProgress"), u"getProgress");
        // Tested before requireObject, which would raise on null and log ordinary absence as an
        // error.
        if (member.isNull() || member.isUndefined()) co_return std::nullopt;
        co_return progressFromAnswer(requireObject(member, u"getProgress"));
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error fetching progress: " + describeException(error));
    }
    co_return std::nullopt;
}

QCoro::Task<LearningProgress> AmplifyProgressRepository::awardXp(QString action,
                                                                 QString targetLanguage,
                                                                 AwardXpOptions options) {
    try {
        // A stored award that is sent later brings its own day; without one, the device's current
        // local day is used.
        const QString localDate = options.clientLocalDate.value_or(_clock.now().toLocalDateText());
        GraphQLRequest request(kAwardXpDocument,
                               OrderedJson::object({
                                   {QStringLiteral("targetLanguage"), targetLanguage},
                                   {QStringLiteral("action"), action},
                                   {QStringLiteral("score"), options.score},
                                   {QStringLiteral("topicId"), options.topicId},
                                   {QStringLiteral("wordsLearnedCount"), options.wordsLearnedCount},
                                   {QStringLiteral("clientLocalDate"), localDate},
                               }));
        const GraphQLResponse response = co_await _client.mutate(std::move(request));
        co_return progressFromAward(requireObject(
            scalarMember(response, QStringLiteral("awardXp"), u"awardXp"), u"awardXp"));
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error awarding XP: " + describeException(error));
        // Also reached when the mutation ran but its answer could not be read, so a failure does
        // not prove that the cloud left the award out.
        throw;
    }
}
