/*
 * Fetches and parses a scenario's exercises, polls until they are available and records which ones
 * are completed. A polling run checks once at the start and again on each tick, until a check
 * finds content, the tick limit is reached or the run is stopped. One scenario is polled at a
 * time, and its id marks the run as active, so code that may have ended or replaced the run
 * compares that id before going on. Availability and completion are kept per scenario and
 * announced by signals when they change.
 */
#include "roadmap/exercise_service.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/lesson/exercise_repository.h"

namespace {

const QString kRootField = QStringLiteral("getExerciseForScenario");
const QString kPhraseDrillName = QStringLiteral("phraseDrill");

// The object the data text carries as JSON text under the root field; none when the field is
// missing or null. Throws FormatException for anything unreadable.
std::optional<QJsonValue> contentOf(const QString &data) {
    // The content is JSON inside JSON and is parsed twice: {"getExerciseForScenario": "{}"} first
    // yields the text {} and then an empty object.
    const QJsonValue member = JsonRead::parseObject(data.toUtf8()).value(kRootField);
    if (member.isNull() || member.isUndefined()) return std::nullopt;
    if (!member.isString()) throw FormatException(u"Expected JSON text for \"" + kRootField + u'"');
    return JsonRead::parseValue(member.toString().toUtf8());
}

QJsonObject requireObject(const QJsonValue &value) {
    // QJsonValue::toObject() returns an empty object for other types, so without this test an
    // array would be read as an exercise with no fields.
    if (!value.isObject()) throw FormatException(QStringLiteral("Expected a map of exercises"));
    return value.toObject();
}

ExerciseContent readContent(ExerciseType type, const QJsonObject &json) {
    switch (type) {
        case ExerciseType::sentenceScramble:
            return SentenceScrambleExercises::fromJson(json);
        case ExerciseType::fillInBlank:
            return FillInBlankExercises::fromJson(json);
        case ExerciseType::matchingPairs:
            return MatchingPairsExercise::fromJson(json);
        case ExerciseType::swipe:
            break;
    }
    return SwipeExercise::fromJson(json);
}

}  // namespace

QString exerciseAvailabilityText(ExerciseAvailability availability) {
    switch (availability) {
        case ExerciseAvailability::checking:
            return QStringLiteral("ExerciseAvailability.checking");
        case ExerciseAvailability::ready:
            return QStringLiteral("ExerciseAvailability.ready");
        case ExerciseAvailability::timedOut:
            break;
    }
    return QStringLiteral("ExerciseAvailability.timedOut");
}

QMetaObject::Connection IExerciseService::listenToExerciseAvailability(
    const QString &scenarioId, QObject *context,
    std::function<void(ExerciseAvailability)> listener) {
    // The listener gets the current value before the connection exists, so it needs no separate
    // first read. Later calls come through the signal and end when the context object is
    // destroyed.
    listener(exerciseAvailability(scenarioId));
    return connect(this, &IExerciseService::exerciseAvailabilityChanged, context,
                   [scenarioId, listener](const QString &changed, ExerciseAvailability value) {
                       if (changed == scenarioId) listener(value);
                   });
}

QMetaObject::Connection IExerciseService::listenToCompletedExercises(
    const QString &scenarioId, QObject *context,
    std::function<void(const QSet<ExerciseType> &)> listener) {
    listener(completedExercises(scenarioId));
    return connect(this, &IExerciseService::completedExercisesChanged, context,
                   [scenarioId, listener](const QString &changed, const QSet<ExerciseType> &set) {
                       if (changed == scenarioId) listener(set);
                   });
}

ExerciseService::ExerciseService(IExerciseRepository &repository, TimerSource &timers,
                                 QObject *parent)
    : IExerciseService(parent), _repository(repository), _timers(timers) {}

ExerciseService::~ExerciseService() = default;

ExerciseAvailability ExerciseService::exerciseAvailability(const QString &scenarioId) const {
    return _availability.value(scenarioId, ExerciseAvailability::checking);
}

QSet<ExerciseType> ExerciseService::completedExercises(const QString &scenarioId) const {
    return _completed.value(scenarioId);
}

void ExerciseService::setAvailability(const QString &scenarioId,
                                      ExerciseAvailability availability) {
    // A scenario without an entry reads as checking, so its first polling run announces nothing
    // here until the state becomes ready or timedOut.
    if (exerciseAvailability(scenarioId) == availability) return;
    _availability.insert(scenarioId, availability);
    Q_EMIT exerciseAvailabilityChanged(scenarioId, availability);
}

