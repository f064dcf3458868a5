/*
 * Follows three words from a generated lesson through dictionary lookup, enrolment, one review,
 * paged reading and the local store. Each stage feeds the next: the looked-up entries are enrolled
 * and the first of them is reviewed, then the paged cloud copies, which carry that review, are
 * saved locally and compared field by field. The first word in lesson order is the reviewed one
 * throughout, so the list must not be reordered between helpers.
 */
#include "data/lesson/scenario_repository.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "journey/journey_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// The words' texts in alphabetical order: the queue orders words of equal standing freely.
QStringList textsOf(const QList<VocabularyWord> &words) {
    QStringList texts;
    for (const VocabularyWord &word : words) texts.append(word.word);
    texts.sort();
    return texts;
}

class VocabularyJourneyTest : public JourneyTest {
protected:
    // The dictionary entries of the first three words the lesson marks.
    static QList<VocabularyWord> lessonWords(JourneyApp &app, const QString &scenarioId) {
        // The result is an optional inside an optional, so both layers are tested before the
        // scenario is used.
        const auto scenario = runTask(app.get<IScenarioRepository>().getScenario(scenarioId)).value;
        EXPECT_TRUE(scenario && *scenario);
        QList<VocabularyWord> words;
        if (!scenario || !*scenario) return words;
        for (const Sentence &sentence : (*scenario)->sentences) {
            for (const HighlightedWord &marked : sentence.target.highlightedWords) {
                // Tested before the lookup, so no fourth word is defined once three are held.
                if (words.size() == 3) return words;
                // The arguments run source language then target language, as in the other cloud
                // calls here. The local repository's calls take the target first; both are plain
                // strings, so the compiler will not catch a swap.
                const auto entry = runTask(app.get<IVocabularyRepository>().defineWord(
                                               (*scenario)->cefrLevel, marked.word, u"en"_s,
                                               (*scenario)->targetLanguage))
                                       .value.value_or(std::nullopt);
                EXPECT_TRUE(entry) << marked.word.toStdString();
                // A word marked in several sentences is kept once, compared by the dictionary's
                // spelling and not by the marked form.
                if (entry && !textsOf(words).contains(entry->word)) words.append(*entry);
            }
        }
        return words;
    }

    // Needs a non-empty list, since the first word is the one reviewed.
    static void enrolAndReview(JourneyApp &app, const QString &scenarioId,
                               const QList<VocabularyWord> &words) {
        ASSERT_TRUE(runTask(app.get<IVocabularyRepository>().enrollLessonVocabulary(
                                scenarioId, u"en"_s, u"de"_s, words))
                        .ok());
        // The limit of 20 is well above the three enrolled words, so the queue cannot be cut
        // short.
        const auto queue =
            runTask(app.get<IVocabularyRepository>().getReviewQueue(std::nullopt, 20, u"de"_s))
                .value;
        ASSERT_TRUE(queue);
        EXPECT_EQ(textsOf(*queue), textsOf(words));
        const auto reviewed = runTask(app.get<IVocabularyRepository>().recordVocabularyReview(
                                          u"flashcard"_s, 5, u"en"_s, u"de"_s, words.front()))
                                  .value.value_or(std::nullopt);
        ASSERT_TRUE(reviewed);
        // The id from the dictionary entry must survive enrolment and review, because the later
        // stages match words by it.
        EXPECT_EQ(reviewed->id, words.front().id);
        EXPECT_EQ(reviewed->repetitions, 1);
        const auto due =
            runTask(app.get<IVocabularyRepository>().getReviewQueue(std::nullopt, 20, u"de"_s))
                .value;
        ASSERT_TRUE(due);
        // The reviewed word has left the queue: of three words, mid(1) leaves the second and
        // third.
        EXPECT_EQ(textsOf(*due), textsOf(words.mid(1)));
    }

