#pragma once

#include "core/clock.h"
#include "core/sleeper.h"
#include "core/timer_source.h"

class IExerciseService;
class IGenUiService;
class IHistoryRepository;
class ILearningProgressService;
class ILessonProgressRepository;
class IRoadmapRepository;
class IScenarioRepository;
class ISpacedRepetitionService;
class ITtsService;
class IVocabularyRepository;
class LocalPreferencesService;
class LocalVocabularyRepository;
class RoadmapCubit;
class StepCelebrationService;

// The collaborators of one lesson. Everything but the roadmap holder must outlive the lesson's
// holder; work the lesson started (saves, the completion) may still use them after it is gone.
struct LessonFlowServices {
    IScenarioRepository &scenarios;
    IHistoryRepository &history;
    ILearningProgressService &learningProgress;
    IExerciseService &exercises;
    ITtsService &tts;
    LocalVocabularyRepository &localVocabulary;
    IVocabularyRepository &vocabulary;
    const ISpacedRepetitionService &spacedRepetition;
    ILessonProgressRepository &lessonProgress;
    IRoadmapRepository &roadmaps;
    IGenUiService &genUi;
    StepCelebrationService &celebrations;
    LocalPreferencesService &preferences;
    // Only for a lesson opened from the roadmap; shows its completion at once.
    RoadmapCubit *roadmapCubit = nullptr;
    const Clock &clock = SystemClock::instance();
    Sleeper &sleeper = TimerSleeper::instance();
    TimerSource &timers = QtTimerSource::instance();
};
