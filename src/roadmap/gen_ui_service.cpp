/*
 * Describes the learner to the roadmap generator, starts a generation job and polls it until it
 * yields a roadmap or a reason to stop. Both public entry points build a context, hand it to
 * generateRoadmapAsync and get back the JSON that pollJob waited for: generateStartRoadmap returns
 * it as a parsed roadmap, while prefetchNextLevel has prefetchOnce store it. The service can be
 * destroyed while a coroutine waits, so those that use members after a co_await take a Lifetime
 * watch first and ask it on resuming. A failed generation ends in an empty result, and only the
 * start path also reports its error to the quota signal.
 */
#include "roadmap/gen_ui_service.h"

#include <QRegularExpression>

#include "account/user_context_service.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/history/history_repository.h"
#include "data/quota/quota_signal.h"
#include "data/roadmap/roadmap_generation_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "domain/language_constants.h"
#include "roadmap/learning/learning_progress_service.h"

using namespace Qt::StringLiterals;

namespace {

// The English name of a supported language, or the text as it came.
QString languageName(const QString &code) {
    const std::optional<Language> language = LanguageConstants::getByCode(code);
    return language ? language->name : code;
}

// Anything but text becomes a default OrderedJson, so a malformed personalization entry cannot put
// a number or an object into the context.
OrderedJson textOrNull(const OrderedJson &value) {
    return value.isString() ? value : OrderedJson();
}

// Keeps the text items in order and drops the rest: ["music", 3, "food"] becomes ["music",
// "food"], and a value that is no array becomes an empty list.
OrderedJson textList(const OrderedJson &value) {
    OrderedJson::Array items;
    if (value.isArray())
        for (const OrderedJson &item : value.asArray())
            if (item.isString()) items.push_back(item);
    return OrderedJson(std::move(items));
}

// Counts the jobs running for the service as long as the service is there.
class JobCount final {
public:
    JobCount(int &count, Lifetime::Watch alive) : _count(count), _alive(std::move(alive)) {
        ++_count;
    }
    // The counter is a member of the service, so it may be touched only while the service lives; a
    // job that ends later leaves it alone.
    ~JobCount() {
        if (_alive.alive()) --_count;
    }
    // A copy would lower the count a second time on destruction without having raised it.
    JobCount(const JobCount &) = delete;
    JobCount &operator=(const JobCount &) = delete;

private:
    int &_count;
    Lifetime::Watch _alive;
};

}  // namespace

// The members are filled by position, so this order must follow their declaration in UserProfile.
UserProfile UserProfile::fromLearningProfile(const LearningProfile &profile) {
    return {profile.nativeLanguage(), profile.targetLanguage(), profile.cefrLevelLabel()};
}

// The collaborators are held by reference and must outlive the service.
GenUiService::GenUiService(ILearningProgressService &progress, IHistoryRepository &history,
                           UserContextService &userContext, IRoadmapRepository &roadmaps,
                           IRoadmapGenerationRepository &generation, QuotaSignal &quota,
                           const Clock &clock, Sleeper &sleeper)
    : _progress(progress),
      _history(history),
      _userContext(userContext),
      _roadmaps(roadmaps),
      _generation(generation),
      _quota(quota),
      _clock(clock),
      _sleeper(sleeper) {}

GenUiService::~GenUiService() = default;

QString GenUiService::normalizeToCefr(const QString &value, qint64 userLevel) {
    static const QRegularExpression kLabel(u"^[ABC][12]$"_s);
    const QString upper = value.toUpper();
    // A valid label wins over the XP level: "b2" gives "B2" even at level 3. Other text falls
    // through to the bands, whose upper bounds are inclusive: level 20 gives A2 and level 21 gives
    // B1.
    if (kLabel.match(upper).hasMatch()) return upper;
    if (userLevel <= 10) return u"A1"_s;
    if (userLevel <= 20) return u"A2"_s;
    if (userLevel <= 30) return u"B1"_s;
    if (userLevel <= 40) return u"B2"_s;
    if (userLevel <= 50) return u"C1"_s;
    return u"C2"_s;
}

// History only enriches the request, so every std::exception in here, the one for a too short code
// included, ends in an empty summary instead of stopping the generation.
QCoro::Task<GenUiService::HistorySummary> GenUiService::readHistory(QString targetLanguage) {
    HistorySummary summary;
    try {
        const QString lower = targetLanguage.toLower();
        if (lower.size() < 2) throw FormatException(u"Invalid language code: "_s + targetLanguage);
        // History is looked up by the first two letters, so "es-MX" reads the history of "es".
        const QString code = lower.left(2);
        const QList<HistoryItem> items = co_await _history.loadHistory(code);
        QStringList topics;
        for (const HistoryItem &item : items) {
            QString topic;
            if (item.topic && !item.topic->isEmpty())
                topic = *item.topic;
            else if (item.category)
                topic = *item.category;
            // Topics keep the order of their first appearance, and items with neither a topic nor
            // a category add none.
            if (!topic.isEmpty() && !topics.contains(topic)) topics.append(topic);
        }
        // Counts all items, not distinct topics: two "Food" lessons and one without a topic give a
        // count of 3 and the single topic "Food".
        summary.completedLessonsCount = items.size();
        summary.topicsCompleted = topics;
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"[GenUI] Error loading history: "_s + describeException(error));
        summary = HistorySummary{};
    }
    co_return summary;
}

