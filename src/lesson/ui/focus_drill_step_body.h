#pragma once

#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "frame/ui/coach_tour.h"
#include "lesson/focus_drill_cubit.h"
#include "lesson/lesson_flow_state.h"
#include "practice/practice_cubit_factory.h"

class CrossFadeArea;
class CrossFadeLabel;
class DrillErrorMessage;
class DrillNavIcon;
class DrillProgressBar;
class ICoachMarks;
class ITtsService;
class LessonFlowCubit;
class LessonFlowCubitFactory;
class MicHelpButton;
class PracticeCubit;
class PulseRippleButton;
class QLabel;
class QScrollArea;
class ScrambleBoard;
class VamuButton;

// What the focus-drill step works with besides its holder.
struct FocusDrillBodyServices {
    PracticeCubit *practice = nullptr;
    ITtsService *tts = nullptr;
    ICoachMarks *coachMarks = nullptr;
    AudioInputSource audioInput;
};

// The focus-drill step of a lesson for one sentence: the source prompt, the original sentence on
// demand with its speaker, and the sentence said aloud (speak mode) or rebuilt from its words
// (scramble mode), with the moves between the step's sentences. A new sentence gets a new
// screen; a lesson without sentences shows a finished card.
class FocusDrillStepBody final : public QWidget, public CoachTourMixin {
    Q_OBJECT
public:
    FocusDrillStepBody(std::unique_ptr<FocusDrillCubit> drill, FocusDrillBodyServices services,
                       QSet<QString> completedSentenceIds, bool dark,
                       std::function<void()> onFinished, QWidget *parent = nullptr);
    ~FocusDrillStepBody() override;

    void setCompletedSentenceIds(QSet<QString> ids);

    [[nodiscard]] FocusDrillCubit &drill() const { return *_drill; }
    [[nodiscard]] QLabel *progressText() const { return _progressText; }
    [[nodiscard]] DrillProgressBar *progressBar() const { return _progress; }
    [[nodiscard]] VamuButton *speakSegment() const { return _speakSegment; }
    [[nodiscard]] VamuButton *scrambleSegment() const { return _scrambleSegment; }
    // The original section shows either the button that opens it or the panel; the other is
    // nullptr.
    [[nodiscard]] VamuButton *showOriginalButton() const { return _showOriginal; }
    [[nodiscard]] VamuButton *hideOriginalButton() const { return _hideOriginal; }
    [[nodiscard]] QWidget *originalPanel() const { return _originalPanel; }
    [[nodiscard]] CrossFadeArea *originalArea() const { return _originalArea; }
    [[nodiscard]] CrossFadeArea *resultArea() const { return _resultArea; }
    [[nodiscard]] QScrollArea *scrollArea() const { return _scroll; }
    [[nodiscard]] ScrambleBoard *board() const { return _board; }
    [[nodiscard]] VamuButton *checkButton() const { return _check; }
    [[nodiscard]] VamuButton *retryButton() const { return _retry; }
    [[nodiscard]] PulseRippleButton *recordButton() const { return _record; }
    [[nodiscard]] CrossFadeLabel *speakLabel() const { return _speakLabel; }
    [[nodiscard]] VamuButton *aiPill() const { return _ai; }
    [[nodiscard]] DrillNavIcon *previousArrow() const { return _previous; }
    [[nodiscard]] DrillNavIcon *nextArrow() const { return _next; }
    [[nodiscard]] MicHelpButton *micHelp() const { return _micHelp; }
    [[nodiscard]] QWidget *emptyCard() const { return _empty; }
    [[nodiscard]] QString errorText() const;

protected:
    QList<CoachTarget> buildCoachTargets() override;

private:
    void build();
    void buildEmpty();
    void render();
    void renderOriginal(bool shown, const PracticeState &practice);
    [[nodiscard]] QWidget *buildOriginalToggle();
    [[nodiscard]] QWidget *buildOriginalPanel();
    void renderSpeak(const PracticeState &practice);
    void renderResult(const PracticeState &practice);

    std::unique_ptr<FocusDrillCubit> _drill;
    FocusDrillBodyServices _services;
    QSet<QString> _completed;
    bool _dark;
    std::function<void()> _onFinished;
    int _bankSize = -1;

    QWidget *_topBar = nullptr;
    QLabel *_progressText = nullptr;
    QWidget *_modeSwitch = nullptr;
    VamuButton *_speakSegment = nullptr;
    VamuButton *_scrambleSegment = nullptr;
    DrillProgressBar *_progress = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_sourcePanel = nullptr;
    CrossFadeArea *_originalArea = nullptr;
    std::optional<bool> _originalShown;
    VamuButton *_showOriginal = nullptr;
    VamuButton *_hideOriginal = nullptr;
    QWidget *_originalPanel = nullptr;
    QWidget *_originalWords = nullptr;
    DrillErrorMessage *_error = nullptr;
    QWidget *_speakSection = nullptr;
    CrossFadeArea *_resultArea = nullptr;
    CrossFadeLabel *_speakLabel = nullptr;
    PulseRippleButton *_record = nullptr;
    VamuButton *_ai = nullptr;
    QWidget *_scrambleSection = nullptr;
    ScrambleBoard *_board = nullptr;
    QWidget *_actionRow = nullptr;
    VamuButton *_retry = nullptr;
    VamuButton *_check = nullptr;
    DrillNavIcon *_previous = nullptr;
    DrillNavIcon *_next = nullptr;
    MicHelpButton *_micHelp = nullptr;
    QWidget *_empty = nullptr;
    std::optional<SpeechAssessment> _shownAssessment;
    bool _resultShown = false;
};

// The focus-drill step's body in the lesson: the current sentence wired to the lesson's holder.
[[nodiscard]] FocusDrillStepBody *makeLessonFocusDrillStep(const LessonFlowState::Active &state,
                                                           LessonFlowCubit &lesson,
                                                           const LessonFlowCubitFactory &steps,
                                                           FocusDrillBodyServices services,
                                                           bool dark,
                                                           std::function<void()> onFinished);
// Brings a shown focus-drill body up to date; false when `content` is none.
bool refreshLessonFocusDrillStep(QWidget *content, const LessonFlowState::Active &state);
