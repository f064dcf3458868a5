#pragma once

#include <QWidget>
#include <functional>

class ServiceRegistry;

// The admin tab with holders of its own, made afresh each time the settings screen shows the
// tab and closed with it; both load at once.
[[nodiscard]] std::function<QWidget *(QWidget *parent)> adminTabMaker(ServiceRegistry &registry);
