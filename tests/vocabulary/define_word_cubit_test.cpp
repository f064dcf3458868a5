#include "vocabulary/define_word_cubit.h"

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "core/exceptions.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/state_recorder.h"
#include "support/test_database.h"
#include "support/vocabulary_printers.h"
#include "vocabulary_fakes.h"

using namespace Qt::StringLiterals;
using Phase = DefineWordState::Phase;

inline void PrintTo(const DefineWordState &state, std::ostream *os) {
    *os << state.toString().toStdString();
}

namespace {

VocabularyWord entry(const QString &word, const QString &translation,
                     std::optional<QString> scenarioId = std::nullopt) {
    VocabularyWord w;
    w.id = u"dict-es-en-"_s + word.toLower();
    w.word = word;
    w.translation = translation;
    w.scenarioId = std::move(scenarioId);
    return w;
}

class DefineWordTest : public ::testing::Test {
protected:
    DefineWordRequest request(const QString &word, std::optional<QString> scenario = u"sc-1"_s,
                              const QString &source = u"English"_s) {
        return {word, u"es"_s, source, u"A2"_s, std::move(scenario)};
    }
    QList<VocabularyWord> stored() {
        return runTask(local.getAllWords(u"es"_s, std::nullopt)).value.value();
    }

    FakeDictionary dictionary;
    ScriptedTts tts;
    TestDatabase db{u"learner"_s};
    FixedClock clock{DateTime::utc(2025, 3, 4, 5, 6, 7)};
    LocalVocabularyRepository local{db.database, clock};
    std::unique_ptr<DefineWordCubit> cubit =
        std::make_unique<DefineWordCubit>(dictionary, local, tts, clock);
};

TEST_F(DefineWordTest, StateSequencesOfALookup) {
    struct Case {
        const char *name;
        QString tapped;
        std::exception_ptr failure;
        QList<DefineWordState> expected;
    };
    const VocabularyWord casa = entry(u"casa"_s, u"house"_s);
    const QList<Case> cases = {
        {"found",
         u"  Casa "_s,
         nullptr,
         {DefineWordState::loading(u"Casa"_s), DefineWordState::loaded(casa)}},
        {"not found",
         u" Perro"_s,
         nullptr,
         {DefineWordState::loading(u"Perro"_s), DefineWordState::notFound(u"Perro"_s)}},
        {"error",
         u"Casa"_s,
         std::make_exception_ptr(Exception(u"offline"_s)),
         {DefineWordState::loading(u"Casa"_s),
          DefineWordState::error(u"Casa"_s, u"Exception: offline"_s)}},
        {"only spaces", u"   "_s, nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDictionary fresh;
        fresh.entries = {casa};
        fresh.lookupFailure = c.failure;
        DefineWordCubit holder(fresh, local, tts, clock);
        StateRecorder<DefineWordState> states(holder, &DefineWordCubit::stateChanged);
        runTask(holder.define(request(c.tapped)));
        EXPECT_EQ(states.states(), c.expected);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(fresh.lookups.isEmpty());
        } else {
            ASSERT_EQ(fresh.lookups.size(), 1);
            EXPECT_EQ(
                fresh.lookups[0],
                (FakeDictionary::Lookup{u"A2"_s, c.tapped.trimmed().toLower(), u"en"_s, u"es"_s}));
        }
        EXPECT_FALSE(holder.isBusy());
    }
}

TEST_F(DefineWordTest, EnrolsAndSavesTheWordDueAtOnce) {
    struct Case {
        const char *name;
        std::optional<QString> scenario;
        QString source;
        std::optional<QString> entryScenario;
        std::optional<QString> expectedScenario;
        std::optional<QString> expectedSource;
    };
    const QList<Case> cases = {
        {"scenario given", u"sc-9"_s, u"en"_s, u"sc-old"_s, u"sc-9"_s, u"en"_s},
        {"no scenario keeps the entry's", std::nullopt, u"en"_s, u"sc-old"_s, u"sc-old"_s, u"en"_s},
        {"no source language", u"sc-9"_s, QString(), std::nullopt, u"sc-9"_s, std::nullopt},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString word = u"palabra"_s + QString::number(++round);
        FakeDictionary fresh;
        fresh.entries = {entry(word, u"word"_s, c.entryScenario)};
        DefineWordCubit holder(fresh, local, tts, clock);
        runTask(holder.define(request(word, c.scenario, c.source)));
        ASSERT_EQ(fresh.enrolments.size(), 1);
        const FakeDictionary::Enrolment &enrolled = fresh.enrolments[0];
        EXPECT_EQ(enrolled.scenarioId, c.scenario);
        EXPECT_EQ(enrolled.source, c.expectedSource);
        ASSERT_EQ(enrolled.words.size(), 1);
        EXPECT_EQ(enrolled.words[0].scenarioId, c.expectedScenario);
        ASSERT_TRUE(enrolled.words[0].nextReview);
        EXPECT_EQ(enrolled.words[0].nextReview->microsecondsSinceEpoch(),
                  clock.now().microsecondsSinceEpoch());
        bool saved = false;
        for (const VocabularyWord &row : stored()) {
            if (row.word != word) continue;
            saved = true;
            EXPECT_EQ(row.scenarioId, c.expectedScenario);
            ASSERT_TRUE(row.nextReview);
            EXPECT_EQ(row.nextReview->microsecondsSinceEpoch(),
                      clock.now().microsecondsSinceEpoch());
        }
        EXPECT_TRUE(saved);
        EXPECT_EQ(holder.state(), DefineWordState::loaded(fresh.entries[0]));
    }
}

TEST_F(DefineWordTest, AFailedEnrolmentStillSavesLocallyAndStaysLoaded) {
    dictionary.entries = {entry(u"casa"_s, u"house"_s)};
    dictionary.enrolFailure = std::make_exception_ptr(Exception(u"down"_s));
    runTask(cubit->define(request(u"casa"_s)));
    EXPECT_EQ(cubit->state().phase, Phase::loaded);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].word, u"casa"_s);
}

