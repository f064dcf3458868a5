#pragma once

#include <functional>

class MyApp;

// The start-up sequence of the process: toolkit, legacy clean-up, the root view. A start-up
// probe passes `rootViewMade` to watch the root view from its creation; the program passes
// nothing.
int mainCommon(int argc, char **argv, const std::function<void(MyApp &)> &rootViewMade = {});
