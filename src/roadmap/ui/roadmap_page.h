#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

#include "core/lifetime.h"
#include "offline/offline_content_service.h"
#include "roadmap/roadmap_screen_model.h"
#include "roadmap/ui/roadmap_actions.h"

class AppErrorView;
class AppRouter;
class QAbstractScrollArea;
class IAnalyticsService;
class LessonLoadingOverlay;
class OfflineCubit;
class PlacementLevelCubit;
class PlacementLifesaver;
class QLabel;
class RoadmapBackdrop;
class RoadmapBottomNav;
class RoadmapCubit;
class RoadmapLoadingView;
class RoadmapOverview;
class RoadmapProbeView;
class RoadmapTimeline;
class UserProfileCubit;
struct UserProfileState;

// What the roadmap page works with; its route factory fills it in.
struct RoadmapPageServices {
    RoadmapCubit &roadmap;
    UserProfileCubit &profile;
    PlacementLevelCubit &placement;
    AppRouter &router;
    IAnalyticsService *analytics = nullptr;
    // The app-wide offline downloads; none where the page is shown without them.
    OfflineCubit *offline = nullptr;
};

// The learning path at "/roadmap": a loading face and an error face while there is no
// roadmap; the roadmap as a vertical timeline, or as the wide overview in a window at least
// 1280 wide; the placement probe while the placement is pending. It covers itself while a
// step's content is prepared and opens the activity the roadmap holder prepared.
class RoadmapPage final : public QWidget {
    Q_OBJECT
public:
    enum class Face { loading, error, roadmap, probe };

    explicit RoadmapPage(RoadmapPageServices services, QWidget *parent = nullptr);
    ~RoadmapPage() override;

    [[nodiscard]] Face face() const { return _face; }
    [[nodiscard]] RoadmapTimeline *timeline() const { return _timeline; }
    [[nodiscard]] RoadmapOverview *overview() const { return _overview; }
    [[nodiscard]] RoadmapProbeView *probeView() const { return _probe; }
    [[nodiscard]] AppErrorView *errorView() const { return _error; }
    [[nodiscard]] LessonLoadingOverlay *overlay() const { return _overlay; }
    [[nodiscard]] RoadmapBottomNav *bottomNav() const { return _bottomNav; }
    [[nodiscard]] PlacementLifesaver *lifesaver() const { return _lifesaver; }
    [[nodiscard]] std::optional<int> focusedStepIndex() const { return _focusedStepIndex; }
    [[nodiscard]] bool showsAllEarlierSteps() const { return _showAllEarlierSteps; }
    // What the snack bar says after a two-step download; empty for none.
    [[nodiscard]] static QString cascadeMessage(CascadeDownloadResult result);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the views are built for; the window's width only picks the background.
    struct Frame {
        bool wide = false;
        bool dark = false;
        bool shell = false;
        bool operator==(const Frame &) const = default;
    };

    void open();
    void onRoadmapState(const RoadmapState &state);
    void onProfileState(const UserProfileState &state);
    void react(const RoadmapState &previous, const RoadmapState &next);
    void render();
    void retranslate();
    [[nodiscard]] QAbstractScrollArea *scrollArea() const;
    void renderRoadmap(const RoadmapState &state);
    void renderProbe(const RoadmapState &state);
    void showFace(Face face, QWidget *view);
    void updateOverlay(const RoadmapState &state, bool roadmapShown);
    void layoutChildren();
    void updateBackdrop();
    [[nodiscard]] Frame currentFrame() const;
    [[nodiscard]] RoadmapActions actions();

    void setFocusedStep(int index);
    void resetFocusedStep();
    void onScroll(int value, int maximum);
    void scrollToCurrentStepOnce();
    void startFirstLesson();
    void openOfflinePanel();
    // The two-step download of the shown roadmap, told in a snack bar.
    void downloadForOffline();
    void retry();

    RoadmapPageServices _services;
    RoadmapState _state;
    bool _placementPending = false;
    std::optional<QString> _cefrLevel;
    bool _opened = false;
    Face _face = Face::loading;
    Frame _frame;
    bool _frameKnown = false;
    bool _frameChanged = false;

    RoadmapBackdrop *_backdrop;
    QWidget *_view = nullptr;
    RoadmapLoadingView *_loading = nullptr;
    AppErrorView *_error = nullptr;
    RoadmapTimeline *_timeline = nullptr;
    RoadmapOverview *_overview = nullptr;
    RoadmapProbeView *_probe = nullptr;
    RoadmapBottomNav *_bottomNav = nullptr;
    QLabel *_sparkle = nullptr;
    LessonLoadingOverlay *_overlay = nullptr;
    PlacementLifesaver *_lifesaver = nullptr;

    std::optional<int> _focusedStepIndex;
    bool _showAllEarlierSteps = false;
    bool _didScrollToCurrentStep = false;
    bool _scrollScheduled = false;
    // What the activities this page opened watch to know it is still there when they return.
    Lifetime _lifetime;
};
