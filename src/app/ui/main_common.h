#pragma once

#include <QSize>
#include <functional>

class MyApp;

// The size the window opens at; artwork that covers a page is drawn at this size.
inline constexpr QSize kDefaultWindowSize{1280, 800};

// The start-up sequence of the process: toolkit, legacy clean-up, the root view. A start-up
// probe passes `rootViewMade` to watch the root view from its creation; the program passes
// nothing.
int mainCommon(int argc, char **argv, const std::function<void(MyApp &)> &rootViewMade = {});
