#pragma once

#include <benchmark/benchmark.h>

#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VAMU_BENCH_CALLGRIND 1
#endif

// Under callgrind, the instructions that every thread ran between construction and
// destruction are written as one dump named "<benchmark>/<iterations>", so
// bench/callgrind_ratios.sh can compare instruction counts per iteration: a cross-check of
// the timed ratios that machine load cannot move. Outside callgrind it does nothing.
class InstructionCount final {
public:
    InstructionCount(const benchmark::State &state, std::string name)
        : _state(state), _name(std::move(name)) {
#ifdef VAMU_BENCH_CALLGRIND
        CALLGRIND_ZERO_STATS;
#endif
    }
    ~InstructionCount() {
#ifdef VAMU_BENCH_CALLGRIND
        const std::string label = _name + '/' + std::to_string(_state.iterations());
        CALLGRIND_DUMP_STATS_AT(label.c_str());
#endif
    }
    InstructionCount(const InstructionCount &) = delete;
    InstructionCount &operator=(const InstructionCount &) = delete;

private:
    [[maybe_unused]] const benchmark::State &_state;
    [[maybe_unused]] std::string _name;
};
