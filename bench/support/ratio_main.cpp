/*
 * Runs the benchmarks linked into the program and then prints how their times stand against the
 * goals. The lists of ratios and latencies are filled by static registration objects before main
 * starts, so main only reads them. During the run a reporter collects times by benchmark name, and
 * times that benchmarks recorded themselves are merged in afterwards, before the first ratio is
 * looked up. Ratios come first, then latencies, then notes. A missed goal shows only in the
 * printed text: the exit code is 0 either way.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#ifdef VAMU_BENCH_WIDGETS
#include <QApplication>

#include "ui/motion.h"
#endif
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "support/latency.h"
#include "support/ratio.h"

// The list lives inside the function so that it is built on first use: registrations in other
// source files run during static initialization, whose order across files is not fixed.
std::vector<BenchRatio> &benchRatios() {
    static std::vector<BenchRatio> ratios;
    return ratios;
}

namespace {

std::map<std::string, std::vector<double>> &recordedTimes() {
    static std::map<std::string, std::vector<double>> times;
    return times;
}

}  // namespace

// Each call adds one sample, so a benchmark that calls this once per iteration gives the median
// one value per iteration.
void benchRecordTime(const std::string &name, double nanoseconds) {
    recordedTimes()[name].push_back(nanoseconds);
}

std::vector<LatencyGoal> &benchLatencies() {
    static std::vector<LatencyGoal> latencies;
    return latencies;
}

namespace {

std::vector<std::pair<std::string, std::string>> &notes() {
    static std::vector<std::pair<std::string, std::string>> value;
    return value;
}

}  // namespace

// A replaced note keeps the place of the first one with its key, so notes print in the order their
// keys first appeared.
void benchNote(const std::string &key, std::string text) {
    for (auto &[existing, line] : notes()) {
        if (existing == key) {
            line = std::move(text);
            return;
        }
    }
    notes().emplace_back(key, std::move(text));
}

const std::vector<std::pair<std::string, std::string>> &benchNotes() { return notes(); }

namespace {

// Works on a copy, so sorting leaves the caller's samples in order. For 4, 1, 3, 2 the middle
// index is 2 and the result is (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

// Prints as usual and remembers each benchmark's time per iteration of every repetition,
// under its function name and arguments ("BM_DueQueue/50000").
class RecordingReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            // Aggregate rows such as mean and deviation would otherwise count as samples. A
            // benchmark that fails in every repetition leaves no entry here.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += '/' + run.run_name.args;
            // In nanoseconds, whatever unit the benchmark prints in.
            times[name].push_back(run.GetAdjustedRealTime() /
                                  benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> times;
};

}  // namespace

int main(int argc, char **argv) {
#ifdef VAMU_BENCH_WIDGETS
    // Must come before QApplication is built, which picks its platform plugin then. A platform set
    // by the caller is kept.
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
    for (const auto &[name, times] : recordedTimes())
        reporter.times[name].insert(reporter.times[name].end(), times.begin(), times.end());

    std::printf("\nRatios against the bare baseline of this run (medians of the repetitions):\n");
    for (const BenchRatio &ratio : benchRatios()) {
        const auto subject = reporter.times.find(ratio.subject);
        const auto baseline = reporter.times.find(ratio.baseline);
        // An empty baseline is for differences only, as VAMU_TIME registers it: its time counts as
        // 0, which the ratio below would divide by.
        const bool alone = ratio.baseline.empty();
        const double baselineTime = baseline == reporter.times.end() ? 0 : median(baseline->second);
        if (subject == reporter.times.end() || (!alone && baselineTime <= 0)) {
            std::printf("  %-52s not measured\n", ratio.label.c_str());
            continue;
        }
        if (ratio.difference) {
            // Nanoseconds to microseconds: 7,500 against 3,000 gives 4.5.
            const double extra = (median(subject->second) - baselineTime) / 1000;
            std::printf("  %-52s %6.2f us", ratio.label.c_str(), extra);
            if (ratio.goal > 0)
                std::printf("  (goal under %.1f us: %s)", ratio.goal,
                            extra < ratio.goal ? "met" : "NOT met");
            std::printf("\n");
            continue;
        }
        const double value = median(subject->second) / baselineTime;
        std::printf("  %-52s %6.2fx", ratio.label.c_str(), value);
        if (ratio.goal > 0)
            std::printf("  (goal within %.1fx: %s)", ratio.goal,
                        value <= ratio.goal ? "met" : "NOT met");
        std::printf("\n");
    }
    bool printedHeading = false;
    for (const LatencyGoal &latency : benchLatencies()) {
        const std::vector<double> &samples = latency.samples->microseconds();
        if (samples.empty()) continue;
        if (!printedHeading) {
            std::printf(
                "\nPer call, as the caller saw it (an awaited call with the caller asleep in its "
                "event loop):\n");
            printedHeading = true;
        }
        const double p99 = percentile(samples, 0.99);
        std::printf("  %-52s p50 %8.1f us  p99 %8.1f us", latency.label.c_str(),
                    percentile(samples, 0.5), p99);
        if (latency.p99GoalMicroseconds > 0) {
            std::printf("  (goal p99 under %.0f us: %s)", latency.p99GoalMicroseconds,
                        p99 < latency.p99GoalMicroseconds ? "met" : "NOT met");
        }
        std::printf("  [%zu calls]\n", samples.size());
    }
    if (!benchNotes().empty()) std::printf("\n");
    for (const auto &[key, note] : benchNotes()) std::printf("  %s\n", note.c_str());
    return 0;
}
