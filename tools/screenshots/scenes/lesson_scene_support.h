#pragma once

#include <QString>

#include "domain/content_generation_job.h"
#include "lesson/lesson_flow_state.h"

class LessonFlowPage;
class QWidget;
struct SceneContext;

// The first step of the learner's Spanish path, its content asked of the stand-in until the
// job says `ready`.
struct PreparedStep {
    QString roadmapId;
    ContentGenerationJob job;
};
PreparedStep prepareFirstStep(SceneContext &context, bool (ContentGenerationJob::*ready)() const);

// Opens the learner's first Spanish lesson and moves it on to `step`.
LessonFlowPage *openLessonAtStep(SceneContext &context, QWidget &view, LessonStep step);
