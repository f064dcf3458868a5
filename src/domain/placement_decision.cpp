/*
 * Chooses a band by testing rules in a fixed order and returning at the first match: down, clean
 * up, the learner's own view, then keep. The prior band is normalised first, so its index in the
 * band list is valid for every rule. Each rule passes its name and step to one lambda, which
 * builds the result together with a text of the inputs it was based on.
 */
#include "domain/placement_decision.h"

#include <QStringList>

namespace {

// Order matters: a band's position is the number that moves are added to, so the list must run
// from easiest to hardest.
const QStringList kBands = {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"),
                            QStringLiteral("B2"), QStringLiteral("C1")};
// Last index of kBands; it has to change whenever the list grows or shrinks.
constexpr qsizetype kTopBand = 4;
constexpr double kHardHeavyRatio = 0.6;
constexpr double kCleanCompletionRatio = 0.83;
constexpr double kCleanHardRatioLimit = 1.0 / 3.0;

QString feelName(FeelAnswer value) {
    switch (value) {
        case FeelAnswer::tooEasy:
            return QStringLiteral("tooEasy");
        case FeelAnswer::aboutRight:
            return QStringLiteral("aboutRight");
        case FeelAnswer::hard:
            return QStringLiteral("hard");
    }
    return {};
}

QString selfName(SelfAnswer value) {
    switch (value) {
        case SelfAnswer::justStarting:
            return QStringLiteral("justStarting");
        case SelfAnswer::gettingThere:
            return QStringLiteral("gettingThere");
        case SelfAnswer::comfortable:
            return QStringLiteral("comfortable");
    }
    return {};
}

// Guarantees a member of kBands: " b2 " becomes "B2", "C2" is capped to "C1", and empty or unknown
// text starts at "A1".
QString sanitizeBand(const QString &band) {
    const QString normalized = band.trimmed().toUpper();
    if (kBands.contains(normalized)) return normalized;
    if (normalized == u"C2") return QStringLiteral("C1");
    return QStringLiteral("A1");
}

QString orNa(const std::optional<std::int64_t> &value) {
    return value ? QString::number(*value) : QStringLiteral("na");
}

QString orNa(const std::optional<double> &value) {
    return value ? QString::number(*value, 'f', 2) : QStringLiteral("na");
}

QString rationale(const PlacementInputs &inputs, const QString &prior, QStringView rule, int move) {
    const QStringList parts = {
        u"prior=" + prior,
        u"feel=" + feelName(inputs.feel),
        u"self=" + selfName(inputs.self),
        u"bypasses=" + orNa(inputs.gateBypasses),
        u"struggles=" + orNa(inputs.declaredStruggles),
        u"neutralSkips=" + orNa(inputs.neutralSkips),
        u"hardRatio=" + orNa(inputs.hardRatingRatio),
        u"completion=" + orNa(inputs.completionRatio),
        u"confidence=" + inputs.confidence.value_or(QStringLiteral("na")),
        u"durationS=" + orNa(inputs.totalDurationSeconds),
        u"rule=" + rule.toString(),
        u"move=" + (move > 0 ? u"+" + QString::number(move) : QString::number(move)),
    };
    return parts.join(u';');
}

}  // namespace

QString toString(FeelAnswer value) { return u"FeelAnswer." + feelName(value); }

QString toString(SelfAnswer value) { return u"SelfAnswer." + selfName(value); }

QString PlacementDecision::toString() const {
    return u"PlacementDecision(" + band + u", " + rationale + u')';
}

PlacementDecision decidePlacement(const PlacementInputs &inputs) {
    const QString prior = sanitizeBand(inputs.priorBand);
    const qsizetype index = kBands.indexOf(prior);
    // Callers must keep index + move within kBands, which is why every rule that moves tests the
    // index first.
    const auto decide = [&](QStringView rule, int move) {
        return PlacementDecision{kBands.at(index + move), rationale(inputs, prior, rule, move)};
    };

    const std::int64_t bypasses = inputs.gateBypasses.value_or(0);
    // Once either skip signal is present, the gate bypass count no longer affects the decision.
    // With 3 bypasses and 3 neutral skips but no declared struggle, the learner has not struggled,
    // though the lesson is not clean either.
    const bool skipIntent = inputs.declaredStruggles || inputs.neutralSkips;
    const std::int64_t struggles = inputs.declaredStruggles.value_or(0);
    const bool struggled = skipIntent ? struggles >= 1 : bypasses >= 2;
    const bool hardHeavy = inputs.hardRatingRatio && *inputs.hardRatingRatio >= kHardHeavyRatio;

    // Runs before the upward rules, so a hard signal outweighs a good completion. At A1 the rule
    // is still reported, with move 0.
    if (struggled || inputs.feel == FeelAnswer::hard || hardHeavy)
        return decide(u"bypass_down", index > 0 ? -1 : 0);

    const bool clean =
        skipIntent ? struggles == 0 && inputs.neutralSkips.value_or(0) == 0 : bypasses == 0;
    const bool completedEnough =
        inputs.completionRatio && *inputs.completionRatio >= kCleanCompletionRatio;
    // Missing ratings count as few, whereas a missing completion ratio blocks the move up. The
    // limit is strict: exactly one third is too many.
    const bool fewHardRatings =
        !inputs.hardRatingRatio || *inputs.hardRatingRatio < kCleanHardRatioLimit;
    if (clean && completedEnough && fewHardRatings && inputs.feel == FeelAnswer::tooEasy)
        return decide(u"clean_easy_up", index < kTopBand ? 1 : 0);

    // Unlike the rules above, these two do not match at the end of the scale, so a comfortable
    // learner at C1 is reported as "keep".
    if (inputs.feel == FeelAnswer::aboutRight && inputs.self == SelfAnswer::comfortable &&
        index < kTopBand)
        return decide(u"self_up", 1);
    if (inputs.feel == FeelAnswer::aboutRight && inputs.self == SelfAnswer::justStarting &&
        index > 0)
        return decide(u"self_down", -1);
    return decide(u"keep", 0);
}
