#pragma once

#include <QScrollArea>
#include <functional>

#include "roadmap/roadmap_screen_model.h"
#include "roadmap/ui/roadmap_actions.h"
#include "roadmap/ui/roadmap_painted.h"

class QVBoxLayout;

// The segmented track of the level's progress: one segment per step, teal where reached, and
// a thumb over the focused step. Pressing or dragging on it moves the focus.
class UnitProgressScrubber final : public QWidget {
    Q_OBJECT
public:
    struct Model {
        int total = 0;
        int currentIndex = -1;
        int focusedIndex = 0;
        int percent = 0;
        bool dark = false;
        bool operator==(const Model &) const = default;
    };
    explicit UnitProgressScrubber(std::function<void(int)> onFocus, QWidget *parent = nullptr);
    void setModel(const Model &model);
    [[nodiscard]] const Model &model() const { return _model; }
    // The track's box inside the widget.
    [[nodiscard]] QRectF trackRect() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] bool isOnTrack(qreal x) const;
    void focusAt(qreal x);
    std::function<void(int)> _onFocus;
    Model _model;
    // A press on the track started the drag under way.
    bool _dragging = false;
};

// One row of the step rail: the rail drawn behind, the node in a 42-wide column, the body
// beside it. The focal row puts its node near the top; the others centre it.
class RailRowWidget final : public QWidget {
    Q_OBJECT
public:
    RailRowWidget(QWidget *node, QWidget *body, RailSegments segments, bool focal,
                  QWidget *parent = nullptr);
    [[nodiscard]] RailView *rail() const { return _rail; }
    [[nodiscard]] QWidget *node() const { return _node; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    RailView *_rail;
    QWidget *_node;
    bool _focal;
};

// The wide layout: the level's banner, the progress track, the context and a short rail of
// steps around the focused one, whose card offers its action. Left and right arrows move the
// focus.
class RoadmapOverview final : public QScrollArea {
    Q_OBJECT
public:
    struct Callbacks {
        RoadmapActions actions;
        std::function<void(int)> setFocusedStep;
        std::function<void()> resetFocusedStep;
        std::function<void()> showEarlierSteps;
    };
    explicit RoadmapOverview(Callbacks callbacks, QWidget *parent = nullptr);

    void setState(const RoadmapState &state, const OverviewModel &model, bool dark);
    [[nodiscard]] const OverviewModel &model() const { return _model; }
    [[nodiscard]] UnitProgressScrubber *scrubber() const { return _scrubber; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] QWidget *buildHero(const Roadmap &roadmap, bool dark) const;
    [[nodiscard]] QWidget *buildContext(const Roadmap &roadmap, bool dark) const;
    [[nodiscard]] QWidget *buildRail(const RoadmapState &state, bool dark) const;
    [[nodiscard]] QWidget *buildFocusedCard(const RoadmapState &state, bool dark) const;
    [[nodiscard]] QWidget *buildMiniRow(const RoadmapStep &step, const RailRow &row,
                                        bool dark) const;
    [[nodiscard]] QWidget *buildTimelineHeader(bool dark) const;
    void replace(QWidget *&slot, QWidget *next, QVBoxLayout *layout, int position);

    Callbacks _callbacks;
    OverviewModel _model;
    QWidget *_content;
    QVBoxLayout *_layout;
    QVBoxLayout *_sideLayout;
    QVBoxLayout *_contextLayout;
    QWidget *_hero = nullptr;
    QWidget *_context = nullptr;
    QWidget *_rail = nullptr;
    QLabel *_heading = nullptr;
    UnitProgressScrubber *_scrubber;
    QString _heroKey;
    QList<ContextCardModel> _contextCards;
    bool _dark = false;
    bool _hasState = false;
    bool _focusTaken = false;
};
