/*
 * Runs a learning progress service against an in-memory repository and checks what it sends,
 * caches and publishes. Each test drives the service's tasks to completion with runTask; the fake
 * answers reads from a table and logs every award, and a recorder collects the progress the
 * service announces. Most expectations rest on the service's target language: until one is set,
 * recorded activities succeed without reaching the repository. The outage test adds a
 * database-backed store of pending awards and a fixed clock, and follows awards from refusal
 * through storage to a later delivery.
 */
#include "roadmap/learning/learning_progress_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>

#include "core/exceptions.h"
#include "data/graphql/backend_exception.h"
#include "data/progress/pending_xp_awards.h"
#include "roadmap/learning/flashcard_performance_service.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/state_recorder.h"
#include "support/test_database.h"

using namespace Qt::StringLiterals;

// GoogleTest finds this overload through the namespace of its argument, so it stands outside the
// unnamed namespace below. Without it, a failed comparison would not show the readable text of
// toString().
inline void PrintTo(const LearningProgress &value, std::ostream *os) {
    *os << value.toString().toStdString();
}

namespace {

struct Award {
    QString action;
    QString language;
    AwardXpOptions options;
};

// Stands in for the cloud. Reads are counted and awards are logged, so tests can tell an answer
// from the cache from a real fetch, and a dropped activity from one that was sent.
class FakeProgressRepository final : public IProgressRepository {
public:
    QCoro::Task<std::optional<LearningProgress>> getProgress(QString targetLanguage) override {
        ++reads;
        // A language missing from the table yields a default-constructed optional, so "nothing
        // stored" needs no entry of its own.
        const auto stored = cloud.value(targetLanguage);
        co_return stored;
    }
    QCoro::Task<LearningProgress> awardXp(QString action, QString targetLanguage,
                                          AwardXpOptions options) override {
        // Logged before either failure is thrown, so the list counts attempts and not successes.
        // The failure and outage tests rely on this.
        awards.append({action, targetLanguage, options});
        if (failAwards) throw Exception(u"awardXp failed: denied"_s);
        // Rethrowing the stored pointer keeps the exception's real type, so a NetworkException
        // arrives with its delivery state intact.
        if (outage) std::rethrow_exception(outage);
        LearningProgress next;
        // The list already holds this award, so the first one answers 110 and the second 120.
        // Clearing the list between steps starts the totals over.
        next.totalXp = 100 + 10 * awards.size();
        next.todayXp = todayXpAfterAward;
        co_return next;
    }

    QHash<QString, std::optional<LearningProgress>> cloud;
    QList<Award> awards;
    int reads = 0;
    bool failAwards = false;
    std::exception_ptr outage;  // how every award fails while set
    qint64 todayXpAfterAward = 25;
};

LearningProgress withXp(qint64 xp, qint64 today = 0) {
    LearningProgress progress;
    progress.totalXp = xp;
    progress.todayXp = today;
    return progress;
}

class LearningProgressServiceTest : public ::testing::Test {
protected:
    // Pending events are processed first, so that a notification still waiting in the event loop
    // is counted before the states are read.
    QList<LearningProgress> published() {
        QCoreApplication::processEvents();
        return recorder.states();
    }

    // Declaration order matters: the service is built on the repository and the recorder on the
    // service, and destruction runs the other way round.
    FakeProgressRepository repository;
    LearningProgressService service{repository};
    StateRecorder<LearningProgress> recorder{service, &ILearningProgressService::progressChanged};
};

}  // namespace

TEST_F(LearningProgressServiceTest, NothingIsRecordedBeforeALanguageIsKnown) {
    EXPECT_TRUE(runTask(service.recordActivity(u"lesson_complete"_s, {})).ok());
    EXPECT_TRUE(repository.awards.isEmpty());
}

// Asking for a language without stored progress does not make it the target, which is why the
// activity recorded afterwards is dropped. Loading behaves differently, as the next test shows.
TEST_F(LearningProgressServiceTest, UnknownProgressGivesTheDefaultWithoutPublishing) {
    const auto outcome = runTask(service.getProgress(u"de"_s));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(*outcome.value, LearningProgress{});
    EXPECT_EQ(published().size(), 0);
    EXPECT_FALSE(service.currentTargetLanguage());
    EXPECT_TRUE(runTask(service.recordActivity(u"lesson_complete"_s, {})).ok());
    EXPECT_TRUE(repository.awards.isEmpty());
}

