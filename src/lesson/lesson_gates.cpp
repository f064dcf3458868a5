/*
 * Judges lesson steps from the progress map each one reported and from the lesson's own sentence
 * and word counts. Two measures run side by side: a gate that mostly accepts partial work, and
 * full completion, which asks for all of it. Both read numbers through the same tolerant integer
 * lookup, so a missing or oddly typed entry becomes a fallback instead of an error.
 */
#include "lesson/lesson_gates.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace LessonGates {

namespace {

// Switches on the stored type rather than trying a conversion, so the text "5" or a boolean does
// not pass as a count.
std::optional<qint64> integerOf(const QVariant &value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return value.toLongLong();
        case QMetaType::Double: {
            // Read back from JSON, a whole number may come as a real.
            const double real = value.toDouble();
            // 45.0 gives 45 and 45.5 gives nothing. The bound lies just under 2^53, below which a
            // double holds every whole number exactly, and it keeps the cast within range.
            if (std::isfinite(real) && real == std::trunc(real) && std::fabs(real) < 9e15)
                return static_cast<qint64>(real);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// part / whole >= numerator / denominator, without rounding.
bool ratioReached(qint64 part, qint64 whole, qint64 numerator, qint64 denominator) {
    // Cross-multiplied: 2 of 3 against 7/10 compares 20 with 21 and fails, so three sentences need
    // all three.
    return part * denominator >= whole * numerator;
}

}  // namespace

qint64 integer(const QVariantMap &progress, const QString &key, qint64 fallback) {
    const auto found = progress.constFind(key);
    if (found == progress.cend()) return fallback;
    return integerOf(*found).value_or(fallback);
}

// Tells a reported 0 from a missing entry, which integer() cannot do with its fallback of 0.
bool hasInteger(const QVariantMap &progress, const QString &key) {
    const auto found = progress.constFind(key);
    return found != progress.cend() && integerOf(*found).has_value();
}

bool hasAllCoreSteps(const QList<LessonStep> &completedSteps) {
    return std::all_of(kCoreSteps.cbegin(), kCoreSteps.cend(),
                       [&](LessonStep step) { return completedSteps.contains(step); });
}

bool isGateMet(LessonStep step, const LessonFlowState::Active &state) {
    const QVariantMap progress = state.progressOf(step);
    const qint64 sentences = state.sentenceCount();
    switch (step) {
        case LessonStep::Reading:
            return integer(progress, u"durationInSeconds"_s) >= kReadingSeconds;
        case LessonStep::DeepDive: {
            // Without a reported total the step has not shown how much there is to do, so the gate
            // stays shut; a reported total of 0 opens it.
            if (!hasInteger(progress, u"totalPhrases"_s)) return false;
            const qint64 total = integer(progress, u"totalPhrases"_s);
            return total == 0 || integer(progress, u"attemptedCount"_s) >= total;
        }
        case LessonStep::FocusDrill:
        case LessonStep::Practice:
            return sentences == 0 ||
                   ratioReached(integer(progress, u"completedSentences"_s), sentences, 7, 10);
        case LessonStep::Exercises: {
            // With no total reported, 4 is assumed and 3 completed are enough; a total of 6 needs
            // 5.
            const qint64 total = integer(progress, u"totalCount"_s, kDefaultExerciseCount);
            return total == 0 || ratioReached(integer(progress, u"completedCount"_s), total, 3, 4);
        }
        case LessonStep::Flashcards: {
            // Three words need three reviews, twelve need only five.
            const qint64 words = state.vocabulary.size();
            return words == 0 || integer(progress, u"reviewedCount"_s) >=
                                     std::min<qint64>(words, kFlashcardReviewsNeeded);
        }
        case LessonStep::Summary:
            return false;
    }
    // Neither switch has a default, so a step without a case of its own ends here and counts as
    // not met.
    return false;
}

bool isFullyComplete(LessonStep step, const LessonFlowState::Active &state) {
    const QVariantMap progress = state.progressOf(step);
    const qint64 sentences = state.sentenceCount();
    switch (step) {
        case LessonStep::DeepDive: {
            // Unlike at the gate, a total of 0 does not count here: with no phrases there is
            // nothing to celebrate. A missing total reads as 0 and fails too.
            const qint64 total = integer(progress, u"totalPhrases"_s);
            return total > 0 && integer(progress, u"attemptedCount"_s) >= total;
        }
        case LessonStep::FocusDrill:
        case LessonStep::Practice:
            return sentences == 0 || integer(progress, u"completedSentences"_s) >= sentences;
        case LessonStep::Exercises: {
            const qint64 total = integer(progress, u"totalCount"_s, kDefaultExerciseCount);
            return total == 0 || integer(progress, u"completedCount"_s) >= total;
        }
        case LessonStep::Flashcards: {
            const qint64 words = state.vocabulary.size();
            return words == 0 || integer(progress, u"reviewedCount"_s) >= words;
        }
        case LessonStep::Reading:
        case LessonStep::Summary:
            return false;
    }
    return false;
}

// Reading goes through its gate because isFullyComplete() is false for it whatever its progress;
// asking that instead would make this never true.
bool isLessonFullyComplete(const LessonFlowState::Active &state) {
    return isGateMet(LessonStep::Reading, state) &&
           std::all_of(kCelebratedSteps.cbegin(), kCelebratedSteps.cend(),
                       [&](LessonStep step) { return isFullyComplete(step, state); });
}

}  // namespace LessonGates
