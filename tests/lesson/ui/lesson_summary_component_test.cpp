/*
 * Checks the closing summary of a lesson: how assessments become two average scores and a colour
 * band, and how they shape the texts, the buttons and the one delayed sound. The fixture opens the
 * component on hand-made values, counts its back and review callbacks, and records the names of
 * requested sounds instead of playing them. The delay runs on a manual motion clock, so a test
 * advances that clock and then lets the event loop run before it reads the names. Translations and
 * clock are process-wide state, set before a component exists and cleared after it is gone.
 */
#include "lesson/ui/lesson_summary_component.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include "frame/i18n/app_localizations.h"
#include "frame/i18n/transloco.h"
#include "lesson/lesson_summary_scores.h"
#include "speech/sound_player.h"
#include "speech/sound_service.h"
#include "ui/motion.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Holds a reference to the caller's list, so that list has to outlive the player.
class RecordingSounds final : public ISoundPlayer {
public:
    explicit RecordingSounds(QStringList &played) : _played(played) {}
    QCoro::Task<> play(QString assetName) override {
        _played.append(assetName);
        co_return;
    }
    QCoro::Task<> dispose() override { co_return; }

private:
    QStringList &_played;
};

// The id ties a sentence to its entry in the assessment map, so it has to equal the map's key.
Sentence sentenceLessonSummaryComponent(const QString &id, const QString &text) {
    Sentence made;
    made.id = id;
    made.target.text = text;
    return made;
}

class LessonSummaryTest : public ::testing::Test {
protected:
    LessonSummaryTest() {
        Transloco::setCurrent(AppLocalizations::forLocale(QLocale(u"en"_s)));
        Motion::setClockForTesting(&clock);
        Motion::setReduced(false);
    }
    // The clock is detached here, before the members are destroyed, so Motion is not left pointing
    // at a dead one.
    ~LessonSummaryTest() override {
        Motion::setReduced(true);
        Motion::setClockForTesting(nullptr);
        Transloco::setCurrent(nullptr);
    }

    // Both callbacks capture the fixture, so the returned summary must not outlive it.
    std::unique_ptr<LessonSummaryComponent> open(LessonSummaryComponent::Values values) {
        auto summary = std::make_unique<LessonSummaryComponent>(
            std::move(values), false, sounds, [this] { ++backs; }, [this] { ++reviews; });
        summary->resize(900, 1400);
        summary->show();
        QCoreApplication::processEvents();
        return summary;
    }

    // Flattens the labels under all widgets of that name into one list, so a single comparison
    // checks wording and order together.
    static QStringList texts(const QWidget &within, const QString &name) {
        QStringList found;
        for (const QWidget *item : within.findChildren<QWidget *>(name))
            for (const QLabel *label : item->findChildren<QLabel *>()) found.append(label->text());
        return found;
    }

    Motion::ManualClock clock;
    // Declared before the sound service, whose player writes into it: members go in reverse order,
    // so the list outlives the player.
    QStringList played;
    SoundService sounds{std::make_unique<RecordingSounds>(played)};
    int backs = 0;
    int reviews = 0;
};

TEST(LessonSummaryScores, AverageTheLessonsOwnAssessmentsAndColourThem) {
    const QList<Sentence> sentences = {sentenceLessonSummaryComponent(u"s1"_s, u"Hallo"_s),
                                       sentenceLessonSummaryComponent(u"s2"_s, u"Tschüss"_s),
                                       sentenceLessonSummaryComponent(u"s3"_s, u"Danke"_s)};
    QMap<QString, SpeechAssessment> assessed{{u"s1"_s, {u"ok"_s, 70, 80, {}}},
                                             {u"s2"_s, {u"ok"_s, 69, 81, {}}},
                                             {u"elsewhere"_s, {u"ok"_s, 0, 0, {}}}};
    // Two sentences count: (70 + 69) / 2 = 69.5 gives 70 and (80 + 81) / 2 = 80.5 gives 81. s3 has
    // no assessment and does not pull the average down, and the zeros of an id outside the lesson
    // are ignored.
    EXPECT_EQ(lessonSummaryScores(sentences, assessed), (LessonSummaryScores{70, 81}));
    EXPECT_TRUE(lessonSummaryScores(sentences, assessed).isSuccess()) << "69.5 rounds up";
    // With nothing to average the result is zero, whichever side is empty.
    EXPECT_EQ(lessonSummaryScores(sentences, {}), (LessonSummaryScores{0, 0}));
    EXPECT_EQ(lessonSummaryScores({}, assessed), (LessonSummaryScores{0, 0}));

    // Pairs on both sides of each border: 85 is the lowest green and 60 the lowest amber.
    const std::pair<int, ScoreBand> bands[] = {{100, ScoreBand::green}, {85, ScoreBand::green},
                                               {84, ScoreBand::amber},  {60, ScoreBand::amber},
                                               {59, ScoreBand::red},    {0, ScoreBand::red}};
    for (const auto &[score, band] : bands) EXPECT_EQ(scoreBandOf(score), band) << score;
}

