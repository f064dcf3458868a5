// The flashcards and drill pages over the in-process stand-in: a deck whose every cloud source
// fails falls back to the empty card, a session that cannot start shows the error view in
// words, and a drill picks the learner's words from the cloud, is played through to its
// summary and reports every grade back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "app/frame_fixture.h"
#include "data/graphql/http_graphql_client.h"
#include "data/vocabulary/amplify_vocabulary_repository.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "frame/i18n/app_localizations.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "roadmap/learning/flashcard_adapter_service.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"
#include "support/test_database.h"
#include "support/wait_until.h"
#include "ui/snack_bar.h"
#include "ui/state_views.h"
#include "ui/vamu_button.h"
#include "vocabulary/flashcard_session_cubit.h"
#include "vocabulary/pronunciation_drill_cubit.h"
#include "vocabulary/ui/flashcards_page.h"
#include "vocabulary/ui/flashcards_widget.h"
#include "vocabulary/ui/vocabulary_practice_page.h"
#include "vocabulary/word_study_fakes.h"

using namespace Qt::StringLiterals;

namespace {

// The id comes from the meaning, so Hund gets "w-dog", and words with different meanings keep
// different ids. The example packs the German sentence and its translation around " | "; the drill
// hands over the part before the bar, "Hund ist hier.", which the summary test compares.
VocabularyWord enrolled(const QString &text, const QString &meaning) {
    return {.id = u"w-"_s + meaning,
            .word = text,
            .translation = meaning,
            .cefrLevel = u"A1"_s,
            .examples = {text + u" ist hier. | The "_s + meaning + u" is here."_s}};
}

// Fails the next call of each operation with a GraphQL error.
void failNext(LocalCloudFixture &cloud, const QStringList &operations) {
    // Each entry arms one failing call, so naming an operation twice makes two of its calls fail.
    for (const QString &operation : operations)
        cloud.inject({.operation = operation,
                      .count = 1,
                      .kind = localcloud::FaultKind::Errors,
                      .errors = {{.message = u"Service unavailable"_s}}});
}

// Signs in a learner of German whose cloud account already holds three enrolled words. Nothing is
// written to a device store here, so what a page shows must have come through the cloud repository
// or from a fallback.
class WordStudyPagesCloudTest : public FrameFixture {
protected:
    void SetUp() override {
        storeFinishedProfile(u"de"_s);
        signIn();
        router = std::make_unique<AppRouter>(bloc, profile, locationOf(RoutePaths::kDashboard));
        const QList<VocabularyWord> words{enrolled(u"Hund"_s, u"dog"_s),
                                          enrolled(u"Haus"_s, u"house"_s),
                                          enrolled(u"Apfel"_s, u"apple"_s)};
        // Runs to completion before the test body, which can then count on the three words. A
        // fatal failure in SetUp makes gtest skip the body.
        ASSERT_TRUE(
            runTask(cloudWords.enrollLessonVocabulary(std::nullopt, u"en"_s, u"de"_s, words)).ok());
    }
    // Skips hidden widgets of the same name, so null means "not on screen" rather than "does not
    // exist". The page must be shown first, because isVisible() is false for children of a hidden
    // window.
    template <typename T = QWidget>
    T *shown(const QWidget &page, const QString &name) {
        for (T *found : page.findChildren<T *>(name))
            if (found->isVisible()) return found;
        return nullptr;
    }
    // The null check leaves only this helper, not the calling test, but it does mark the test as
    // failed.
    static void tap(QAbstractButton *button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Asks the server rather than the page's state, so a grade counts here once it has been
    // stored.
    [[nodiscard]] QList<VocabularyWord> dueInTheCloud() {
        return runTask(cloudWords.getReviewQueue(false, 20, u"de"_s))
            .value.value_or(QList<VocabularyWord>{});
    }

    std::unique_ptr<AppRouter> router;
    // Declaration order matters from here on: the client is made from the cloud and the repository
    // keeps to the client, so each must be built after, and destroyed before, what it uses.
    LocalCloudFixture cloud;
    std::unique_ptr<HttpGraphQLClient> client = cloud.makeClient(u"learner-1"_s);
    AmplifyVocabularyRepository cloudWords{*client};
    FixedClock clock{DateTime::local(2026, 3, 7, 9, 0)};
    SpacedRepetitionService spacedRepetition{clock};
    CacheOnlyTts tts;
};

TEST_F(WordStudyPagesCloudTest, FlashcardsFallBackToTheEmptyCardAndAFailedStartSaysWhy) {
    router->push(locationOf(RoutePaths::kFlashcards));
    // A fresh database with nothing saved, which leaves the device without a word to fall back on.
    TestDatabase device{u"learner-1"_s};
    LocalVocabularyRepository local{device.database, clock};
    FlashcardAdapterService adapter;
    RecordingPerformance performance;
    FlashcardsCubit session{local, cloudWords, spacedRepetition, adapter, performance, tts};
    FlashcardsPage page({session,
                         *router,
                         &tts,
                         false,
                         [] {
                             // The page takes its languages from this callback. The retry below
                             // therefore loads German words even though the failed start was given
                             // an empty language.
                             return FlashcardLanguages{u"de"_s, u"en"_s};
                         },
                         {}});
    page.resize(1000, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // The queue and the dictionary seed both fail and the device holds no word: each source
    // fails soft, so the learner sees the caught-up card rather than an error.
    failNext(cloud, {u"GetReviewQueue"_s, u"ListGlobalDictionaries"_s});
    // Both faults must be armed before this load. They last one call each, so the load uses them
    // up and the later retry reaches the cloud normally.
    page.reload();
    ASSERT_TRUE(waitUntil([&] { return shown(page, u"flashcardsEmpty"_s) != nullptr; }));
    EXPECT_EQ(shown(page, u"flashcardsError"_s), nullptr);
    // Zero pending calls proves that both requests were made and failed. Without this check the
    // empty card could also appear because a source was not asked at all.
    EXPECT_EQ(cloud.cloud().faults().pendingCalls(u"GetReviewQueue"_s), 0);
    EXPECT_EQ(cloud.cloud().faults().pendingCalls(u"ListGlobalDictionaries"_s), 0);

    // A session that cannot start shows the error view, in the learner's words, and a snack
    // bar with the raw text.
    Transloco::setCurrent(AppLocalizations::forLocale(QLocale(u"en"_s)));
    // The current translation is global. The guard resets it even when an ASSERT leaves the test
    // early, so later tests in the process don't inherit English texts.
    const auto english = qScopeGuard([] { Transloco::setCurrent(nullptr); });
    // Calls the session directly, past the page's language callback, with an empty first language.
    // runTask returns when the load has ended, so the error view can be checked without polling.
    runTask(session.loadFlashcards(QString(), false, u"en"_s));
    auto *error = shown<AppErrorView>(page, u"flashcardsError"_s);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), u"Could not load flashcards: Language not set"_s);
    ASSERT_NE(error->retryButton(), nullptr);
    EXPECT_EQ(error->retryButton()->text(), u"Try Again"_s);
    ASSERT_NE(error->backButton(), nullptr);
    EXPECT_EQ(error->backButton()->text(), u"Back to dashboard"_s);
    ASSERT_NE(SnackBarHost::of(&page), nullptr);
    EXPECT_EQ(SnackBarHost::of(&page)->currentText(), u"Language not set"_s);

