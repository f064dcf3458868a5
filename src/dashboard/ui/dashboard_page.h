#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "dashboard/dashboard_cubit.h"
#include "dashboard/dashboard_rules.h"
#include "frame/ui/coach_tour.h"

class AlertDialog;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

// The signed-in home: the welcome card with the next step, the tutor and roadmap cards, the
// learning grid, the progress cards, the badges and the word of the day, laid out for the
// window's width class (one column with a floating bottom bar, one framed column, two
// columns). Every card is a button that the keyboard reaches; the pop-ups, the badge
// dialogs and the account advice are shown while the holder names them, each closed by its
// own handle. A one-time tour visits the main cards.
class DashboardPage final : public QWidget, public CoachTourMixin {
    Q_OBJECT
public:
    explicit DashboardPage(DashboardCubit &cubit, QWidget *parent = nullptr);
    ~DashboardPage() override;

    [[nodiscard]] DashboardRules::WidthClass widthClass() const { return _class; }
    [[nodiscard]] DashboardCubit &cubit() const { return _cubit; }

protected:
    QList<CoachTarget> buildCoachTargets() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void render(const DashboardState &state);
    void renderDialogs(const DashboardState &state);
    [[nodiscard]] int windowWidth() const;
    void centreContent();

    DashboardCubit &_cubit;
    DashboardRules::WidthClass _class = DashboardRules::WidthClass::desktop;
    bool _built = false;
    QScrollArea *_scroll = nullptr;
    QPointer<QHBoxLayout> _outer;
    int _sideMargin = 24;
    QWidget *_bottomBar = nullptr;
    std::vector<std::function<void(const DashboardState &)>> _updaters;
    QPointer<AlertDialog> _unlockDialog;
    std::optional<QString> _unlockShown;
    QPointer<AlertDialog> _motivationDialog;
    quint64 _motivationShown = 0;
    QPointer<AlertDialog> _adviceDialog;
    std::optional<QString> _adviceShown;
    // The cards the tour visits, by stop id, as the current layout placed them.
    QHash<QString, QPointer<QWidget>> _coachBoxes;
};
