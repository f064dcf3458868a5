#pragma once

#include <string>
#include <vector>

#include "support/latency.h"

// A ratio to print after the run: subject time per iteration over baseline time (medians when
// the run repeats), with the goal it must stay within (0: none). A difference prints the
// subject's extra time per iteration in microseconds instead, against a goal in microseconds;
// without a baseline, the subject's own time.
struct BenchRatio {
    std::string label;
    std::string subject;
    std::string baseline;
    double goal;
    bool difference = false;
};

std::vector<BenchRatio> &benchRatios();

// A time measured inside another benchmark, per iteration, in nanoseconds, kept under a name of
// its own for the ratios as a benchmark's would be: a baseline taken in alternate turns with its
// subject, so that both see the same spells of a host whose speed moves within a run.
void benchRecordTime(const std::string &name, double nanoseconds);

struct BenchRatioRegistration {
    BenchRatioRegistration(std::string label, std::string subject, std::string baseline,
                           double goal, bool difference = false) {
        benchRatios().push_back(
            {std::move(label), std::move(subject), std::move(baseline), goal, difference});
    }
};

#define VAMU_BENCH_CONCAT_INNER(a, b) a##b
#define VAMU_BENCH_CONCAT(a, b) VAMU_BENCH_CONCAT_INNER(a, b)
// VAMU_RATIO("roadmap read", "BM_ReadRoadmap", "BM_ParseBaseline", 3.0);
#define VAMU_RATIO(label, subject, baseline, goal)                                             \
    static const BenchRatioRegistration VAMU_BENCH_CONCAT(vamuRatio, __LINE__)(label, subject, \
                                                                               baseline, goal)
// VAMU_DIFFERENCE("write on the UI thread", "BM_WritePerTurn", "BM_BarePerTurn", 5.0);
#define VAMU_DIFFERENCE(label, subject, baseline, goalMicroseconds)                  \
    static const BenchRatioRegistration VAMU_BENCH_CONCAT(vamuDifference, __LINE__)( \
        label, subject, baseline, goalMicroseconds, true)
// VAMU_TIME("save until the watch emitted", "BM_SaveWatched", 1000.0): the subject's own time
// per iteration in microseconds, against a goal.
#define VAMU_TIME(label, subject, goalMicroseconds)                            \
    static const BenchRatioRegistration VAMU_BENCH_CONCAT(vamuTime, __LINE__)( \
        label, subject, std::string(), goalMicroseconds, true)
// VAMU_LATENCY("read by id, one after another", readLatencies, 200.0);
#define VAMU_LATENCY(label, samples, p99Goal)                                                  \
    static const LatencyRegistration VAMU_BENCH_CONCAT(vamuLatency, __LINE__)(label, &samples, \
                                                                              p99Goal)
