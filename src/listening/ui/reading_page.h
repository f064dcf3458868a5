#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

class AppRouter;
class ILearningProgressService;
class ReadingCubit;
class ReadingFeedbackView;
class ReadingQuestionsView;
class ReadingReadyView;
class ReadingView;
class SessionBottomNav;
class XpAwardOverlay;
struct ReadingState;

// The page's picture scaled to cover it from the top centre, or a lavender to turquoise
// gradient when the picture cannot be loaded; veiled at night when the views on it are styled
// for the picture rather than for the light shell.
class ReadingPageBackground final : public QWidget {
    Q_OBJECT
public:
    explicit ReadingPageBackground(bool veiled, QWidget *parent = nullptr);
    void setVeiled(bool veiled);
    [[nodiscard]] bool hasPicture() const { return !_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _veiled;
    QImage _picture;
    QImage _scaled;
};

// What the reading page works with; its route factory fills it in.
struct ReadingPageServices {
    ReadingCubit &cubit;
    ILearningProgressService &progress;
    AppRouter &router;
    // The "roadmapId" of the page's location, as given.
    std::optional<QString> roadmapId;
};

// "/reading": one view per state of its session over the page's picture, the XP pop-up above
// them, and the bottom bar over narrow windows while the session waits to be started. A new
// second of the countdown changes only the reading view's chip, and a new answer only the
// questions view's marks.
class ReadingPage final : public QWidget {
    Q_OBJECT
public:
    enum class Face { initial, loading, ready, reading, questions, feedback, error };

    explicit ReadingPage(ReadingPageServices services, QWidget *parent = nullptr);
    ~ReadingPage() override;

    [[nodiscard]] Face face() const { return _face; }
    [[nodiscard]] ReadingCubit &cubit() const { return _services.cubit; }
    [[nodiscard]] QWidget *view() const { return _view; }
    [[nodiscard]] ReadingReadyView *readyView() const;
    [[nodiscard]] ReadingView *readingView() const;
    [[nodiscard]] ReadingQuestionsView *questionsView() const;
    [[nodiscard]] ReadingFeedbackView *feedbackView() const;
    // The floating bar, while it shows.
    [[nodiscard]] QWidget *bottomBar() const;
    [[nodiscard]] XpAwardOverlay *xpOverlay() const { return _xp; }
    // Styled for the light shell rather than for the page's own picture.
    [[nodiscard]] bool isLightStyled() const { return _light; }

    // Whether the bottom bar floats over a view of that face in a window that wide.
    [[nodiscard]] static bool showsBottomBar(Face face, int windowWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render(const ReadingState &state);
    void rebuild();
    [[nodiscard]] QWidget *makeView(const ReadingState &state);
    void placeLayers();
    void followWindow();
    [[nodiscard]] bool wantsLight() const;
    void exitToRoadmap();
    void navigate(const QUrl &location);
    void popRoute();

    ReadingPageServices _services;
    Face _face = Face::initial;
    bool _light = false;
    QWidget *_content = nullptr;
    QWidget *_view = nullptr;
    SessionBottomNav *_bottomBar = nullptr;
    XpAwardOverlay *_xp = nullptr;
    ReadingPageBackground *_background = nullptr;
};
