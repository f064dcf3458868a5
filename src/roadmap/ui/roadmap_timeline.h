#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "roadmap/roadmap_screen_model.h"
#include "roadmap/ui/roadmap_actions.h"
#include "roadmap/ui/roadmap_painted.h"

class LazyColumn;
class QVBoxLayout;

// The red-tinted panel of a start that failed and may be retried: the text, "Regenerate" and
// "Dismiss".
class RecoverableFailurePanel final : public QWidget {
    Q_OBJECT
public:
    RecoverableFailurePanel(const std::optional<QString> &text, std::function<void()> onDismiss,
                            std::function<void()> onRetry, bool compact, QWidget *parent = nullptr);
    [[nodiscard]] QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_text;
};

// One satellite of a step card: its kind, title and status; tappable unless locked.
class SatelliteRow final : public Tappable {
    Q_OBJECT
public:
    SatelliteRow(int stepIndex, const RoadmapSatelliteStep &satellite, int satelliteIndex,
                 SatelliteDisplayState state, bool failed, const std::optional<QString> &failure,
                 bool dark, const RoadmapActions &actions, QWidget *parent = nullptr);
    [[nodiscard]] SatelliteDisplayState state() const { return _state; }
    [[nodiscard]] int satelliteIndex() const { return _satelliteIndex; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SatelliteDisplayState _state;
    int _satelliteIndex;
    QColor _border;
    bool _dark;
    PanelPicture _panel;
};

// The card of one step in the narrow layout.
class StepCard final : public Tappable {
    Q_OBJECT
public:
    StepCard(const StepCardModel &model, bool dark, const RoadmapActions &actions,
             QWidget *parent = nullptr);
    [[nodiscard]] const StepCardModel &model() const { return _model; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StepCardModel _model;
    bool _dark;
    PanelPicture _panel;
};

// The narrow layout: header, context cards and step cards in one lazily built column.
class RoadmapTimeline final : public QWidget {
    Q_OBJECT
public:
    RoadmapTimeline(RoadmapActions actions, QWidget *parent = nullptr);

    // Shows the model; only items that changed are built again.
    void setModel(const TimelineModel &model, bool dark);
    [[nodiscard]] const TimelineModel &model() const { return _model; }
    [[nodiscard]] LazyColumn *column() const { return _column; }

    // The list index of a step's item, and the built card of a step, found by its step key
    // (none while not built).
    [[nodiscard]] int itemOfStep(int stepIndex) const;
    [[nodiscard]] StepCard *cardOf(int stepIndex) const;
    [[nodiscard]] StepCard *cardOf(const QString &stepKey) const {
        return _stepKeys.value(stepKey);
    }
    // Scrolls the step's card into view at 0.3 of the height.
    void scrollToStep(int stepIndex, std::chrono::milliseconds duration);

Q_SIGNALS:
    void scrolled(int value, int maximum);

private:
    enum class ItemKind { header, context, step, placeholder };
    struct Item {
        ItemKind kind;
        int step = -1;
    };
    [[nodiscard]] QWidget *makeItem(int index);
    [[nodiscard]] QList<Item> itemsOf(const TimelineModel &model) const;

    RoadmapActions _actions;
    LazyColumn *_column;
    TimelineModel _model;
    QList<Item> _items;
    bool _dark = false;
    bool _hasModel = false;
    // The built step cards by their step key text.
    QHash<QString, QPointer<StepCard>> _stepKeys;
};
