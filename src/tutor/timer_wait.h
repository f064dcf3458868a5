#pragma once

#include <QCoro/QCoroTask>
#include <chrono>

#include "core/timer_source.h"

// Completes after `duration` on the given timers, which must outlive the wait (a test's manual time
// moves it by hand).
QCoro::Task<> waitFor(TimerSource *timers, std::chrono::milliseconds duration);
