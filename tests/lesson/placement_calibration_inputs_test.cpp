/*
 * Pins down how the inputs for a placement decision are put together. PlacementSignals::parse()
 * turns stored JSON into optional counts and ratios, giving up the whole record when one field has
 * the wrong type. placementInputs() then joins these with the profile's band and the two answers,
 * and a value that is not known stays empty instead of becoming zero.
 */
#include <gtest/gtest.h>

#include <memory>

#include "account/user_profile_state.h"
#include "domain/tutor_records.h"
#include "lesson/placement_calibration_cubit.h"

using namespace Qt::StringLiterals;

namespace {

struct SignalsCase {
    const char *name;
    std::optional<QString> json;
    PlacementSignals expected;
};

// The values are passed on by position, so the parameters must follow the field order of
// PlacementSignals. The two doubles are ratios, not counts.
PlacementSignals counts(std::optional<qint64> bypasses, std::optional<qint64> struggles,
                        std::optional<qint64> skips, std::optional<double> hard,
                        std::optional<double> completion, std::optional<qint64> seconds) {
    return {bypasses, struggles, skips, hard, completion, seconds};
}

TEST(PlacementSignals, AreReadStrictly) {
    // An empty result means the record was rejected, while a readable object has a completion
    // ratio even without steps, namely 0. The ratios come from 3 hard of 4 ratings = 0.75 and 3 of
    // 6 steps = 0.5; seven steps are capped at 1. With zero ratings the hard ratio stays empty, as
    // there is nothing to divide by, but a missing hard count beside two ratings gives 0. Keys
    // without a field of their own are ignored.
    const SignalsCase cases[] = {
        {"none stored", std::nullopt, {}},
        {"empty text", u""_s, {}},
        {"not JSON", u"{gateBypasses: 1"_s, {}},
        {"a list", u"[1,2]"_s, {}},
        {"a whole record",
         uR"({"scenarioId":"s","gateBypasses":2,"declaredStruggles":1,"neutralSkips":0,
              "hardRatings":3,"totalRatings":4,"completedSteps":["reading","deepDive","focusDrill"],
              "totalDurationSeconds":640,"recordedAt":"2026-12-01T10:00:00Z"})"_s,
         counts(2, 1, 0, 0.75, 0.5, 640)},
        {"no ratings yet", uR"({"totalRatings":0,"hardRatings":0})"_s,
         counts({}, {}, {}, {}, 0.0, {})},
        {"ratings without hard ones", uR"({"totalRatings":2})"_s, counts({}, {}, {}, 0.0, 0.0, {})},
        {"more steps than the core six", uR"({"completedSteps":["a","b","c","d","e","f","g"]})"_s,
         counts({}, {}, {}, {}, 1.0, {})},
        {"a count written as a real number", uR"({"gateBypasses":2.0,"neutralSkips":1})"_s, {}},
        {"a count as text", uR"({"neutralSkips":"1","gateBypasses":1})"_s, {}},
        {"steps that are not a list", uR"({"completedSteps":"reading","gateBypasses":1})"_s, {}},
    };
    for (const SignalsCase &each : cases) {
        // Names the row in a failure, since all rows share one assertion.
        SCOPED_TRACE(each.name);
        EXPECT_EQ(PlacementSignals::parse(each.json), each.expected);
    }
}

TEST(PlacementSignals, TheBandToCalibrateFromIsTheEstimateTheLevelOrA1) {
    UserProfileState profile;
    PlacementInputs inputs =
        placementInputs(profile, {}, FeelAnswer::hard, SelfAnswer::justStarting);
    EXPECT_EQ(inputs.priorBand, u"A1"_s);
    // These check that the optionals are empty; one holding 0 would count as true and fail.
    EXPECT_FALSE(inputs.confidence);
    EXPECT_FALSE(inputs.gateBypasses);
    EXPECT_EQ(inputs.feel, FeelAnswer::hard);
    EXPECT_EQ(inputs.self, SelfAnswer::justStarting);

    profile.cefrLevel = u"A2"_s;
    EXPECT_EQ(placementInputs(profile, {}, FeelAnswer::tooEasy, SelfAnswer::comfortable).priorBand,
              u"A2"_s);

    // The level is still A2 at this point, so B1 in the result shows that the estimate takes
    // precedence. The confidence comes from the estimate too.
    profile.placementEstimate =
        std::make_shared<LevelEstimate>(LevelEstimate{u"B1"_s, u"high"_s, {}});
    // Six different values, so two fields swapped on the way into the inputs would be noticed.
    const PlacementSignals seen = counts(2, 1, 0, 0.75, 0.5, 640);
    inputs = placementInputs(profile, seen, FeelAnswer::aboutRight, SelfAnswer::gettingThere);
    EXPECT_EQ(inputs.priorBand, u"B1"_s);
    EXPECT_EQ(inputs.confidence, u"high"_s);
    EXPECT_EQ(inputs.gateBypasses, 2);
    EXPECT_EQ(inputs.declaredStruggles, 1);
    EXPECT_EQ(inputs.neutralSkips, 0);
    EXPECT_EQ(inputs.hardRatingRatio, 0.75);
    EXPECT_EQ(inputs.completionRatio, 0.5);
    EXPECT_EQ(inputs.totalDurationSeconds, 640);
}

}  // namespace
