#pragma once

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "domain/scenario.h"
#include "domain/tutor_records.h"
#include "frame/ui/coach_tour.h"
#include "lesson/lesson_flow_state.h"
#include "practice/practice_cubit_factory.h"
#include "practice/practice_state.h"

class CrossFadeArea;
class CrossFadeLabel;
class DrillErrorMessage;
class DrillNavIcon;
class DrillProgressBar;
class ICoachMarks;
class ILearningProgressService;
class ITtsService;
class LessonFlowCubit;
class MicHelpButton;
class PracticeCubit;
class PracticePhaseHeader;
class PracticeWordDisplay;
class PulseRippleButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class VamuButton;

namespace Motion {
class Timer;
}

// What the practice step is given for one sentence.
struct PracticeStepInputs {
    Sentence sentence;
    std::optional<Sentence> nextSentence;
    QString targetLanguage;
    std::optional<QString> voiceName;
    std::optional<QString> nextVoiceName;
    std::function<void(std::optional<SpeechAssessment>)> onComplete;
    std::function<void()> onPrevious;
    std::function<void()> onNext;
    int totalSentences = 1;
    int currentIndex = 0;
    QSet<QString> completedSentenceIds;
    QStringList sentenceIds;
    std::function<void()> onGoToFirstSkipped;
    std::function<void()> onEndIncomplete;
    std::function<void(int)> onJumpToSentence;
    // A vocabulary word's drill: the card centred, the controls under it, no top bar.
    bool vocabularyMode = false;
};

// What the practice step works with; the lesson route provides it.
struct PracticeStepServices {
    PracticeCubit &practice;
    ITtsService *tts = nullptr;
    ICoachMarks *coachMarks = nullptr;
    ILearningProgressService *progress = nullptr;
    AudioInputSource audioInput;
};

// The practice step of a lesson for one sentence: said aloud in three phases with words hidden
// progressively, the record button, the results, stars and XP that fly into the header, and the
// moves between the step's sentences. It drives the page's PracticeCubit and reports through
// its callbacks; a new sentence gets a new screen.
class PracticeStepBody final : public QWidget, public CoachTourMixin {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAutoAdvanceDelay{1500};
    static constexpr std::chrono::milliseconds kFaceCrossFade{220};
    static constexpr std::chrono::milliseconds kSentenceResize{250};

    PracticeStepBody(PracticeStepInputs inputs, PracticeStepServices services, bool dark,
                     QWidget *parent = nullptr);
    ~PracticeStepBody() override;

    // The lesson's assessed sentences changed while this sentence stays.
    void setCompletedSentenceIds(QSet<QString> ids);

    [[nodiscard]] PulseRippleButton *recordButton() const { return _record; }
    [[nodiscard]] CrossFadeLabel *controlLabel() const { return _controlLabel; }
    [[nodiscard]] PracticePhaseHeader *header() const { return _header; }
    [[nodiscard]] DrillProgressBar *progressBar() const { return _progress; }
    [[nodiscard]] QWidget *unfinishedPanel() const { return _unfinished; }
    [[nodiscard]] VamuButton *aiPill() const { return _ai; }
    [[nodiscard]] DrillNavIcon *previousArrow() const { return _previous; }
    [[nodiscard]] DrillNavIcon *nextArrow() const { return _next; }
    [[nodiscard]] QWidget *listenPill() const { return _listen; }
    [[nodiscard]] MicHelpButton *micHelp() const { return _micHelp; }
    // The error shown under the sentence; empty for none.
    [[nodiscard]] QString errorText() const;
    // The sentence area's face: "result" or "prompt-" and the phase.
    [[nodiscard]] QString sentenceFace() const { return _face; }
    // The sentence area: the faces cross-fade and its height follows theirs.
    [[nodiscard]] CrossFadeArea *sentenceArea() const { return _sentenceArea; }
    // The words of the prompt, in order; empty while the results show.
    [[nodiscard]] const QList<PracticeWordDisplay *> &wordViews() const { return _wordViews; }
    [[nodiscard]] bool isAutoAdvancePending() const;

protected:
    QList<CoachTarget> buildCoachTargets() override;

private:
    void render(const PracticeState &state);
    void react(const PracticeState &previous, const PracticeState &state);
    void renderSentenceArea(const PracticeState &state);
    // The same prompt with other word states: the words change in place (and animate).
    [[nodiscard]] bool updatePromptInPlace(const PracticeState &state);
    [[nodiscard]] QWidget *makePrompt(const PracticeState &state);
    [[nodiscard]] QWidget *makeResults(const PracticeState &state);
    void renderControls(const PracticeState &state);
    void pressRecord();
    void complete();
    void startListen();
    [[nodiscard]] int doneCount() const;

    PracticeStepInputs _inputs;
    PracticeStepServices _services;
    bool _dark;
    PracticeState _shown;
    qint64 _xp = 0;
    QString _face;

    PracticePhaseHeader *_header = nullptr;
    DrillProgressBar *_progress = nullptr;
    QLabel *_progressLabel = nullptr;
    CrossFadeArea *_sentenceArea = nullptr;
    QWidget *_sentenceContent = nullptr;
    QWidget *_translateInstruction = nullptr;
    QList<PracticeWordDisplay *> _wordViews;
    QWidget *_errorBox = nullptr;
    DrillErrorMessage *_error = nullptr;
    QWidget *_listen = nullptr;
    QWidget *_controls = nullptr;
    CrossFadeLabel *_controlLabel = nullptr;
    PulseRippleButton *_record = nullptr;
    QWidget *_unfinished = nullptr;
    QLabel *_unfinishedText = nullptr;
    VamuButton *_finishRemaining = nullptr;
    VamuButton *_ai = nullptr;
    DrillNavIcon *_previous = nullptr;
    DrillNavIcon *_next = nullptr;
    MicHelpButton *_micHelp = nullptr;
    Motion::Timer *_autoAdvance = nullptr;
};

// The practice step's body in the lesson: the current sentence wired to the lesson's holder.
[[nodiscard]] PracticeStepBody *makeLessonPracticeStep(const LessonFlowState::Active &state,
                                                       LessonFlowCubit &lesson,
                                                       PracticeStepServices services, bool dark);
// What the practice of a sentence on its own works with, beside its holder.
struct SingleSentencePracticeServices {
    ITtsService *tts = nullptr;
    ICoachMarks *coachMarks = nullptr;
    ILearningProgressService *progress = nullptr;
    AudioInputSource audioInput;
};

// The practice of one sentence on its own (a drill word's example): no other sentences to move
// to, `onComplete` once the learner is through. The view owns `practice` and closes it when it
// goes.
[[nodiscard]] QWidget *makeSingleSentencePractice(
    Sentence sentence, QString targetLanguage, std::unique_ptr<PracticeCubit> practice,
    SingleSentencePracticeServices services,
    std::function<void(std::optional<SpeechAssessment>)> onComplete, bool dark);
// Brings a shown practice body up to date; false when `content` is none.
bool refreshLessonPracticeStep(QWidget *content, const LessonFlowState::Active &state);