// Closing during each wait: nothing more is published, the word is still enrolled and saved.
TEST_F(DefineWordTest, ClosedDuringEachWait) {
    struct Case {
        const char *name;
        bool gateLookup;
        bool deleteHolder;
    };
    const QList<Case> cases = {
        {"closed while looking up", true, false},
        {"closed while enrolling", false, false},
        {"gone while looking up", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDictionary fresh;
        fresh.entries = {entry(u"casa"_s, u"house"_s)};
        TestGate gate;
        (c.gateLookup ? fresh.lookupGate : fresh.enrolGate) = &gate;
        auto holder = std::make_unique<DefineWordCubit>(fresh, local, tts, clock);
        StateRecorder<DefineWordState> states(*holder, &DefineWordCubit::stateChanged);
        auto running = startTask(holder->define(request(u"casa"_s)));
        const int stopsBefore = tts.stops;
        holder->close();
        EXPECT_EQ(tts.stops, stopsBefore + 1);
        const qsizetype published = states.size();
        if (c.deleteHolder) holder.reset();
        gate.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return running.finished(); }, 5000));
        EXPECT_EQ(states.size(), published);
        EXPECT_EQ(fresh.enrolments.size(), 1);
        EXPECT_FALSE(stored().isEmpty());
        runTask(local.saveAll({}, u"es"_s, u"en"_s));
    }
}

TEST_F(DefineWordTest, ShowPublishesTheEntryWithoutALookup) {
    const VocabularyWord casa = entry(u"casa"_s, u"house"_s);
    StateRecorder<DefineWordState> states(*cubit, &DefineWordCubit::stateChanged);
    cubit->show(casa);
    cubit->show(casa);
    EXPECT_EQ(states.states(), QList<DefineWordState>{DefineWordState::loaded(casa)});
    EXPECT_TRUE(dictionary.lookups.isEmpty());
}

TEST_F(DefineWordTest, SpeaksAWordInVocabularyModeAndSwallowsFailures) {
    runTask(cubit->speak(u"casa"_s, u"Spanish"_s));
    ASSERT_EQ(tts.spoken.size(), 1);
    EXPECT_EQ(tts.spoken[0].language, u"es"_s);
    EXPECT_EQ(tts.spoken[0].voice, std::nullopt);
    EXPECT_EQ(tts.spoken[0].mode, TtsMode::vocab);
    tts.speakFailure = std::make_exception_ptr(Exception(u"Quota exceeded"_s));
    const auto outcome = runTask(cubit->speak(u"casa"_s, u"es"_s));
    EXPECT_FALSE(outcome.error);
}

}  // namespace
