#pragma once

#include <QWidget>
#include <functional>

class ServiceRegistry;

// The developer tab with tools of its own over the app-wide holders, made afresh each time the
// settings screen shows the tab and closed with it.
[[nodiscard]] std::function<QWidget *(QWidget *parent)> developerTabMaker(
    ServiceRegistry &registry);
