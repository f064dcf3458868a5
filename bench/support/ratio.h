#pragma once

#include <string>
#include <vector>

// A ratio to print after the run: subject time per iteration over baseline time.
struct BenchRatio {
    std::string label;
    std::string subject;
    std::string baseline;
    double goal;
};

std::vector<BenchRatio> &benchRatios();

struct BenchRatioRegistration {
    BenchRatioRegistration(std::string label, std::string subject, std::string baseline,
                           double goal) {
        benchRatios().push_back({std::move(label), std::move(subject), std::move(baseline), goal});
    }
};

#define VAMU_BENCH_CONCAT_INNER(a, b) a##b
#define VAMU_BENCH_CONCAT(a, b) VAMU_BENCH_CONCAT_INNER(a, b)
// VAMU_RATIO("roadmap read", "BM_ReadRoadmap", "BM_ParseBaseline", 3.0);
#define VAMU_RATIO(label, subject, baseline, goal)                                             \
    static const BenchRatioRegistration VAMU_BENCH_CONCAT(vamuRatio, __LINE__)(label, subject, \
                                                                               baseline, goal)
