#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QEventLoop>
#include <QTimer>

// What a screen costs while nobody touches it: the CPU time of the whole process, every thread
// included, per second of the event loop.

// The CPU time the process has spent so far, user and system, in seconds.
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Lets the event loop run for a while, as the application's does.
inline void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The CPU time the process spends, in seconds, while the event loop runs for a while.
inline double cpuSecondsOver(int milliseconds) {
    const double before = processCpuSeconds();
    runFor(milliseconds);
    return processCpuSeconds() - before;
}

// Each iteration is one second of the event loop; its time is the CPU time the process spent.
// A screen's open goes on with its own work for a while after it shows: rest starts once
// `settleMilliseconds` have passed.
inline void measureAtRest(benchmark::State &state, int settleMilliseconds) {
    runFor(settleMilliseconds);
    for (auto _ : state) state.SetIterationTime(cpuSecondsOver(1000));
}
