#pragma once

#include "lesson/lesson_flow_state.h"

class LessonFlowPage;
class QWidget;
struct SceneContext;

// Opens the learner's first Spanish lesson and moves it on to `step`.
LessonFlowPage *openLessonAtStep(SceneContext &context, QWidget &view, LessonStep step);
