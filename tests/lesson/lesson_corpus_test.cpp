/*
 * Checks the built-in lessons as data: enough of them per language and level, well-formed
 * sentences, stored records that read back as the same lesson, and a lookup that also answers
 * requests it has no exact match for. The exercise tests generate the games from a lesson, read
 * them back through fromJson() and compare them with the lesson's own sentences. Most checks walk
 * through entries(), so a lesson added there is covered at once, and SCOPED_TRACE names the one
 * that fails.
 */
#include "localcloud/corpus/lesson_corpus.h"

#include <gtest/gtest.h>

#include <QSet>

#include "data/lesson/amplify_scenario_repository.h"
#include "domain/phrase_card.h"
#include "domain/text/sentence_chunking.h"
#include "localcloud/corpus/lesson_exercises.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject asObject(const OrderedJson &json) { return json.toQJson().toObject(); }

}  // namespace

TEST(LessonCorpus, CoversTheGradedLanguagesAndLevels) {
    QHash<QString, int> perLanguageLevel;
    QSet<QString> languages;
    for (const auto &entry : LessonCorpus::entries()) {
        // The key reads like "es A1". The loop below builds the same form, and value() gives 0 for
        // a missing pair, which fails the check.
        perLanguageLevel[entry.scenario.targetLanguage + u' ' + entry.scenario.cefrLevel]++;
        languages.insert(entry.scenario.targetLanguage);
    }
    // Three languages at four levels with three lessons each make at least 36 lessons.
    for (const char16_t *language : {u"es", u"fr", u"de"}) {
        for (const char16_t *level : {u"A1", u"A2", u"B1", u"B2"}) {
            const QString key = QString::fromUtf16(language) + u' ' + QString::fromUtf16(level);
            SCOPED_TRACE(key.toStdString());
            EXPECT_GE(perLanguageLevel.value(key), 3);
        }
    }
    for (const char16_t *language : {u"en", u"it", u"ja", u"zh", u"pt", u"ar", u"sq", u"ru", u"el"})
        EXPECT_TRUE(languages.contains(QString::fromUtf16(language)))
            << QString::fromUtf16(language).toStdString();
}

TEST(LessonCorpus, EveryLessonIsWellFormed) {
    QSet<QString> ids;
    for (const auto &entry : LessonCorpus::entries()) {
        const Scenario &scenario = entry.scenario;
        SCOPED_TRACE(scenario.id.toStdString());
        EXPECT_FALSE(ids.contains(scenario.id));
        ids.insert(scenario.id);
        EXPECT_GE(scenario.sentences.size(), 5);
        for (const Sentence &sentence : scenario.sentences) {
            SCOPED_TRACE(sentence.target.text.toStdString());
            EXPECT_TRUE(sentence.gender == u"male"_s || sentence.gender == u"female"_s);
            EXPECT_FALSE(sentence.source.text.isEmpty());
            EXPECT_FALSE(sentence.target.highlightedWords.isEmpty());
            EXPECT_FALSE(sentence.target.text.contains(u'|'));
            EXPECT_FALSE(sentence.target.text.contains(u"  "_s));
            for (const HighlightedWord &word : sentence.target.highlightedWords) {
                // The word has to stand in the text exactly as written, upper and lower case
                // included.
                EXPECT_TRUE(sentence.target.text.contains(word.word)) << word.word.toStdString();
                EXPECT_FALSE(word.translation.isEmpty());
            }
            if (!sentence.target.chunks.isEmpty()) {
                // A text without spaces, as is usual in Chinese or Japanese, is joined without a
                // separator. Either way the chunks have to give back the text character by
                // character, punctuation included.
                const QString separator = sentence.target.text.contains(u' ') ? u" "_s : u""_s;
                EXPECT_EQ(sentence.target.chunks.join(separator), sentence.target.text);
            }
        }
        // The record reads back, in either stored shape, as the lesson itself.
        EXPECT_EQ(
            AmplifyScenarioRepository::mapScenarioData(asObject(LessonCorpus::storedRecord(entry))),
            scenario);
    }
}