TEST_F(LearningProgressServiceTest, LoadTargetsTheLanguageEvenWhenNothingIsFetched) {
    ASSERT_TRUE(runTask(service.loadProgress(u"fr"_s)).ok());
    EXPECT_EQ(service.currentTargetLanguage(), u"fr"_s);
    EXPECT_FALSE(service.currentProgress());
    ASSERT_TRUE(
        runTask(service.recordActivity(u"practice_step"_s,
                                       QJsonObject{{u"score"_s, 80}, {u"scenarioId"_s, u"s"_s}}))
            .ok());
    ASSERT_EQ(repository.awards.size(), 1);
    EXPECT_EQ(repository.awards[0].action, u"practice_step"_s);
    EXPECT_EQ(repository.awards[0].language, u"fr"_s);
    EXPECT_EQ(repository.awards[0].options.score, 80);
    EXPECT_FALSE(repository.awards[0].options.topicId ||
                 repository.awards[0].options.wordsLearnedCount);
    // An award sent straight away carries no date; the outage test shows that one sent later does.
    EXPECT_FALSE(repository.awards[0].options.clientLocalDate);
    // One award was logged, so the total is 100 + 10 * 1 = 110, and 25 is the fake's preset for
    // today.
    EXPECT_EQ(published(), QList<LearningProgress>{withXp(110, 25)});
}

TEST_F(LearningProgressServiceTest, CachedProgressIsServedAndPublishedOnce) {
    repository.cloud.insert(u"de"_s, withXp(40));
    ASSERT_TRUE(runTask(service.loadProgress(u"de"_s)).ok());
    EXPECT_EQ(*runTask(service.getProgress(u"de"_s)).value, withXp(40));
    EXPECT_EQ(*runTask(service.getProgress(u"de"_s)).value, withXp(40));
    // The load made the single read; both later calls were answered from the cache, and neither
    // published again.
    EXPECT_EQ(repository.reads, 1);
    EXPECT_EQ(published(), QList<LearningProgress>{withXp(40)});

    repository.cloud.insert(u"es"_s, withXp(7));
    // Unlike the unknown language above, one with stored progress becomes the target as soon as it
    // is fetched through getProgress.
    EXPECT_EQ(*runTask(service.getProgress(u"es"_s)).value, withXp(7));
    EXPECT_EQ(service.currentTargetLanguage(), u"es"_s);
}

TEST_F(LearningProgressServiceTest, FailedOrMistypedRecordingKeepsTheCache) {
    repository.cloud.insert(u"de"_s, withXp(40));
    ASSERT_TRUE(runTask(service.loadProgress(u"de"_s)).ok());
    repository.failAwards = true;
    EXPECT_TRUE(runTask(service.recordActivity(u"lesson_complete"_s, {})).ok());
    repository.failAwards = false;
    EXPECT_TRUE(
        runTask(service.recordActivity(u"practice_step"_s, QJsonObject{{u"score"_s, u"high"_s}}))
            .ok());
    EXPECT_TRUE(
        runTask(service.recordActivity(u"practice_step"_s, QJsonObject{{u"score"_s, 85.5}})).ok());
    // The one entry is the failed lesson_complete, logged before the fake threw. The text score
    // and the fractional 85.5 were rejected before reaching the repository, yet all three calls
    // reported success.
    EXPECT_EQ(repository.awards.size(), 1);
    EXPECT_EQ(service.currentProgress(), withXp(40));
}

// The answer is today's XP after the award minus today's XP held before it, with zero as the
// floor. A session that cannot be awarded also answers zero and not an error.
TEST_F(LearningProgressServiceTest, FlashcardSessionAnswersTheRiseOfTodaysXp) {
    FlashcardPerformanceService flashcards(service);
    EXPECT_EQ(*runTask(flashcards.awardSessionXp(0, 0)).value, 0);
    EXPECT_TRUE(repository.awards.isEmpty());
    EXPECT_EQ(*runTask(flashcards.awardSessionXp(4, 4)).value, 0) << "no language known yet";
    EXPECT_TRUE(repository.awards.isEmpty());

    // The language is known but no progress was held: all of today's XP is the rise.
    ASSERT_TRUE(runTask(service.loadProgress(u"fr"_s)).ok());
    ASSERT_FALSE(service.currentProgress().has_value());
    repository.todayXpAfterAward = 12;
    EXPECT_EQ(*runTask(flashcards.awardSessionXp(2, 1)).value, 12);
    // Emptied so that the size check below counts just the award made for the second language.
    repository.awards.clear();

    repository.cloud.insert(u"de"_s, withXp(40, 10));
    ASSERT_TRUE(runTask(service.loadProgress(u"de"_s)).ok());
    repository.todayXpAfterAward = 25;
    // Today's XP was held at 10 and the award answers 25, so the rise is 15.
    EXPECT_EQ(*runTask(flashcards.awardSessionXp(8, 6)).value, 15);
    ASSERT_EQ(repository.awards.size(), 1);
    EXPECT_EQ(repository.awards[0].action, u"flashcards_session"_s);
    // The second argument becomes the word count; the 8 passed first does not show up here.
    EXPECT_EQ(repository.awards[0].options.wordsLearnedCount, 6);
    EXPECT_FALSE(repository.awards[0].options.score);

    repository.todayXpAfterAward = 5;  // a new day on the server
    // The previous award left 25 held, so the difference would be 5 - 25 = -20, which is answered
    // as 0.
    EXPECT_EQ(*runTask(flashcards.awardSessionXp(3, 3)).value, 0);
    repository.failAwards = true;
    EXPECT_EQ(*runTask(flashcards.awardSessionXp(3, 3)).value, 0);
}

