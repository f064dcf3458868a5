#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

#include "domain/exercise.h"
#include "domain/placement_decision.h"
#include "lesson/game_sounds.h"
#include "lesson/lesson_flow_state.h"
#include "lesson/ui/practice_step_body.h"

class AppRouter;
class ILearningProgressService;
class LessonFlowCubit;
class LessonFlowCubitFactory;
class LessonHeaderBar;
class LessonNavigationBar;
class LessonStepsSidebar;
class LessonSummaryCubit;
class PlacementCalibrationCubit;
class PlacementLevelCubit;
class PlacementLifesaver;
class ScenarioErrorPlaceholder;
class SoundService;
class UserProfileCubit;
class ICoachMarks;
class XpAwardOverlay;
struct LessonSummaryState;
struct PlacementCalibrationState;
struct UserProfileState;

// What the lesson page works with; its route factory fills it in.
struct LessonFlowPageServices {
    LessonFlowCubit &lesson;
    PlacementCalibrationCubit &calibration;
    PlacementLevelCubit &placementLevel;
    LessonSummaryCubit &summary;
    UserProfileCubit &profile;
    ILearningProgressService &progress;
    SoundService &sounds;
    AppRouter &router;
    // The "roadmapId" of the lesson's location, as given.
    std::optional<QString> roadmapId;
    // Without it the practice step shows its placeholder.
    std::optional<PracticeStepServices> practice;
    // Makes the holders of the steps' own activities; without it the reading step shows its
    // placeholder.
    const LessonFlowCubitFactory *steps = nullptr;
    // Each exercise game plays its sounds on a player of its own; none leaves the games silent.
    GameSounds::MakePlayer makeGamePlayer;
    // The steps' one-time tours; without it they never show.
    ICoachMarks *coachMarks = nullptr;
};

// The lesson at "/conversation/:id": nothing before loading, a spinner while loading, the
// scenario placeholder after a failed load, and the lesson itself: the header, the step
// navigator (the progress card, or the steps sidebar in a window at least 1280 wide while no
// game is open), and the current step's content at most 1440 wide. It owns the rules of
// leaving a step: forward through the gate with the locked-step hint, back one step, the
// horizontal swipes and arrow keys, the system back (Escape and the mouse's back button), the
// exit from the summary. While the placement is pending the summary is the calibration.
class LessonFlowPage final : public QWidget {
    Q_OBJECT
public:
    enum class Face { initial, loading, error, active };

    explicit LessonFlowPage(LessonFlowPageServices services, QWidget *parent = nullptr);
    ~LessonFlowPage() override;

    // Reads the page's artwork ahead of the first lesson's open, while the learner is elsewhere.
    static void prepareArtwork();

    [[nodiscard]] Face face() const { return _face; }
    [[nodiscard]] LessonFlowCubit &lesson() const { return _services.lesson; }
    [[nodiscard]] bool isWideLayout() const { return _wide; }
    [[nodiscard]] LessonHeaderBar *header() const { return _header; }
    [[nodiscard]] LessonNavigationBar *navigationBar() const { return _navigation; }
    [[nodiscard]] LessonStepsSidebar *sidebar() const { return _sidebar; }
    // The current step's content (or the open game's).
    [[nodiscard]] QWidget *content() const { return _content; }
    [[nodiscard]] ScenarioErrorPlaceholder *errorPlaceholder() const { return _error; }
    // None while the placement is pending.
    [[nodiscard]] XpAwardOverlay *xpOverlay() const { return _xp; }
    [[nodiscard]] PlacementLifesaver *lifesaver() const { return _lifesaver; }

    // The header's back: closes an open game, asks before leaving the summary, leaves the
    // lesson at reading, else one step back.
    void handleBack();
    // Escape and the mouse's back button: the route pops at reading with no game open (and
    // whenever no lesson is shown); everywhere else as handleBack.
    void systemBack();
    // The end of a horizontal drag at that velocity (logical pixels a second, right positive).
    void onSwipe(qreal velocity);
    // Forward through the current step's gate; a refused move names the step it would reach.
    void advanceStep();

    [[nodiscard]] static bool isSwipeAllowed(const LessonFlowState::Active &state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ContentKey {
        LessonStep step = LessonStep::Reading;
        std::optional<ExerciseType> game;
        bool calibration = false;
        // The practice step's sentence: each one gets a screen of its own.
        int sentence = -1;
        bool operator==(const ContentKey &) const = default;
    };
    struct Drag {
        QPointF start;
        QList<QPair<qint64, qreal>> samples;
        bool horizontal = false;
        // Pressed over a game that takes the horizontal drags itself.
        bool overGame = false;
    };

    void buildAgain();
    void render();
    void renderActive(const LessonFlowState::Active &state);
    void showBody(Face face, QWidget *body);
    void layoutActive(const LessonFlowState::Active &state);
    void placeOverlays();
    void followProfile(const UserProfileState &profile);
    void followCalibration(const PlacementCalibrationState &state);
    void followSummary(const LessonSummaryState &state);
    [[nodiscard]] bool calibrating() const;
    [[nodiscard]] bool placementMode() const;
    [[nodiscard]] bool dark() const;
    [[nodiscard]] bool wantsWide(const LessonFlowState::Active &state) const;
    [[nodiscard]] QWidget *makeContent(const LessonFlowState::Active &state, ContentKey key);
    [[nodiscard]] QWidget *makeGame(const LessonFlowState::Active &state);
    void refreshContent(const LessonFlowState::Active &state);

    void goForward(int fromIndex);
    void showLockedStepHint(LessonStep step);
    void showSummaryExitDialog();
    void confirmPlacementSkip(std::function<void(bool)> proceed);
    void maybeShowReminderOptIn();
    void askForReminder();
    void maybeShowFlashcardsBrief();
    void exitLessonToRoadmap();
    void navigate(const QUrl &location);
    void popRoute();
    [[nodiscard]] bool handleKey(int key);
    void trackDrag(QWidget *widget, QEvent *event);

    LessonFlowPageServices _services;
    Face _face = Face::initial;
    bool _wide = false;
    bool _dark = false;
    bool _left = false;

    bool _flashcardsBriefShown = false;
    bool _reminderOptInAsked = false;

    QWidget *_body = nullptr;
    QWidget *_activeView = nullptr;
    QWidget *_middle = nullptr;
    QWidget *_contentBox = nullptr;
    QWidget *_content = nullptr;
    std::optional<ContentKey> _contentKey;
    LessonHeaderBar *_header = nullptr;
    LessonNavigationBar *_navigation = nullptr;
    LessonStepsSidebar *_sidebar = nullptr;
    ScenarioErrorPlaceholder *_error = nullptr;
    XpAwardOverlay *_xp = nullptr;
    PlacementLifesaver *_lifesaver = nullptr;
    std::optional<Drag> _drag;

    QImage _scaledBackground;
    QSize _backgroundFor;
    qreal _backgroundRatio = 0;
};
