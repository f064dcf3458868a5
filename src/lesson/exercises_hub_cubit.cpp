/*
 * Keeps the hub's state in step with two sources: the availability the service announces and the
 * progress the lesson holds. The constructor reads the progress once; open() subscribes to both
 * and starts the poll, and close() undoes this. A count of open hubs per scenario, shared by all
 * hubs, decides which close ends the poll. The lesson and the service are held by reference and
 * must outlive the hub, whose destructor closes it.
 */
#include "lesson/exercises_hub_cubit.h"

#include <QHash>
#include <algorithm>
#include <array>

#include "lesson/lesson_flow_cubit.h"

using namespace Qt::StringLiterals;

namespace {

// The hubs open per lesson. A page that rebuilds makes its new hub before the old one goes, so
// the old one must not end the poll the new one relies on.
QHash<QString, int> &openHubs() {
    static QHash<QString, int> hubs;
    return hubs;
}

constexpr std::array kAllTypes{ExerciseType::sentenceScramble, ExerciseType::fillInBlank,
                               ExerciseType::matchingPairs, ExerciseType::swipe};

}  // namespace

bool ExercisesHubState::isOptional(ExerciseType type) const {
    return scrambleOptional && type == ExerciseType::sentenceScramble && !isDone(type);
}

QList<ExerciseType> ExercisesHubState::countedTypes() const {
    QList<ExerciseType> counted;
    // An optional scramble stays out of the count even when done, unlike in isOptional().
    for (ExerciseType type : kAllTypes)
        if (!(scrambleOptional && type == ExerciseType::sentenceScramble)) counted.append(type);
    return counted;
}

bool ExercisesHubState::showsShortcut() const {
    const QList<ExerciseType> counted = countedTypes();
    // Four counted games need three done (12 >= 12); three counted need all three, as two give 8 <
    // 9.
    const auto done = std::count_if(counted.cbegin(), counted.cend(),
                                    [&](ExerciseType type) { return isDone(type); });
    // done / counted >= 3/4, in whole numbers.
    return !counted.isEmpty() && done * 4 >= counted.size() * 3;
}

QString ExercisesHubState::toString() const {
    QStringList done;
    for (ExerciseType type : kAllTypes)
        if (isDone(type)) done.append(exerciseTypeWireName(type));
    return u"ExercisesHubState(availability: %1, completed: [%2], scrambleOptional: %3)"_s.arg(
        exerciseAvailabilityText(availability), done.join(u", "),
        scrambleOptional ? u"true"_s : u"false"_s);
}

int ExercisesHub::cardsPerRow(int gridWidth) { return gridWidth > kFourPerRowAbove ? 4 : 2; }

int ExercisesHub::cardWidth(int gridWidth) {
    const int perRow = cardsPerRow(gridWidth);
    // A grid 1000 wide gives (1000 - 48) / 4 = 238; one 900 wide gives (900 - 16) / 2 = 442. A
    // grid narrower than its gaps is held at 0.
    return std::max(0, (gridWidth - (perRow - 1) * kCardGap) / perRow);
}

bool ExercisesHub::shortcutAsPill(int windowWidth) { return windowWidth > kCompactWindow; }

QSet<ExerciseType> ExercisesHub::completedTypes(const QVariantMap &exercisesProgress) {
    QSet<ExerciseType> types;
    const QVariantList names =
        exercisesProgress.value(LessonFlowCubit::kCompletedTypesKey.toString()).toList();
    // Names that match no type are skipped, and a repeated one counts once.
    for (const QVariant &name : names)
        if (const auto type = exerciseTypeFromWireName(name.toString())) types.insert(*type);
    return types;
}

bool ExercisesHub::scrambleDoneInFocusDrill(const LessonFlowState::Active &lesson) {
    return !lesson.progressOf(LessonStep::FocusDrill)
                .value(u"scrambleSentenceIds"_s)
                .toList()
                .isEmpty();
}

ExercisesHubCubit::ExercisesHubCubit(IExerciseService &exercises, LessonFlowCubit &lesson,
                                     QString scenarioId, QObject *parent)
    : QObject(parent), _exercises(exercises), _lesson(lesson), _scenarioId(std::move(scenarioId)) {
    followLesson(_lesson.state());
}

ExercisesHubCubit::~ExercisesHubCubit() { close(); }

void ExercisesHubCubit::open() {
    if (_open || _state.isClosed()) return;
    _open = true;
    ++openHubs()[_scenarioId];
    connect(&_lesson, &LessonFlowCubit::stateChanged, this,
            [this](const LessonFlowState &lesson) { followLesson(lesson); });
    // Listening comes before the poll starts, so an availability announced at once is not missed.
    _exercises.listenToExerciseAvailability(
        _scenarioId, this, [this](ExerciseAvailability availability) {
            change([&](ExercisesHubState &next) { next.availability = availability; });
        });
    _exercises.startPollingForExercises(_scenarioId);
}

void ExercisesHubCubit::close() {
    _state.close();
    if (!_open) return;
    _open = false;
    disconnect(&_lesson, nullptr, this, nullptr);
    disconnect(&_exercises, nullptr, this, nullptr);
    int &open = openHubs()[_scenarioId];
    // On a rebuild the count goes 1, 2, 1 and the poll runs on; it ends at 0. The reference is
    // dead after the removal below.
    if (--open > 0) return;
    openHubs().remove(_scenarioId);
    // The service may by now poll another lesson, whose poll must go on.
    if (_exercises.polledScenarioId() == _scenarioId) _exercises.stopExercisePolling();
}

void ExercisesHubCubit::retry() {
    if (!_open) return;
    _exercises.startPollingForExercises(_scenarioId);
}

void ExercisesHubCubit::followLesson(const LessonFlowState &lesson) {
    const LessonFlowState::Active *active = lesson.asActive();
    // Outside an active lesson the last known marks stay.
    if (!active) return;
    change([&](ExercisesHubState &next) {
        next.completed = ExercisesHub::completedTypes(active->progressOf(LessonStep::Exercises));
        next.scrambleOptional = ExercisesHub::scrambleDoneInFocusDrill(*active);
    });
}

#include "moc_exercises_hub_cubit.cpp"