    // "Try Again" reads the profile's languages and brings the learner's words from the cloud.
    tap(error->retryButton());
    // The deck is null until cards are shown, so this waits for the whole way from the tap through
    // the cloud to the page.
    ASSERT_TRUE(waitUntil([&] { return page.deck() != nullptr; }));
    QStringList fronts;
    for (const FlashcardItem &card : page.deck()->flashcards()) fronts.append(card.front);
    // Sorted because the order of the cards is not what is tested.
    fronts.sort();
    EXPECT_EQ(fronts, (QStringList{u"Apfel"_s, u"Haus"_s, u"Hund"_s}));
}

// Replaces the speaking exercise by a blank widget and keeps its completion callback, so a test
// grades words by calling finish() instead of recording speech.
class DrillPageCloudTest : public WordStudyPagesCloudTest {
protected:
    // With the default empty list the page brings no words of its own, and the session depends on
    // the cloud.
    void open(QList<VocabularyWord> pageWords = {}) {
        router->push(locationOf(RoutePaths::kVocabularyPractice));
        // Called when the page needs an exercise for a sentence. It notes the German text and
        // replaces the callback, so finishWord belongs to the latest sentence.
        MakeDrillPractice practice =
            [this](const Sentence &sentence, const QString &,
                   std::function<void(std::optional<SpeechAssessment>)> onComplete) -> QWidget * {
            practised.append(sentence.target.text);
            finishWord = std::move(onComplete);
            return new QWidget;
        };
        page = std::make_unique<VocabularyPracticePage>(
            VocabularyPracticePageServices{session, *router, clock, u"de"_s, practice});
        page->resize(900, 800);
        page->show();
        // Started after the page exists, so the page can follow the session from its beginning.
        session.startSession(std::move(pageWords));
    }
    // Needs an exercise on screen, otherwise there is no callback to call. The one score fills
    // both number fields of the assessment.
    void finish(qint64 score) {
        ASSERT_TRUE(finishWord);
        finishWord(SpeechAssessment{u"ok"_s, score, score, {}});
    }
    QString text(const QString &name) {
        const QLabel *label = shown<QLabel>(*page, name);
        return label ? label->text() : QString();
    }

