#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "dashboard/dashboard_cubit.h"
#include "dashboard/dashboard_rules.h"

class AlertDialog;
class QScrollArea;
class QVBoxLayout;

// The signed-in home: the welcome card with the next step, the tutor and roadmap cards, the
// learning grid, the progress cards, the badges and the word of the day, laid out for the
// window's width class (one column with a floating bottom bar, one framed column, two
// columns). Every card is a button that the keyboard reaches; the pop-ups and the badge
// dialogs are shown while the holder names them, each closed by its own handle.
class DashboardPage final : public QWidget {
    Q_OBJECT
public:
    explicit DashboardPage(DashboardCubit &cubit, QWidget *parent = nullptr);
    ~DashboardPage() override;

    [[nodiscard]] DashboardRules::WidthClass widthClass() const { return _class; }
    [[nodiscard]] DashboardCubit &cubit() const { return _cubit; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void render(const DashboardState &state);
    void renderDialogs(const DashboardState &state);
    [[nodiscard]] int windowWidth() const;

    DashboardCubit &_cubit;
    DashboardRules::WidthClass _class = DashboardRules::WidthClass::desktop;
    bool _built = false;
    QScrollArea *_scroll = nullptr;
    QWidget *_bottomBar = nullptr;
    std::vector<std::function<void(const DashboardState &)>> _updaters;
    QPointer<AlertDialog> _unlockDialog;
    std::optional<QString> _unlockShown;
    QPointer<AlertDialog> _motivationDialog;
    quint64 _motivationShown = 0;
};
