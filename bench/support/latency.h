#pragma once

#include <chrono>
#include <string>
#include <vector>

// How long a caller waited for each awaited call of one kind, printed as p50 and p99 after
// the run. Samples of every repetition are pooled.
class LatencySamples final {
public:
    void add(std::chrono::steady_clock::duration wait) {
        _microseconds.push_back(std::chrono::duration<double, std::micro>(wait).count());
    }
    [[nodiscard]] const std::vector<double> &microseconds() const { return _microseconds; }

private:
    std::vector<double> _microseconds;
};

struct LatencyGoal {
    std::string label;
    LatencySamples *samples;
    double p99GoalMicroseconds;  // 0: no goal
};

std::vector<LatencyGoal> &benchLatencies();
// A line printed after the ratios (idle CPU time, save counts and the like); a later note of
// the same key replaces an earlier one, so the last run of a benchmark speaks.
void benchNote(const std::string &key, std::string text);
[[nodiscard]] const std::vector<std::pair<std::string, std::string>> &benchNotes();

struct LatencyRegistration {
    LatencyRegistration(std::string label, LatencySamples *samples, double p99Goal) {
        benchLatencies().push_back({std::move(label), samples, p99Goal});
    }
};