// An outage of the backend: awards it refused are kept and sent once it answers, with the day
// they were earned on; one that timed out after sending may have been counted and is dropped.
TEST(LearningProgressServiceOutage, RefusedAwardsAreSentOnceTheBackendAnswersAndUnknownOnesNever) {
    // NeverSent tells the service that the request did not leave the device, so sending it again
    // cannot count it twice. The timeout below gives no such promise.
    const auto refused = std::make_exception_ptr(NetworkException(
        u"AwardXp: ConnectionRefusedError"_s, NetworkException::Delivery::NeverSent));
    const auto timedOut =
        std::make_exception_ptr(NetworkException(u"AwardXp: request timed out"_s));
    TestDatabase device{u"u1"_s};
    LocalPendingXpAwards pending{device.database};
    FakeProgressRepository repository;
    // One minute before midnight, so the retry next morning falls on another date and a wrongly
    // restamped award would show.
    FixedClock clock{DateTime::local(2024, 5, 1, 23, 59, 0)};
    LearningProgressService service{repository, &pending, clock};
    ASSERT_TRUE(runTask(service.loadProgress(u"de"_s)).ok());

    // Three refusals with a timeout between them: the store must end up with the three refused
    // awards in their order, without the timed-out one.
    const struct {
        QString action;
        std::exception_ptr failure;
    } outage[] = {{u"practice_step"_s, refused},
                  {u"lesson_complete"_s, refused},
                  {u"practice_step"_s, timedOut},
                  {u"flashcards_session"_s, refused}};
    for (const auto &award : outage) {
        repository.outage = award.failure;
        ASSERT_TRUE(
            runTask(service.recordActivity(award.action,
                                           QJsonObject{{u"score"_s, 70}, {u"topicId"_s, u"t"_s}}))
                .ok());
    }
    // A snapshot taken before any retry, against which the ids and the order are compared
    // afterwards.
    const auto earned = runTask(pending.all());
    ASSERT_TRUE(earned.ok()) << earned.errorText().toStdString();
    // Still refused: the next load tries the oldest and keeps all of them.
    clock.set(DateTime::local(2024, 5, 2, 8, 0, 0));
    ASSERT_TRUE(runTask(service.loadProgress(u"de"_s)).ok());
    ASSERT_TRUE(runTask(service.sendPendingAwards()).ok());
    const auto kept = runTask(pending.all());
    ASSERT_TRUE(kept.ok()) << kept.errorText().toStdString();
    ASSERT_EQ(kept.value->size(), 3);
    EXPECT_EQ(*kept.value, *earned.value) << "the one tried is back under its own id";
    for (const PendingXpAward &award : *kept.value) {
        EXPECT_EQ(award.targetLanguage, u"de"_s);
        EXPECT_EQ(award.options.score, 70);
        EXPECT_EQ(award.options.topicId, u"t"_s);
        EXPECT_EQ(award.options.clientLocalDate, u"2024-05-01"_s) << "the day it was earned";
    }
    // Four recordings plus one retry make five. The load and the explicit send together tried a
    // single award, so the first refusal ended the round and spared the other two.
    EXPECT_EQ(repository.awards.size(), 5);

    repository.outage = nullptr;
    repository.awards.clear();
    ASSERT_TRUE(runTask(service.recordActivity(u"lesson_complete"_s, {})).ok());
    ASSERT_TRUE(runTask(service.sendPendingAwards()).ok());
    QStringList sent;
    for (const Award &award : repository.awards) sent.append(award.action);
    // The new activity goes out first, then the three kept awards in the order they were earned.
    EXPECT_EQ(sent, (QStringList{u"lesson_complete"_s, u"practice_step"_s, u"lesson_complete"_s,
                                 u"flashcards_session"_s}));
    EXPECT_FALSE(repository.awards[0].options.clientLocalDate);
    for (qsizetype i = 1; i < repository.awards.size(); ++i)
        EXPECT_EQ(repository.awards[i].options.clientLocalDate, u"2024-05-01"_s);
    EXPECT_TRUE(runTask(pending.all()).value->isEmpty());

    // A kept award that times out on its way is not sent a third time.
    repository.outage = refused;
    ASSERT_TRUE(runTask(service.recordActivity(u"practice_step"_s, {})).ok());
    repository.outage = timedOut;
    repository.awards.clear();
    ASSERT_TRUE(runTask(service.loadProgress(u"de"_s)).ok());
    ASSERT_TRUE(runTask(service.sendPendingAwards()).ok());
    // The load and the explicit send made one attempt between them. It failed, yet the store is
    // empty, because a timeout may mean the award was counted.
    EXPECT_EQ(repository.awards.size(), 1);
    EXPECT_TRUE(runTask(pending.all()).value->isEmpty());
    runTask(device.database.close());
}
