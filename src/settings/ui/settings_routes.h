#pragma once

#include <functional>

#include "frame/ui/route_factory.h"

class QWidget;

// What the settings screen takes from the application's frame and from other features.
struct SettingsFrame {
    // The shared top bar, for a page shown outside the application shell.
    std::function<QWidget *(RouteContext &context)> makeHeader;
    // The sheet that asks whether to switch the learning language.
    std::function<void(RouteContext &context, QWidget *from, const QString &code)>
        askLanguageSwitch;
    // The admin and developer tabs; none leaves their place empty.
    std::function<QWidget *(RouteContext &context, PageScope &scope, QWidget *parent)> makeAdminTab;
    std::function<QWidget *(RouteContext &context, PageScope &scope, QWidget *parent)>
        makeDeveloperTab;
};

// "/limit-reached": the limit screen with a credit request of its own; "/settings": the
// settings tabs.
void addSettingsRoutes(RouteFactories &routes, SettingsFrame frame = {});
