#pragma once

#include <QWidget>

#include "lesson/lesson_flow_state.h"

class ITtsService;
class LessonFlowCubit;

// The lesson's flashcards step: the lesson's words as a deck in the scenario's language. Each
// rating and each turn to the back is reported to the lesson; the end of the deck moves on.
[[nodiscard]] QWidget *makeLessonFlashcardsStep(const LessonFlowState::Active &state,
                                                LessonFlowCubit &lesson, ITtsService *tts);
