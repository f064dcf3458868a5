#pragma once

#include <memory>

#include "lesson/deep_dive_cubit.h"
#include "lesson/exercises_hub_cubit.h"
#include "lesson/focus_drill_cubit.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/lesson_flow_services.h"
#include "lesson/reading_step_cubit.h"

// Makes the state holder of one lesson page over the application's services; the lesson
// route's factory asks for a fresh one each time the page is opened.
class LessonFlowCubitFactory final {
public:
    // `roadmapCubit` is handed only to lessons opened from the roadmap.
    LessonFlowCubitFactory(LessonFlowServices services, RoadmapCubit &roadmapCubit)
        : _services(services), _roadmapCubit(roadmapCubit) {}

    // `placementMode`: the profile's placement pending as read when the page is built.
    // `openedFromRoadmap`: the route carries a roadmap id.
    [[nodiscard]] std::unique_ptr<LessonFlowCubit> make(bool placementMode,
                                                        bool openedFromRoadmap) const {
        LessonFlowServices services = _services;
        services.roadmapCubit = openedFromRoadmap ? &_roadmapCubit : nullptr;
        return std::make_unique<LessonFlowCubit>(services, placementMode);
    }

    // The holder of the lesson's reading step while it is shown.
    [[nodiscard]] std::unique_ptr<ReadingStepCubit> makeReadingStep(LessonFlowCubit &lesson,
                                                                    Scenario scenario) const {
        const LessonFlowServices services = _services;
        auto makeLookup = [services] {
            return std::make_unique<DefineWordCubit>(services.vocabulary, services.localVocabulary,
                                                     services.tts, services.clock);
        };
        return std::make_unique<ReadingStepCubit>(
            ReadingStepCubit::Services{services.tts, services.sleeper, services.clock, makeLookup},
            lesson, std::move(scenario));
    }

    // The holder of the lesson's deep-dive step while it is shown.
    [[nodiscard]] std::unique_ptr<DeepDiveCubit> makeDeepDiveStep(LessonFlowCubit &lesson,
                                                                  Scenario scenario) const {
        return std::make_unique<DeepDiveCubit>(
            DeepDiveCubit::Services{_services.exercises, _services.timers}, &lesson,
            std::move(scenario));
    }

    // The holder of the lesson's exercises hub while it is shown.
    [[nodiscard]] std::unique_ptr<ExercisesHubCubit> makeExercisesHub(LessonFlowCubit &lesson,
                                                                      QString scenarioId) const {
        return std::make_unique<ExercisesHubCubit>(_services.exercises, lesson,
                                                   std::move(scenarioId));
    }

    // The holder of one sentence of the lesson's focus drill while it is shown.
    [[nodiscard]] std::unique_ptr<FocusDrillCubit> makeFocusDrillStep(
        LessonFlowCubit &lesson, PracticeCubit *practice, Scenario scenario, int index,
        std::optional<QString> voiceName) const {
        return std::make_unique<FocusDrillCubit>(
            FocusDrillCubit::Services{lesson, practice, &_services.tts, nullptr},
            std::move(scenario), index, std::move(voiceName));
    }

private:
    const LessonFlowServices _services;
    RoadmapCubit &_roadmapCubit;
};