    // Every page of the learner's words, as the word list reads them.
    static QList<VocabularyWord> allPages(JourneyApp &app) {
        QList<VocabularyWord> words;
        std::optional<QString> token;
        // The cap ends the loop even if the cloud kept returning a token; at two words a page it
        // allows 20 words.
        for (int page = 0; page < 10; ++page) {
            // A page size of 2 forces three words over more than one page, so the token is really
            // used.
            const auto result = runTask(app.get<IVocabularyRepository>().getUserWords(
                                            token, 2, std::nullopt, std::nullopt, u"en"_s, u"de"_s))
                                    .value;
            EXPECT_TRUE(result);
            if (!result) break;
            words += result->items;
            token = result->nextToken;
            if (!token) break;
        }
        return words;
    }

    // Expects the cloud's copies after the review. The entries from lessonWords predate it and
    // would give other counts.
    static void storeLocallyAndCount(JourneyApp &app, const QList<VocabularyWord> &words) {
        ASSERT_TRUE(
            runTask(app.get<LocalVocabularyRepository>().saveAll(words, u"de"_s, u"en"_s)).ok());
        const auto stats =
            runTask(app.get<LocalVocabularyRepository>().computeStatistics(u"de"_s)).value;
        ASSERT_TRUE(stats);
        EXPECT_EQ(stats->learningCount, 1) << "only the reviewed word is being learnt";
        EXPECT_EQ(stats->masteredCount, 0);
        EXPECT_EQ(stats->retentionPercent, 100) << "its ease rose above the start";
        EXPECT_EQ(stats->dueForecast[0], 1) << "and it is due tomorrow";
        const auto stored =
            runTask(app.get<LocalVocabularyRepository>().getAllWords(u"de"_s, u"en"_s)).value;
        ASSERT_TRUE(stored);
        EXPECT_EQ(textsOf(*stored), textsOf(words));
        for (const VocabularyWord &word : *stored) {
            SCOPED_TRACE(word.word.toStdString());
            // Matched by id because the local store may return the words in another order.
            const auto cloudCopy = std::find_if(words.begin(), words.end(),
                                                [&](const auto &w) { return w.id == word.id; });
            ASSERT_NE(cloudCopy, words.end()) << "the local row keeps the cloud's id";
            EXPECT_EQ(word.interval, cloudCopy->interval);
            // The local store keeps whole seconds.
            EXPECT_EQ(word.nextReview.has_value(), cloudCopy->nextReview.has_value());
            // Both times are compared as text cut to seconds, since a direct comparison would fail
            // on the fraction that the local store drops.
            if (word.nextReview && cloudCopy->nextReview) {
                EXPECT_EQ(word.nextReview->toUtcSecondsText(),
                          cloudCopy->nextReview->toUtcSecondsText());
            }
            EXPECT_EQ(word.examples, cloudCopy->examples);
        }
        const auto due =
            runTask(app.get<LocalVocabularyRepository>().getDueWords(u"de"_s, u"en"_s)).value;
        ASSERT_TRUE(due);
        // With three words stored and one reviewed, two remain due.
        EXPECT_EQ(due->size(), words.size() - 1);
    }
};

}  // namespace

TEST_F(VocabularyJourneyTest, ALessonsWordsAreEnrolledReviewedAndCounted) {
    const QString userId = u"learner-3"_s;
    JourneyApp app(cloud, userId);
    const Roadmap roadmap = saveRoadmap(app.get<IRoadmapRepository>(), userId);
    ASSERT_TRUE(roadmap.id);
    const ContentGenerationJob job = readyContent(app.get<IRoadmapRepository>(), *roadmap.id, 0);
    ASSERT_TRUE(job.scenarioContentId);

    const QList<VocabularyWord> words = lessonWords(app, *job.scenarioContentId);
    ASSERT_EQ(words.size(), 3);
    enrolAndReview(app, *job.scenarioContentId, words);
    const QList<VocabularyWord> mine = allPages(app);
    EXPECT_EQ(textsOf(mine), textsOf(words)) << "every page once";
    for (const VocabularyWord &word : mine) {
        SCOPED_TRACE(word.word.toStdString());
        EXPECT_EQ(word.scenarioId, job.scenarioContentId);
        // Found by its text, not its position, as the pages may come in any order.
        EXPECT_EQ(word.repetitions, word.word == words.front().word ? 1 : 0);
    }
    storeLocallyAndCount(app, mine);
}
