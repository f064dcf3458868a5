#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>

#include "ui/icons.h"

// The bar the listening and reading pages float on narrow windows while a session waits to
// start: home, the roadmap (selected) and settings, spread evenly over a frosted strip.
class SessionBottomNav final : public QWidget {
    Q_OBJECT
public:
    // Each item navigates to its location ("/dashboard", "/roadmap", "/settings").
    explicit SessionBottomNav(std::function<void(const QString &location)> go,
                              QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    // Floats the bar at the bottom of `area`, `margin` from its edges and at most `maxWidth`
    // wide; the widget reaches past the bar by the room its shadow needs.
    void placeIn(const QRect &area, int margin, int maxWidth);
    // The bar itself, in the widget's coordinates.
    [[nodiscard]] QRect barRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One item of the bar: an icon, announced as a button, selected when active.
class SessionNavItem final : public QAbstractButton {
    Q_OBJECT
public:
    SessionNavItem(Icon icon, const QString &name, bool active, QWidget *parent = nullptr);
    [[nodiscard]] bool isActive() const { return isChecked(); }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The item stays as it is when clicked: only its action runs.
    void nextCheckState() override {}

private:
    Icon _icon;
};
