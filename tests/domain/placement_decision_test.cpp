#include "domain/placement_decision.h"

#include <gtest/gtest.h>

static void PrintTo(const PlacementDecision &decision, std::ostream *out) {
    *out << decision.toString().toStdString();
}

namespace {

struct Case {
    const char *name;
    PlacementInputs inputs;
    const char *band;
    const char *rule;
    const char *move;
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
         {.priorBand = prior("b1 "), .feel = aboutRight, .self = comfortable}, "B2", "self_up",
         "+1"},
        {"hard at the bottom stays at A1",
         {.priorBand = prior("A1"), .feel = hard, .self = comfortable}, "A1", "bypass_down", "0"},
        {"C2 is read as C1 and cannot go higher",
         {.priorBand = prior("C2"), .gateBypasses = 0, .completionRatio = 1.0, .feel = tooEasy},
         "C1", "clean_easy_up", "0"},
        {"one bare bypass is neither clean nor a struggle",
         {.priorBand = prior("B1"), .gateBypasses = 1, .completionRatio = 1.0, .feel = tooEasy},
         "B1", "keep", "0"},
        {"two bare bypasses go down whatever the answers",
         {.priorBand = prior("B1"), .gateBypasses = 2, .completionRatio = 1.0, .feel = tooEasy,
          .self = comfortable},
         "A2", "bypass_down", "-1"},
        {"explained skips replace the bypass count",
         {.priorBand = prior("A2"), .gateBypasses = 5, .declaredStruggles = 0,
          .hardRatingRatio = 0.2, .completionRatio = 0.84, .feel = tooEasy},
         "B1", "clean_easy_up", "+1"},
        {"one declared struggle goes down",
         {.priorBand = prior("B2"), .declaredStruggles = 1, .feel = tooEasy}, "B1",
         "bypass_down", "-1"},
        {"a neutral skip is not clean",
         {.priorBand = prior("B1"), .neutralSkips = 1, .completionRatio = 1.0, .feel = tooEasy},
         "B1", "keep", "0"},
        {"hard ratio exactly 0.6 is hard-heavy",
         {.priorBand = prior("B1"), .hardRatingRatio = 0.6, .feel = tooEasy}, "A2",
         "bypass_down", "-1"},
        {"hard ratio exactly one third blocks the easy step up",
         {.priorBand = prior("B1"), .gateBypasses = 0, .hardRatingRatio = 1.0 / 3.0,
          .completionRatio = 1.0, .feel = tooEasy},
         "B1", "keep", "0"},
        {"completion exactly 0.83 qualifies",
         {.priorBand = prior("B1"), .completionRatio = 0.83, .feel = tooEasy}, "B2",
         "clean_easy_up", "+1"},
        {"completion 0.82 does not",
         {.priorBand = prior("B1"), .completionRatio = 0.82, .feel = tooEasy}, "B1", "keep",
         "0"},
        {"no completion ratio does not",
         {.priorBand = prior("B1"), .feel = tooEasy}, "B1", "keep", "0"},
        {"an unknown prior is A1",
         {.priorBand = prior("xyz"), .feel = aboutRight, .self = comfortable}, "A2", "self_up",
         "+1"},
        {"comfortable at C1 keeps C1",
         {.priorBand = prior("C1"), .feel = aboutRight, .self = comfortable}, "C1", "keep", "0"},
        {"just starting goes one down",
         {.priorBand = prior("B1"), .feel = aboutRight, .self = justStarting}, "A2", "self_down",
         "-1"},
        {"just starting at A1 keeps A1",
         {.priorBand = prior(""), .feel = aboutRight, .self = justStarting}, "A1", "keep", "0"},
        {"getting there keeps the band",
         {.priorBand = prior("b2"), .feel = aboutRight, .self = gettingThere}, "B2", "keep", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlacementDecision decision = decidePlacement(c.inputs);
        EXPECT_EQ(decision.band, QString::fromLatin1(c.band));
        EXPECT_EQ(part(decision.rationale, u"rule"), QString::fromLatin1(c.rule));
        EXPECT_EQ(part(decision.rationale, u"move"), QString::fromLatin1(c.move));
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