    // Declared before the page, which refers to it, so the page is destroyed first.
    VocabularyPracticeSessionCubit session{cloudWords, spacedRepetition, u"en"_s, u"de"_s};
    std::unique_ptr<VocabularyPracticePage> page;
    std::function<void(std::optional<SpeechAssessment>)> finishWord;
    QStringList practised;
};

TEST_F(DrillPageCloudTest, TheLearnersWordsAreDrilledToTheSummaryAndGradedInTheCloud) {
    open();
    ASSERT_TRUE(waitUntil([&] { return page->shownStatus() == SessionStatus::active; }));
    // The review queue's three words come first; the training pool fills the drill up to five.
    const auto count = static_cast<int>(session.state().words.size());
    ASSERT_EQ(count, VocabularyPracticeSessionCubit::kDrillSize);
    EXPECT_EQ(page->titleText(), u"Practice 1/5"_s);
    QStringList drilled;
    int total = 0;
    for (int i = 0; i < count; ++i) {
        // Checked without waiting: finishing a word must have built the next exercise by the time
        // finish() returns.
        ASSERT_EQ(practised.size(), i + 1);
        EXPECT_EQ(page->titleText(), u"Practice %1/5"_s.arg(i + 1));
        drilled.append(practised.last());
        // The second word alone scores low. The total is 4 * 95 + 70 = 450, so the summary's
        // average is 450 / 5 = 90%.
        const qint64 score = i == 1 ? 70 : 95;
        total += int(score);
        finish(score);
    }
    ASSERT_TRUE(waitUntil([&] { return page->shownStatus() == SessionStatus::summary; }));
    const QString hard = drilled.at(1);
    // The first three drilled are the enrolled words, sorted because their order within the queue
    // is left open.
    QStringList queued = drilled.mid(0, 3);
    queued.sort();
    EXPECT_EQ(queued,
              (QStringList{u"Apfel ist hier."_s, u"Haus ist hier."_s, u"Hund ist hier."_s}));
    QSet<QString> ids;
    for (const WordResult &result : session.state().results) ids.insert(result.word.id);
    EXPECT_EQ(ids.size(), count) << "each word once";
    EXPECT_EQ(text(u"drillPracticed"_s), u"You practiced 5 words"_s);
    EXPECT_EQ(text(u"drillScoreChipValue"_s), QString::number(qRound(total / 5.0)) + u'%');
    // Every grade reached the server, which now schedules the queued words ahead.
    ASSERT_TRUE(waitUntil([&] { return dueInTheCloud().isEmpty(); }))
        << dueInTheCloud().size() << " words still due";

    // The one graded below 4 comes back alone.
    tap(shown<QAbstractButton>(*page, u"drillRetryHard"_s));
    ASSERT_TRUE(waitUntil([&] { return page->shownStatus() == SessionStatus::active; }));
    EXPECT_EQ(page->titleText(), u"Practice 1/1"_s);
    // The retry round drills the sentence that scored 70, recorded at index 1, and no other.
    EXPECT_EQ(practised.last(), hard);
}

TEST_F(DrillPageCloudTest, WhenEveryCloudSourceFailsAndThePageHasNoWordsNothingIsDrilled) {
    // The review queue is named twice because the session asks for it twice. With one fault the
    // second call would succeed and bring the three enrolled words.
    failNext(cloud, {u"GetReviewQueue"_s, u"GetReviewQueue"_s, u"GetVocabularyForTraining"_s});
    open();
    ASSERT_TRUE(waitUntil([&] { return page->shownStatus() == SessionStatus::empty; }));
    EXPECT_EQ(text(u"drillMessageTitle"_s), u"No words ready to practice yet"_s);
    EXPECT_EQ(text(u"drillMessageText"_s),
              u"Learn a few more words first, then come back to practice the ones worth "
              u"reviewing."_s);
    // All three armed faults were used, so the empty page follows from failures and not from
    // requests that were skipped.
    EXPECT_EQ(cloud.cloud().faults().pendingCalls(u"GetReviewQueue"_s), 0);
    EXPECT_EQ(cloud.cloud().faults().pendingCalls(u"GetVocabularyForTraining"_s), 0);
    EXPECT_TRUE(practised.isEmpty());
}

}  // namespace
