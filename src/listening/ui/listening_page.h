#pragma once

#include <QUrl>
#include <QWidget>
#include <optional>

#include "listening/listening_state.h"
#include "listening/ui/listening_feedback_view.h"

class AppErrorView;
class AppLoadingView;
class AppRouter;
class ListeningBackground;
class ListeningCubit;
class ListeningFeedbackView;
class ListeningPlaybackView;
class ListeningQuestionsView;
class ListeningReadyView;
class SessionBottomNav;

// What the listening page works with; its route factory fills it in.
struct ListeningPageServices {
    ListeningCubit &cubit;
    AppRouter &router;
    std::optional<QString> sessionId;
    std::optional<QString> roadmapId;
    ListeningFeedbackView::WordHelp wordHelp;
};

// The screen of "/listening": one view for each state of the session's holder over the page's
// background (a loading card, the ready view, playback, questions, feedback, an error card),
// at most 1280 wide (1440 in a wide window), with the bottom bar floating on narrow windows
// while a part waits to start.
class ListeningPage final : public QWidget {
    Q_OBJECT
public:
    enum class Face { initial, loading, ready, playback, questions, feedback, error };

    explicit ListeningPage(ListeningPageServices services, QWidget *parent = nullptr);

    [[nodiscard]] Face face() const { return _face; }
    [[nodiscard]] QWidget *view() const { return _view; }
    [[nodiscard]] ListeningCubit &cubit() const { return _services.cubit; }
    [[nodiscard]] SessionBottomNav *bottomNav() const { return _bottomNav; }
    [[nodiscard]] AppErrorView *errorView() const;
    [[nodiscard]] AppLoadingView *loadingView() const;
    [[nodiscard]] ListeningReadyView *readyView() const;
    [[nodiscard]] ListeningPlaybackView *playbackView() const;
    [[nodiscard]] ListeningQuestionsView *questionsView() const;
    [[nodiscard]] ListeningFeedbackView *feedbackView() const;
    [[nodiscard]] bool isDark() const { return _dark; }

    // Whether a state shows the bottom bar in a window that wide.
    [[nodiscard]] static bool showsBottomNav(const ListeningState &state, int windowWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render(const ListeningState &state);
    void rebuild(const ListeningState &state);
    void setView(Face face, QWidget *view);
    [[nodiscard]] QWidget *transient(QWidget *card);
    [[nodiscard]] QWidget *errorColumn(const QString &message);
    void layoutChildren();
    void updateBottomNav();
    void onThemeChanged();
    // To "/roadmap" when opened from a roadmap, else back one page, else to "/dashboard".
    void exitLessonToRoadmap();
    void navigate(const QUrl &location);
    void popRoute();

    ListeningPageServices _services;
    bool _dark;
    Face _face = Face::initial;
    ListeningBackground *_background;
    QWidget *_frame;
    QWidget *_view = nullptr;
    SessionBottomNav *_bottomNav;
};
