/*
 * Covers the matching game at two levels. The static functions turn one state into the next
 * without a clock: select() applies a pick, verdict() judges two picks, and the settle functions
 * end a flash. MatchingPairsRules strings them together over time: a second pick flashes right or
 * wrong, a timer settles it, and after the last pair a further pause leads to the finished state.
 * The fixture drives it with a manual clock and records published states and emitted signals, so
 * both timing and order can be compared.
 */
#include "lesson/matching_pairs_rules.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/manual_time.h"
#include "support/state_recorder.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Stays outside the unnamed namespace, since GoogleTest finds it by argument-dependent lookup in
// the namespace of the state type. Without it a failed comparison would not show the state's own
// text.
inline void PrintTo(const MatchingPairsState &state, std::ostream *out) {
    *out << state.toString().toStdString();
}

namespace {

using Flash = MatchingPairsState::Flash;

// Three left cards, four right ones: "d" has no partner, and "s3" is named by no pair at all
// in the variant that leaves it out.
MatchingPairsExercise animals(bool pairForLast = true) {
    MatchingPairsExercise exercise;
    exercise.sourceWords = {
        {u"s1"_s, u"der Hund"_s}, {u"s2"_s, u"die Katze"_s}, {u"s3"_s, u"das Pferd"_s}};
    // The partners stand in another order than the left cards, so matching by position would fail:
    // s1 belongs to the third card, s2 to the first and s3 to the second.
    exercise.targetWords = {{u"a"_s, u"the cat"_s},
                            {u"b"_s, u"the horse"_s},
                            {u"c"_s, u"the dog"_s},
                            {u"d"_s, u"the bird"_s}};
    exercise.correctPairs = {{u"s1"_s, u"c"_s}, {u"s2"_s, u"a"_s}};
    if (pairForLast) exercise.correctPairs.append({u"s3"_s, u"b"_s});
    return exercise;
}

// Builds a state with nothing matched and the game not complete, so a test spells out only the
// picks and the flash.
MatchingPairsState picked(std::optional<QString> source, std::optional<QString> target,
                          Flash flash = Flash::none) {
    MatchingPairsState state;
    state.selectedSourceId = std::move(source);
    state.selectedTargetId = std::move(target);
    state.flash = flash;
    return state;
}

struct SelectCase {
    // Becomes the suffix of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char *name;
    MatchingPairsState before;
    MatchingColumn column;
    QString id;
    // None: the pick is ignored.
    std::optional<MatchingPairsState> after;
};

class MatchingPairsSelect : public ::testing::TestWithParam<SelectCase> {};

TEST_P(MatchingPairsSelect, FollowsThePickRules) {
    const SelectCase &row = GetParam();
    // An empty optional and an unchanged state are different answers: a barred pick gives nothing,
    // while picking the already picked card gives a state equal to the one before.
    EXPECT_EQ(MatchingPairs::select(row.before, row.column, row.id), row.after);
}

// The state after s1 and c have left the columns, with no pick and no flash remaining.
MatchingPairsState matchedS1() {
    MatchingPairsState state;
    state.matchedSourceIds = {u"s1"_s};
    state.matchedTargetIds = {u"c"_s};
    return state;
}

MatchingPairsState matchedS1With(std::optional<QString> source, std::optional<QString> target) {
    MatchingPairsState state = matchedS1();
    state.selectedSourceId = std::move(source);
    state.selectedTargetId = std::move(target);
    return state;
}

// Only one pair is matched here although the flag is set, so a refused pick can be due to the flag
// alone and not to a count of matched cards.
MatchingPairsState completed() {
    MatchingPairsState state = matchedS1();
    state.complete = true;
    return state;
}

// In the rows for a flash and for a completed game the chosen card is itself unmatched, so the
// flash or the flag is the only reason to refuse it. Matched ids are looked up per column: s1 is
// matched on the left, yet the same id is accepted on the right. select() gets no exercise, so it
// cannot tell whether an id exists there.
INSTANTIATE_TEST_SUITE_P(
    Rows, MatchingPairsSelect,
    ::testing::Values(
        SelectCase{"left_pick_from_idle",
                   {},
                   MatchingColumn::source,
                   u"s2"_s,
                   picked(u"s2"_s, std::nullopt)},
        SelectCase{"right_pick_keeps_the_left_one", picked(u"s2"_s, std::nullopt),
                   MatchingColumn::target, u"a"_s, picked(u"s2"_s, u"a"_s)},
        SelectCase{"second_left_pick_replaces_the_first", picked(u"s2"_s, std::nullopt),
                   MatchingColumn::source, u"s3"_s, picked(u"s3"_s, std::nullopt)},
        SelectCase{"second_right_pick_replaces_the_first", picked(std::nullopt, u"a"_s),
                   MatchingColumn::target, u"b"_s, picked(std::nullopt, u"b"_s)},
        SelectCase{"picking_the_picked_card_keeps_it", picked(u"s2"_s, std::nullopt),
                   MatchingColumn::source, u"s2"_s, picked(u"s2"_s, std::nullopt)},
        SelectCase{"matched_left_card_is_ignored", matchedS1(), MatchingColumn::source, u"s1"_s,
                   std::nullopt},
        SelectCase{"matched_right_card_is_ignored", matchedS1(), MatchingColumn::target, u"c"_s,
                   std::nullopt},
        SelectCase{"a_matched_id_in_the_other_column_is_no_bar", matchedS1(),
                   MatchingColumn::target, u"s1"_s, matchedS1With(std::nullopt, u"s1"_s)},
        SelectCase{"ignored_while_right_flashes", picked(u"s1"_s, u"c"_s, Flash::right),
                   MatchingColumn::source, u"s2"_s, std::nullopt},
        SelectCase{"ignored_while_wrong_flashes", picked(u"s1"_s, u"a"_s, Flash::wrong),
                   MatchingColumn::target, u"b"_s, std::nullopt},
        SelectCase{"ignored_once_complete", completed(), MatchingColumn::target, u"d"_s,
                   std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

struct VerdictCase {
    const char *name;
    MatchingPairsState state;
    // Three outcomes: empty while a side is still open, true for a listed pair, false for any
    // other two picks.
    std::optional<bool> verdict;
};

class MatchingPairsVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(MatchingPairsVerdict, NamesAPairOnlyWhenBothSidesArePicked) {
    EXPECT_EQ(MatchingPairs::verdict(animals(), GetParam().state), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MatchingPairsVerdict,
    ::testing::Values(VerdictCase{"nothing_picked", {}, std::nullopt},
                      VerdictCase{"only_left", picked(u"s1"_s, std::nullopt), std::nullopt},
                      VerdictCase{"only_right", picked(std::nullopt, u"c"_s), std::nullopt},
                      VerdictCase{"listed_pair", picked(u"s1"_s, u"c"_s), true},
                      VerdictCase{"other_cards_partner", picked(u"s1"_s, u"a"_s), false},
                      VerdictCase{"unpaired_right_card", picked(u"s2"_s, u"d"_s), false},
                      // A pair is read one way only: left id first, right id second.
                      VerdictCase{"ids_swapped_between_columns", picked(u"c"_s, u"s1"_s), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MatchingPairsRulesPure, SettlingMovesARightPairOutAndLetsAWrongOneGo) {
    // Settling moves both picked ids into the matched sets and clears the picks and the flash,
    // which gives exactly the state matchedS1() builds by hand. The remaining cards keep their
    // order: s2 and s3 on the left, three of four on the right.
    const MatchingPairsState right =
        MatchingPairs::settleRight(picked(u"s1"_s, u"c"_s, Flash::right));
    EXPECT_EQ(right, matchedS1());
    EXPECT_EQ(MatchingPairs::remaining(animals().sourceWords, right.matchedSourceIds),
              (QList<WordItem>{{u"s2"_s, u"die Katze"_s}, {u"s3"_s, u"das Pferd"_s}}));
    EXPECT_EQ(MatchingPairs::remaining(animals().targetWords, right.matchedTargetIds).size(), 3);

    // A wrong pair loses only its picks; s1 and c, matched earlier, stay matched.
    EXPECT_EQ(MatchingPairs::settleWrong(matchedS1With(u"s2"_s, u"d"_s)), matchedS1());
}

TEST(MatchingPairsRulesPure, TheGameEndsWhenEveryLeftCardIsMatched) {
    MatchingPairsState state;
    // The matched right ids are left empty on purpose: two of three left ids are not enough, three
    // are, whatever the right column holds.
    state.matchedSourceIds = {u"s1"_s, u"s2"_s};
    EXPECT_FALSE(MatchingPairs::allMatched(animals(), state));
    state.matchedSourceIds.insert(u"s3"_s);
    // The unpaired right card "d" is still there.
    EXPECT_TRUE(MatchingPairs::allMatched(animals(), state));
}

class MatchingPairsRulesTest : public ::testing::Test {
protected:
    // Takes the exercise as a parameter so that a derived fixture can play the same game with
    // other pairs.
    explicit MatchingPairsRulesTest(MatchingPairsExercise exercise = animals())
        : rules(std::move(exercise), time) {
        QObject::connect(&rules, &MatchingPairsRules::answered,
                         [this](bool right) { cues.append(right ? u"right"_s : u"wrong"_s); });
        QObject::connect(&rules, &MatchingPairsRules::finished,
                         [this] { cues.append(u"finished"_s); });
    }

    // Each pick publishes its own state, and the second one also brings the verdict. Call it only
    // when no flash is running, or both picks are ignored.
    void match(const QString &source, const QString &target) {
        rules.pick(MatchingColumn::source, source);
        rules.pick(MatchingColumn::target, target);
    }

    // Declaration order matters: rules is constructed with time, and states connects to rules, so
    // each must exist before the next and is destroyed after it.
    ManualTime time;
    MatchingPairsRules rules;
    StateRecorder<MatchingPairsState> states{rules, &MatchingPairsRules::stateChanged};
    QStringList cues;
};

TEST_F(MatchingPairsRulesTest, ARightPairFlashesForItsTimeThenLeavesTheColumns) {
    match(u"s1"_s, u"c"_s);
    // Two states, not three: the second pick and its flash are published together, so listeners do
    // not see a full pair without a verdict.
    EXPECT_EQ(states.states(), (QList<MatchingPairsState>{picked(u"s1"_s, std::nullopt),
                                                          picked(u"s1"_s, u"c"_s, Flash::right)}));
    EXPECT_EQ(cues, QStringList{u"right"_s});

    // Picks during the flash change nothing.
    rules.pick(MatchingColumn::source, u"s2"_s);
    // The right flash lasts 600 ms: at 599 ms there is no third state, and one more millisecond
    // settles the pair.
    time.advance(599ms);
    EXPECT_EQ(states.size(), 2);

    time.advance(1ms);
    EXPECT_EQ(rules.state(), matchedS1());
    // One of three left cards is matched, so even a long wait brings no finished signal.
    time.advance(10s);
    EXPECT_EQ(cues, QStringList{u"right"_s});
    EXPECT_FALSE(rules.state().complete);
}

TEST_F(MatchingPairsRulesTest, AWrongPairFlashesForASecondAndCanBeTriedAgain) {
    match(u"s1"_s, u"a"_s);
    EXPECT_EQ(rules.state(), picked(u"s1"_s, u"a"_s, Flash::wrong));
    EXPECT_EQ(cues, QStringList{u"wrong"_s});
    // A wrong flash lasts 1000 ms, longer than a right one. Afterwards the state equals a fresh
    // one, so the same left card can be picked again at once.
    time.advance(999ms);
    EXPECT_EQ(rules.state().flash, Flash::wrong);
    time.advance(1ms);
    EXPECT_EQ(rules.state(), MatchingPairsState{});

    match(u"s1"_s, u"c"_s);
    EXPECT_EQ(cues, (QStringList{u"wrong"_s, u"right"_s}));
}

TEST_F(MatchingPairsRulesTest, TheFinishedCardComesAPauseAfterTheLastPairLeaves) {
    // The flash of each pair must run out before the next match, because picks during it are
    // dropped.
    match(u"s1"_s, u"c"_s);
    time.advance(600ms);
    match(u"s2"_s, u"a"_s);
    time.advance(600ms);
    match(u"s3"_s, u"b"_s);
    time.advance(600ms);
    EXPECT_TRUE(rules.state().matchedSourceIds.size() == 3 && !rules.state().complete);
    // The unpaired right card may still be picked in the pause.
    rules.pick(MatchingColumn::target, u"d"_s);
    // The pause is 300 ms, counted from the moment the last pair leaves: 299 ms keep the game
    // open, and the pick of d in between does not restart or cancel it.
    time.advance(299ms);
    EXPECT_FALSE(rules.state().complete);
    EXPECT_EQ(cues.last(), u"right"_s);

    time.advance(1ms);
    EXPECT_TRUE(rules.state().complete);
    EXPECT_EQ(cues, (QStringList{u"right"_s, u"right"_s, u"right"_s, u"finished"_s}));
    // The card picked during the pause stays selected once the game is complete.
    rules.pick(MatchingColumn::target, u"d"_s);
    EXPECT_EQ(rules.state().selectedTargetId, u"d"_s);
}

TEST_F(MatchingPairsRulesTest, ClosingCancelsWhatWaits) {
    match(u"s1"_s, u"c"_s);
    rules.close();
    // Closing during the flash drops its timer, so the pair is not settled: the state stays at the
    // right flash and no third one is published.
    EXPECT_EQ(time.pendingCount(), 0);
    time.advance(2s);
    EXPECT_EQ(rules.state().flash, Flash::right);
    EXPECT_EQ(states.size(), 2);
}

class MatchingPairsWithoutPartner : public MatchingPairsRulesTest {
protected:
    // Leaves s3 without a pair, so at most two of the three left cards can ever be matched.
    MatchingPairsWithoutPartner() : MatchingPairsRulesTest(animals(false)) {}
};

TEST_F(MatchingPairsWithoutPartner, ALeftCardNoPairNamesKeepsTheGameOpen) {
    match(u"s1"_s, u"c"_s);
    time.advance(600ms);
    match(u"s2"_s, u"a"_s);
    time.advance(600ms);
    for (const QString &target : {u"b"_s, u"d"_s}) {
        match(u"s3"_s, target);
        // Both remaining right cards are wrong for s3, so the full second of the wrong flash has
        // to pass before the next try counts.
        time.advance(1s);
    }
    time.advance(10s);
    EXPECT_FALSE(rules.state().complete);
    EXPECT_EQ(cues, (QStringList{u"right"_s, u"right"_s, u"wrong"_s, u"wrong"_s}));
}

TEST(MatchingPairsRulesEmpty, AnEmptyLeftColumnNeverFinishes) {
    ManualTime time;
    MatchingPairsExercise exercise;
    exercise.targetWords = {{u"a"_s, u"the cat"_s}};
    MatchingPairsRules rules(exercise, time);
    rules.pick(MatchingColumn::target, u"a"_s);
    time.advance(10s);
    // An empty left column does not count as a finished game: there is no pair to settle, and the
    // lone right pick simply stays picked.
    EXPECT_EQ(rules.state(), picked(std::nullopt, u"a"_s));
}

}  // namespace
