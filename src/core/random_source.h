#pragma once

#include <QRandomGenerator>
#include <cstdint>

// Pseudo-random choices (shuffles, jitter) come from here so tests can fix the sequence.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A whole number in [0, bound); bound must be positive.
    [[nodiscard]] virtual std::uint32_t nextInt(std::uint32_t bound) = 0;
    // A real number in [0, 1).
    [[nodiscard]] virtual double nextDouble() = 0;
};

class SystemRandomSource final : public RandomSource {
public:
    [[nodiscard]] std::uint32_t nextInt(std::uint32_t bound) override {
        return QRandomGenerator::global()->bounded(bound);
    }
    [[nodiscard]] double nextDouble() override {
        return QRandomGenerator::global()->generateDouble();
    }
};

// Deterministic for a given seed: the same seed gives the same sequence on every machine.
class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(std::uint32_t seed) : _generator(seed) {}
    [[nodiscard]] std::uint32_t nextInt(std::uint32_t bound) override {
        return _generator.bounded(bound);
    }
    [[nodiscard]] double nextDouble() override { return _generator.generateDouble(); }

private:
    QRandomGenerator _generator;
};
