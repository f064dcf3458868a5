#pragma once

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTimer>
#include <cstdio>

// Times of a start-up probe: each mark is printed as "<name>_ms" (since the process started,
// from the kernel's start time) and "<name>_from_main_ms" (since main was entered); then the
// resident memory and the CPU time of one idle second.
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

inline double &mainEntered() {
    static double value = 0;
    return value;
}

// First thing in main.
inline void markMain() {
    mainEntered() = monotonicMilliseconds();
    std::printf("main_ms %.1f\n", millisecondsSinceProcessStart());
}

inline void print(const char *name) {
    std::printf("%s_ms %.1f\n%s_from_main_ms %.1f\n", name, millisecondsSinceProcessStart(), name,
                monotonicMilliseconds() - mainEntered());
}

// Memory 200 ms after start-up, then the CPU time of the next second, then quits.
inline void finishAfterIdleSecond() {
    QTimer::singleShot(200, [] {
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