TEST(LessonCorpus, StepsPickLessonsOfTheirLanguageAndLevel) {
    // The lesson need not match the request exactly. French C1 is answered with a B2 lesson,
    // Italian B2 with an A1 lesson, and the unknown language xx with English A1. The level may be
    // in lower case, as b1 shows.
    const struct {
        QString language;
        QString level;
        qint64 step;
        QString prefix;
    } cases[] = {
        {u"es"_s, u"A1"_s, 0, u"es-a1-"_s}, {u"es"_s, u"B2"_s, 7, u"es-b2-"_s},
        {u"fr"_s, u"C1"_s, 2, u"fr-b2-"_s}, {u"de"_s, u"b1"_s, 1, u"de-b1-"_s},
        {u"it"_s, u"B2"_s, 3, u"it-a1-"_s}, {u"xx"_s, u"A1"_s, 0, u"en-a1-"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.language + u' ' + c.level).toStdString());
        const QString id = LessonCorpus::scenarioIdFor(c.language, c.level, c.step);
        EXPECT_TRUE(id.startsWith(c.prefix)) << id.toStdString();
        EXPECT_NE(LessonCorpus::find(id), nullptr);
    }
    // Neighbouring steps have to get different lessons, or a learner would meet the same one twice
    // in a row.
    EXPECT_NE(LessonCorpus::scenarioIdFor(u"de"_s, u"A2"_s, 0),
              LessonCorpus::scenarioIdFor(u"de"_s, u"A2"_s, 1));
}

TEST(LessonExercises, ContentReadsBackAndFitsTheLesson) {
    for (const auto &entry : LessonCorpus::entries()) {
        const Scenario &scenario = entry.scenario;
        SCOPED_TRACE(scenario.id.toStdString());

        const auto scramble = SentenceScrambleExercises::fromJson(
            asObject(*LessonExercises::content(entry, u"sentenceScramble"_s)));
        for (const auto &exercise : scramble.exercises) {
            QStringList rebuilt;
            // correctOrder holds places in scrambledWords: with the words "cat", "the" and the
            // order 1, 0 the result is "the", "cat".
            for (qint64 index : exercise.correctOrder)
                rebuilt.append(exercise.scrambledWords[index]);
            const auto sentence =
                std::find_if(scenario.sentences.cbegin(), scenario.sentences.cend(),
                             [&](const Sentence &s) { return s.id == exercise.sentenceId; });
            // An ASSERT, since the iterator is dereferenced right after it.
            ASSERT_NE(sentence, scenario.sentences.cend());
            const QStringList words = splitIntoWords(sentence->target.text);
            // A text that splitIntoWords() leaves as a single word is scrambled by its chunks
            // instead, so such a sentence needs chunks to be used here.
            EXPECT_EQ(rebuilt, words.size() > 1 ? words : sentence->target.chunks);
        }
        EXPECT_GE(scramble.exercises.size(), 4);

        const auto fill = FillInBlankExercises::fromJson(
            asObject(*LessonExercises::content(entry, u"fillInBlank"_s)));
        EXPECT_FALSE(fill.exercises.isEmpty());
        for (const auto &exercise : fill.exercises) {
            // The answer has to be among the options, with at least one other to choose from, or
            // the blank could not be solved or would solve itself.
            EXPECT_TRUE(exercise.options.contains(exercise.correctAnswer));
            EXPECT_GE(exercise.options.size(), 2);
            EXPECT_TRUE(exercise.sentenceWithBlank.contains(u"___"_s));
        }

        const auto matching = MatchingPairsExercise::fromJson(
            asObject(*LessonExercises::content(entry, u"matchingPairs"_s)));
        EXPECT_GE(matching.correctPairs.size(), 4);
        EXPECT_EQ(matching.sourceWords.size(), matching.correctPairs.size());

        const auto swipe =
            SwipeExercise::fromJson(asObject(*LessonExercises::content(entry, u"swipe"_s)));
        EXPECT_GE(swipe.cards.size(), 4);

        const auto drill =
            PhraseDrill::fromJson(asObject(*LessonExercises::content(entry, u"phraseDrill"_s)));
        EXPECT_GE(drill.phrases.size(), 3);
        for (const PhraseCard &card : drill.phrases) {
            EXPECT_TRUE(card.meaningChoice.isUsable());
            // The index has to point at the card's own meaning, wherever that stands among the
            // options.
            EXPECT_EQ(card.meaningChoice.options[card.meaningChoice.correctIndex],
                      card.naturalMeaning);
        }
        // An unknown game name gives an empty result, so a caller with a name it is not sure of
        // has to test before dereferencing.
        EXPECT_FALSE(LessonExercises::content(entry, u"crossword"_s));
    }
}

TEST(LessonExercises, SameLessonSameContent) {
    const auto &entry = LessonCorpus::entries().first();
    for (const QString &name : {u"sentenceScramble"_s, u"fillInBlank"_s, u"matchingPairs"_s,
                                u"swipe"_s, u"phraseDrill"_s}) {
        SCOPED_TRACE(name.toStdString());
        // The content is generated twice and compared as text, so a shuffle that came out
        // differently for the same lesson would fail here.
        EXPECT_EQ(LessonExercises::content(entry, name)->toJsonText(),
                  LessonExercises::content(entry, name)->toJsonText());
    }
}
