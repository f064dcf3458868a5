#include <benchmark/benchmark.h>

#include <QCoreApplication>
#ifdef VAMU_BENCH_WIDGETS
#include <QApplication>

#include "ui/motion.h"
#endif
#include <cstdio>
#include <map>

#include "support/ratio.h"

std::vector<BenchRatio> &benchRatios() {
    static std::vector<BenchRatio> ratios;
    return ratios;
}

namespace {

// Prints as usual and remembers each benchmark's time per iteration.
class RecordingReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char **argv) {
#ifdef VAMU_BENCH_WIDGETS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Motion::setReduced(true);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatios against the bare baseline of this run:\n");
    for (const BenchRatio &ratio : benchRatios()) {
        const auto subject = reporter.times.find(ratio.subject);
        const auto baseline = reporter.times.find(ratio.baseline);
        if (subject == reporter.times.end() || baseline == reporter.times.end() ||
            baseline->second <= 0) {
            std::printf("  %-40s not measured\n", ratio.label.c_str());
            continue;
        }
        const double value = subject->second / baseline->second;
        std::printf("  %-40s %6.2fx  (goal within %.1fx: %s)\n", ratio.label.c_str(), value,
                    ratio.goal, value <= ratio.goal ? "met" : "NOT met");
    }
    return 0;
}
