#include "domain/placement_decision.h"

#include <gtest/gtest.h>

static void PrintTo(const PlacementDecision &decision, std::ostream *out) {
    *out << decision.toString().toStdString();
}

namespace {

struct Case {
    const char *name;
    const char *expected;  // band, rule and move
    PlacementInputs inputs;
};

QString part(const QString &rationale, QStringView key) {
    for (const QString &piece : rationale.split(u';'))
        if (piece.startsWith(key + u'=')) return piece.mid(key.size() + 1);
    return QStringLiteral("<missing>");
}

TEST(PlacementDecision, RulesInOrder) {
    using enum FeelAnswer;
    using enum SelfAnswer;
    const auto prior = [](const char *band) { return QString::fromLatin1(band); };
    const QList<Case> cases = {
        {"no signals, about right and comfortable: one up from a padded prior",
         "B2 self_up +1",
         {.priorBand = prior("b1 "), .feel = aboutRight, .self = comfortable}},
        {"hard at the bottom stays at A1",
         "A1 bypass_down 0",
         {.priorBand = prior("A1"), .feel = hard, .self = comfortable}},
        {"C2 is read as C1 and cannot go higher",
         "C1 clean_easy_up 0",
         {.priorBand = prior("C2"), .gateBypasses = 0, .completionRatio = 1.0, .feel = tooEasy}},
        {"one bare bypass is neither clean nor a struggle",
         "B1 keep 0",
         {.priorBand = prior("B1"), .gateBypasses = 1, .completionRatio = 1.0, .feel = tooEasy}},
        {"two bare bypasses go down whatever the answers",
         "A2 bypass_down -1",
         {.priorBand = prior("B1"),
          .gateBypasses = 2,
          .completionRatio = 1.0,
          .feel = tooEasy,
          .self = comfortable}},
        {"explained skips replace the bypass count",
         "B1 clean_easy_up +1",
         {.priorBand = prior("A2"),
          .gateBypasses = 5,
          .declaredStruggles = 0,
          .hardRatingRatio = 0.2,
          .completionRatio = 0.84,
          .feel = tooEasy}},
        {"one declared struggle goes down",
         "B1 bypass_down -1",
         {.priorBand = prior("B2"), .declaredStruggles = 1, .feel = tooEasy}},
        {"a neutral skip is not clean",
         "B1 keep 0",
         {.priorBand = prior("B1"), .neutralSkips = 1, .completionRatio = 1.0, .feel = tooEasy}},
        {"hard ratio exactly 0.6 is hard-heavy",
         "A2 bypass_down -1",
         {.priorBand = prior("B1"), .hardRatingRatio = 0.6, .feel = tooEasy}},
        {"hard ratio exactly one third blocks the easy step up",
         "B1 keep 0",
         {.priorBand = prior("B1"),
          .gateBypasses = 0,
          .hardRatingRatio = 1.0 / 3.0,
          .completionRatio = 1.0,
          .feel = tooEasy}},
        {"completion exactly 0.83 qualifies",
         "B2 clean_easy_up +1",
         {.priorBand = prior("B1"), .completionRatio = 0.83, .feel = tooEasy}},
        {"completion 0.82 does not",
         "B1 keep 0",
         {.priorBand = prior("B1"), .completionRatio = 0.82, .feel = tooEasy}},
        {"no completion ratio does not", "B1 keep 0", {.priorBand = prior("B1"), .feel = tooEasy}},
        {"an unknown prior is A1",
         "A2 self_up +1",
         {.priorBand = prior("xyz"), .feel = aboutRight, .self = comfortable}},
        {"comfortable at C1 keeps C1",
         "C1 keep 0",
         {.priorBand = prior("C1"), .feel = aboutRight, .self = comfortable}},
        {"just starting goes one down",
         "A2 self_down -1",
         {.priorBand = prior("B1"), .feel = aboutRight, .self = justStarting}},
        {"just starting at A1 keeps A1",
         "A1 keep 0",
         {.priorBand = prior(""), .feel = aboutRight, .self = justStarting}},
        {"getting there keeps the band",
         "B2 keep 0",
         {.priorBand = prior("b2"), .feel = aboutRight, .self = gettingThere}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlacementDecision decision = decidePlacement(c.inputs);
        const QString outcome = decision.band + u' ' + part(decision.rationale, u"rule") + u' ' +
                                part(decision.rationale, u"move");
        EXPECT_EQ(outcome, QString::fromLatin1(c.expected));
    }
}

TEST(PlacementDecision, RationaleListsEverySignalWithNaForAbsentOnes) {
    const PlacementDecision full = decidePlacement({.priorBand = QStringLiteral("B1"),
                                                    .confidence = QStringLiteral("medium"),
                                                    .gateBypasses = 0,
                                                    .hardRatingRatio = 0.25,
                                                    .completionRatio = 1.0,
                                                    .totalDurationSeconds = 412,
                                                    .feel = FeelAnswer::aboutRight,
                                                    .self = SelfAnswer::comfortable});
    EXPECT_EQ(full, (PlacementDecision{
                        QStringLiteral("B2"),
                        QStringLiteral("prior=B1;feel=aboutRight;self=comfortable;bypasses=0;"
                                       "struggles=na;neutralSkips=na;hardRatio=0.25;"
                                       "completion=1.00;confidence=medium;durationS=412;"
                                       "rule=self_up;move=+1")}));

    const PlacementDecision bare = decidePlacement({.priorBand = QStringLiteral("c2"),
                                                    .declaredStruggles = 2,
                                                    .neutralSkips = 1,
                                                    .hardRatingRatio = 0.3333,
                                                    .completionRatio = 0.8333,
                                                    .feel = FeelAnswer::hard,
                                                    .self = SelfAnswer::justStarting});
    EXPECT_EQ(bare.toString(),
              QStringLiteral("PlacementDecision(B2, prior=C1;feel=hard;self=justStarting;"
                             "bypasses=na;struggles=2;neutralSkips=1;hardRatio=0.33;"
                             "completion=0.83;confidence=na;durationS=na;rule=bypass_down;"
                             "move=-1)"));
}

TEST(PlacementDecision, AnswerTextForms) {
    EXPECT_EQ(toString(FeelAnswer::tooEasy), QStringLiteral("FeelAnswer.tooEasy"));
    EXPECT_EQ(toString(SelfAnswer::gettingThere), QStringLiteral("SelfAnswer.gettingThere"));
}

}  // namespace