TEST_F(LessonSummaryTest, ShowsTheFeedbackAndPlaysItsSoundAfter300Ms) {
    SpeechAssessment good{u"Clear and natural."_s, 90, 84, {u"Stress the first syllable."_s}};
    SpeechAssessment plain{u"Fine."_s, 80, 70, {}};
    VocabularyWord word;
    word.id = u"w1"_s;
    word.word = u"Hallo"_s;
    auto summary = open({{sentenceLessonSummaryComponent(u"s1"_s, u"Hallo"_s),
                          sentenceLessonSummaryComponent(u"s2"_s, u"Danke"_s),
                          sentenceLessonSummaryComponent(u"s3"_s, u"Bitte"_s)},
                         {{u"s1"_s, good}, {u"s2"_s, plain}},
                         {word}});
    // (90 + 80) / 2 = 85 and (84 + 70) / 2 = 77; the unassessed third sentence is left out here
    // but still gets its own feedback item below.
    EXPECT_EQ(summary->scores(), (LessonSummaryScores{85, 77}));
    const QStringList items = texts(*summary, u"feedbackItem"_s);
    EXPECT_EQ(items, (QStringList{u"\"Hallo\""_s, u"Clear and natural."_s,
                                  u"• Stress the first syllable."_s, u"\"Danke\""_s, u"Fine."_s,
                                  u"\"Bitte\""_s, Transloco::tr("summary.no_feedback")}));

    clock.advance(299ms);
    EXPECT_TRUE(played.isEmpty());
    clock.advance(1ms);
    // This waits in real time for the event loop to deliver the sound; the manual clock stays at
    // 300 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !played.isEmpty(); }, 1000));
    EXPECT_EQ(played, QStringList{SoundService::kSuccess.toString()});
    // Nothing is assessed any more, which would earn a new summary the failure sound. The word
    // stays in the values so that the review button can still be clicked below.
    summary->setValues({{sentenceLessonSummaryComponent(u"s1"_s, u"Hallo"_s)}, {}, {word}});
    clock.advance(1s);
    EXPECT_EQ(played.size(), 1) << "once per summary";

    QTest::mouseClick(summary->reviewButton(), Qt::LeftButton);
    QTest::mouseClick(summary->backButton(), Qt::LeftButton);
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(backs, 1);
}

TEST_F(LessonSummaryTest, NothingAssessedFailsAndNoWordsHideTheReview) {
    auto summary = open({{}, {}, {}});
    EXPECT_EQ(summary->scores(), (LessonSummaryScores{0, 0}));
    auto *none = summary->findChild<QLabel *>(u"noAttempts"_s);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), Transloco::tr("summary.no_attempts"));
    // Either form is accepted: no button at all, or one that is not shown.
    EXPECT_TRUE(summary->reviewButton() == nullptr || !summary->reviewButton()->isVisible());
    clock.advance(300ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !played.isEmpty(); }, 1000));
    EXPECT_EQ(played, QStringList{SoundService::kFailure.toString()});

    // Gone before its time: no sound.
    played.clear();
    // The assignment destroys the first summary, which has already played, so a sound recorded
    // from here on could come only from the new one.
    summary = open({{}, {}, {}});
    summary.reset();
    clock.advance(1s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(played.isEmpty());
}

}  // namespace
