/*
 * Builds a flashcard deck from the lesson's words and sends its ratings, flips and completion back
 * to the lesson cubit through callbacks; the returned widget has no parent, so the caller must
 * take it.
 */
#include "lesson/ui/flashcards_step_body.h"

#include <QPointer>
#include <QVBoxLayout>

#include "lesson/lesson_flow_cubit.h"
#include "lesson/ui/lesson_style.h"
#include "roadmap/learning/flashcard_adapter_service.h"
#include "vocabulary/ui/flashcards_widget.h"

using namespace Qt::StringLiterals;

QWidget *makeLessonFlashcardsStep(const LessonFlowState::Active &state, LessonFlowCubit &lesson,
                                  ITtsService *tts) {
    // The callbacks are stored with the deck and could be called after the lesson cubit is gone.
    // Each one therefore tests the pointer before isClosed(), and drops the event if the cubit is
    // destroyed or closed.
    QPointer<LessonFlowCubit> guarded(&lesson);
    FlashcardsWidget::Inputs inputs;
    inputs.flashcards = FlashcardAdapterService().fromVocabularyWords(state.vocabulary);
    inputs.targetLanguage = state.scenario.targetLanguage;
    inputs.ttsMode = TtsMode::defaultMode;
    inputs.onRating = [guarded](const QString &cardId, int quality) {
        if (guarded && !guarded->isClosed()) guarded->recordFlashcardReview(cardId, quality);
    };
    inputs.onFlip = [guarded] {
        if (guarded && !guarded->isClosed()) guarded->recordFlashcardInteraction();
    };
    inputs.onComplete = [guarded] {
        if (guarded && !guarded->isClosed()) guarded->nextStep(true);
    };
    auto *body = new QWidget;
    body->setObjectName(u"lessonFlashcardsStep"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(LessonStyle::kSideSpace, 0, LessonStyle::kSideSpace, 0);
    column->addWidget(new FlashcardsWidget(std::move(inputs), tts));
    return body;
}