void ExerciseService::startPollingForExercises(QString scenarioId) {
    // Asking again for the scenario already being polled leaves the run and its tick count alone.
    // Another scenario ends the old run first, so listeners see pollingChanged(false) and then
    // pollingChanged(true).
    if (_polledScenarioId == scenarioId) return;
    stopExercisePolling();
    _polledScenarioId = scenarioId;
    _ticks = 0;
    Q_EMIT pollingChanged(true);
    setAvailability(scenarioId, ExerciseAvailability::checking);
    // The coroutine starts running inside this call and returns here at its first real suspension,
    // or when it is finished.
    checkAvailability(scenarioId);
    // A check that answered at once has ended the run already.
    if (_polledScenarioId == scenarioId) armTick();
}

void ExerciseService::stopExercisePolling() {
    _tick.reset();
    _ticks = 0;
    // Without an active run no signal is sent, so stopping twice is harmless.
    if (!_polledScenarioId) return;
    _polledScenarioId.reset();
    Q_EMIT pollingChanged(false);
}

// Each timer is armed for a single tick; onTick() arms the next one only while the run goes on.
void ExerciseService::armTick() {
    _tick = _timers.callAfter(kPollInterval, [this] { onTick(); });
}

void ExerciseService::onTick() {
    if (!_polledScenarioId) return;
    const QString scenarioId = *_polledScenarioId;
    // Kept in a local because a check that succeeds at once stops the run and sets the counter
    // back to 0.
    const int tick = ++_ticks;
    checkAvailability(scenarioId);
    if (_polledScenarioId != scenarioId) return;
    // The last tick still makes its check before giving up. If that check is waiting for an
    // answer, the state becomes timedOut now and can still turn ready when the answer arrives.
    if (tick >= kTimeoutTick) {
        setAvailability(scenarioId, ExerciseAvailability::timedOut);
        stopExercisePolling();
        return;
    }
    armTick();
}

// The id is taken by value so that the coroutine owns it across the suspension. Ticks do not wait
// for earlier checks, so several may be under way together.
QCoro::Task<> ExerciseService::checkAvailability(QString scenarioId) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        const std::optional<ExerciseContent> exercise =
            co_await getExercise(scenarioId, ExerciseType::fillInBlank);
        alive.check();
        // A run restarted for another scenario owns the availability now.
        if (_polledScenarioId && *_polledScenarioId != scenarioId) co_return;
        // Finding nothing leaves the state as it is; the next tick tries again. getExercise() also
        // returns none for a failed fetch or unreadable data, so those are retried in the same
        // way.
        if (!exercise) co_return;
        setAvailability(scenarioId, ExerciseAvailability::ready);
        stopExercisePolling();
    } catch (const std::exception &error) {
        alive.check();
        diag::print(u"Error checking exercise availability: " + describeException(error));
    }
}

// Fetching and parsing have separate try blocks, so each failure is logged as what it is, yet the
// caller gets none in both cases. After the await the code works on locals and parameters, not on
// members.
QCoro::Task<std::optional<ExerciseContent>> ExerciseService::getExercise(QString scenarioId,
                                                                         ExerciseType type) {
    std::optional<QString> data;
    try {
        data = co_await _repository.getExercise(scenarioId, type);
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error fetching exercise: " + describeException(error));
    }
    if (!data) co_return std::nullopt;
    try {
        const std::optional<QJsonValue> content = contentOf(*data);
        if (!content) co_return std::nullopt;
        co_return readContent(type, requireObject(*content));
    } catch (const std::exception &error) {
        diag::print(u"Error parsing exercise data: " + describeException(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<PhraseDrill>> ExerciseService::getPhraseDrill(QString scenarioId) {
    std::optional<QString> data;
    try {
        data = co_await _repository.getExerciseByName(scenarioId, kPhraseDrillName);
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error fetching phrase drill: " + describeException(error));
    }
    if (!data) co_return std::nullopt;
    try {
        const std::optional<QJsonValue> content = contentOf(*data);
        // Content that is not an object counts as no drill and is not logged, whereas
        // getExercise() reports it as a parse error.
        if (!content || !content->isObject()) co_return std::nullopt;
        co_return PhraseDrill::fromJson(content->toObject());
    } catch (const std::exception &error) {
        diag::print(u"Error parsing phrase drill data: " + describeException(error));
    }
    co_return std::nullopt;
}

void ExerciseService::markExerciseCompleted(QString scenarioId, ExerciseType type) {
    QSet<ExerciseType> &completed = _completed[scenarioId];
    if (completed.contains(type)) return;
    completed.insert(type);
    // The signal carries its own copy, so a listener that marks another exercise during the emit
    // does not change the set the remaining listeners receive.
    const QSet<ExerciseType> published = completed;
    Q_EMIT completedExercisesChanged(scenarioId, published);
}

#include "moc_exercise_service.cpp"