QCoro::Task<std::optional<Roadmap>> GenUiService::generateStartRoadmap(
    std::optional<QString> cefrLevel, QString targetLanguage, int stepOffset) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        // Thrown inside the try, so an empty language is logged and answered with no roadmap like
        // any other failure.
        if (targetLanguage.isEmpty()) throw Exception(u"Target language cannot be empty"_s);
        // Without a level the learner starts at A1; as that is a valid label, the XP level then
        // has no say in normalizeToCefr.
        const QString level = cefrLevel.value_or(u"A1"_s);
        const LearningProgress progress = co_await _progress.getProgress(targetLanguage);
        alive.check();
        const QString normalized = normalizeToCefr(level, progress.level);
        const UserProfile profile =
            UserProfile::fromLearningProfile(_userContext.learningProfile());
        const OrderedJson personalization = _userContext.personalizationInput();
        const HistorySummary history = co_await readHistory(targetLanguage);
        alive.check();

        OrderedJson::Array topics;
        for (const QString &topic : history.topicsCompleted) topics.emplace_back(topic);
        // Languages go out as names where LanguageConstants knows the code. The step limit of 1
        // asks for a single step, so a caller moves through the level by raising stepOffset.
        OrderedJson context = OrderedJson::object({
            {u"cefrLevel"_s, normalized},
            {u"userXP"_s, progress.totalXp},
            {u"userLevel"_s, progress.level},
            {u"targetLang"_s, languageName(targetLanguage)},
            {u"motivation"_s, textOrNull(personalization[u"motivation"])},
            {u"interests"_s, textList(personalization[u"interests"])},
            {u"profession"_s, textOrNull(personalization[u"profession"])},
            {u"completedLessonsCount"_s, history.completedLessonsCount},
            {u"topicsCompleted"_s, OrderedJson(std::move(topics))},
            {u"nativeLang"_s, languageName(profile.nativeLanguage)},
            {u"stepOffset"_s, stepOffset},
            {u"stepLimit"_s, 1},
        });
        const std::optional<QJsonObject> generated = co_await generateRoadmapAsync(context);
        alive.check();
        if (!generated) co_return std::nullopt;
        co_return Roadmap::fromJson(*generated);
    } catch (const std::exception &error) {
        // A service gone meanwhile ends the generation without a roadmap.
        if (!alive.alive()) co_return std::nullopt;
        // Reached only while the service lives, because the quota signal is used through a member.
        // Errors from starting the job arrive here, but failures during polling do not: pollJob
        // turns them into an empty result.
        VAMU_DEBUG(u"Error generating roadmap: "_s + describeException(error));
        _quota.signalIfExceeded(error);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QJsonObject>> GenUiService::generateRoadmapAsync(OrderedJson context) {
    const Lifetime::Watch alive = _lifetime.watch();
    // Lives in the coroutine frame, so the job counts from before the start request until polling
    // ends, whichever way this coroutine is left.
    const JobCount count(_jobsInFlight, alive);
    const RoadmapJobStart started = co_await _generation.startGeneration(std::move(context));
    alive.check();
    // An unreadable start answer is rethrown only to be described in the log. It ends as an empty
    // result, unlike an exception from startGeneration itself, which passes on to the caller.
    if (started.unreadable) {
        try {
            std::rethrow_exception(started.unreadable);
        } catch (const std::exception &error) {
            VAMU_DEBUG(u"[GenUI] Roadmap generation was not started: "_s +
                       describeException(error));
        }
        co_return std::nullopt;
    }
    const QString jobId = started.jobId;
    if (jobId.isEmpty()) co_return std::nullopt;
    co_return co_await pollJob(jobId);
}

QCoro::Task<std::optional<QJsonObject>> GenUiService::pollJob(QString jobId) {
    const Lifetime::Watch alive = _lifetime.watch();
    // The limit is tested before each sleep, not during a request, so the last poll can end after
    // the deadline. With instant answers and exact 3 s sleeps, polls run at 3, 6, up to 90 s,
    // which makes 30.
    const DateTime deadline = _clock.now().addSeconds(kJobTimeLimit.count());
    [[maybe_unused]] int polls = 0;
    int consecutiveFailures = 0;
    std::optional<QString> lastStatus;
    for (;;) {
        if (!_clock.now().isBefore(deadline)) break;
        co_await _sleeper.sleep(kPollInterval);
        alive.check();
        ++polls;
        try {
            const RoadmapJobReport report = co_await _generation.jobStatus(jobId);
            alive.check();
            // Any answer ends a run of failures. This happens before the content is examined, so a
            // report that arrives unreadable leaves the count at 1 after the catch below.
            consecutiveFailures = 0;
            // Remembered for the timeout message only; a report without a status keeps the earlier
            // one.
            if (report.status) lastStatus = report.status;
            if (report.unreadable) std::rethrow_exception(report.unreadable);
            if (report.status == RoadmapJobReport::kCompleted) co_return report.roadmap;
            if (report.status == RoadmapJobReport::kFailed) {
                VAMU_DEBUG(u"[GenUI] Roadmap job "_s + jobId + u" failed: " + report.errorMessage);
                co_return std::nullopt;
            }
        } catch (const std::exception &error) {
            // The check inside the try also lands in this handler; repeating it here ends the loop
            // for a destroyed service instead of counting a failed poll.
            alive.check();
            ++consecutiveFailures;
            VAMU_DEBUG(u"[GenUI] Poll "_s + QString::number(polls) + u" of roadmap job " + jobId +
                       u" failed: " + describeException(error));
            // One or two failed requests in a row are tolerated and polling goes on after the
            // usual sleep; the third gives the job up.
            if (consecutiveFailures >= kConsecutivePollFailureLimit) {
                VAMU_DEBUG(u"[GenUI] Roadmap job "_s + jobId + u" given up after " +
                           QString::number(consecutiveFailures) + u" consecutive exceptions");
                co_return std::nullopt;
            }
        }
    }
    VAMU_DEBUG(u"[GenUI] Roadmap job "_s + jobId + u" timed out after " +
               QString::number(kJobTimeLimit.count()) + u"s (last status: " +
               lastStatus.value_or(u"never seen"_s) + u")");
    co_return std::nullopt;
}

QCoro::Task<> GenUiService::prefetchNextLevel(QString nextLevel, QString targetLanguage) {
    const Lifetime::Watch alive = _lifetime.watch();
    // The level is compared without regard to case, so "b1" and "B1" for "es" share the key
    // "B1|es"; the language is taken as it is.
    const QString key = nextLevel.toUpper() + u'|' + targetLanguage;
    if (_prefetching.contains(key)) co_return;
    _prefetching.insert(key);
    try {
        co_await prefetchOnce(nextLevel, targetLanguage);
    } catch (const std::exception &error) {
        alive.check();
        VAMU_DEBUG(u"[GenUI] Prefetch error: "_s + describeException(error));
    }
    alive.check();
    // Removed after success and failure alike, so a later call can try the level again.
    _prefetching.remove(key);
}

QCoro::Task<> GenUiService::prefetchOnce(QString nextLevel, QString targetLanguage) {
    const Lifetime::Watch alive = _lifetime.watch();
    // Read once before the first wait, so the lookup and the stored roadmap use the same user id.
    // It is empty when no user is known.
    const QString userId = _userContext.userId().value_or(QString());
    const std::optional<Roadmap> existing =
        co_await _roadmaps.getRoadmapByLevel(nextLevel, targetLanguage, userId);
    alive.check();
    if (existing) co_return;

    const LearningProgress progress = co_await _progress.getProgress(targetLanguage);
    alive.check();
    const UserProfile profile = UserProfile::fromLearningProfile(_userContext.learningProfile());
    const OrderedJson personalization = _userContext.personalizationInput();
    OrderedJson::Array badgeIds;
    for (const Badge &badge : progress.earnedBadges) badgeIds.emplace_back(badge.badgeId);
    // Unlike the start context, this one sends the level and language codes unchanged, takes the
    // lesson count from the progress instead of the history, and marks itself as a prefetch.
    OrderedJson context = OrderedJson::object({
        {u"cefrLevel"_s, nextLevel},
        {u"userXP"_s, progress.totalXp},
        {u"userLevel"_s, progress.level},
        {u"targetLanguage"_s, targetLanguage},
        {u"currentStreak"_s, progress.currentStreak},
        {u"longestStreak"_s, progress.longestStreak},
        {u"dailyGoalCompleted"_s, progress.dailyGoalCompleted},
        {u"badgeIds"_s, OrderedJson(std::move(badgeIds))},
        {u"motivation"_s, textOrNull(personalization[u"motivation"])},
        {u"interests"_s, textList(personalization[u"interests"])},
        {u"profession"_s, textOrNull(personalization[u"profession"])},
        {u"completedLessonsCount"_s, progress.totalSessionsCompleted},
        {u"nativeLanguage"_s, profile.nativeLanguage},
        {u"isPrefetch"_s, true},
    });
    const std::optional<QJsonObject> generated = co_await generateRoadmapAsync(context);
    alive.check();
    if (!generated) co_return;
    try {
        Roadmap roadmap = Roadmap::fromJson(*generated);
        // A roadmap that came without an owner gets the user, level and language that the lookup
        // above searched by; one that already names a user is stored as generated.
        if (!userId.isEmpty() && !roadmap.userId) {
            roadmap = roadmap.copyWith({.cefrLevel = set(nextLevel),
                                        .targetLanguage = set(targetLanguage),
                                        .userId = set(userId)});
        }
        (void)co_await _roadmaps.saveRoadmap(roadmap);
    } catch (const std::exception &error) {
        // Caught here so that a failed save is logged as such and not as a failed prefetch.
        VAMU_DEBUG(u"[GenUI] Error saving prefetched roadmap: "_s + describeException(error));
    }
}
