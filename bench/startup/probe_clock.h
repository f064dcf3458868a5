#pragma once

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTimer>
#include <cstdio>

// Times of a start-up probe, reported as "<name>_ms" (since the process started, from the
// kernel's start time) and "<name>_from_main_ms" (since main was entered); then the resident
// memory and the CPU time of one idle second. A mark only reads the clock: the report, which
// reads /proc, comes after start-up so that measuring adds nothing to what is measured.
namespace ProbeClock {

inline double millisecondsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();  // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double uptimeMs =
        static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    return uptimeMs - startTicks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline double monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

struct Mark {
    const char *name;
    double monotonicMs;
};

inline Mark *marks() {
    static Mark taken[8];
    return taken;
}

inline int &markCount() {
    static int count = 0;
    return count;
}

// The first call, first thing in main, is "main"; at most eight marks.
inline void mark(const char *name) {
    const double now = monotonicMilliseconds();
    if (markCount() < 8) marks()[markCount()++] = {name, now};
}

inline void markMain() { mark("main"); }

inline void printMarks() {
    const double sinceStart = millisecondsSinceProcessStart();
    const double now = monotonicMilliseconds();
    const double mainMs = marks()[0].monotonicMs;
    for (int i = 0; i < markCount(); ++i) {
        const Mark &taken = marks()[i];
        std::printf("%s_ms %.1f\n", taken.name, sinceStart - (now - taken.monotonicMs));
        if (i > 0) std::printf("%s_from_main_ms %.1f\n", taken.name, taken.monotonicMs - mainMs);
    }
}

// The marks, and memory 200 ms after start-up; then the CPU time of the next second, then quits.
inline void finishAfterIdleSecond() {
    QTimer::singleShot(200, [] {
        printMarks();
        std::printf("rss_mb %.1f\n", residentMegabytes());
        const double cpuBefore = cpuMilliseconds();
        QTimer::singleShot(1000, [cpuBefore] {
            std::printf("idle_cpu_ms_per_s %.2f\n", cpuMilliseconds() - cpuBefore);
            std::fflush(stdout);
            QApplication::quit();
        });
    });
}

}  // namespace ProbeClock
