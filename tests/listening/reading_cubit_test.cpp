/*
 * Drives a reading session from loading through a timed text and questions to its graded result,
 * and checks each published state along with the side effects of submitting. The fixture puts a
 * `ReadingCubit` on top of fakes for storage, progress, analytics and time, next to a real roadmap
 * holder that a finished reading should update. Tests open a session, clear the states recorded so
 * far, act, then compare the exact list of states that follows. Saves and analytics events share
 * one journal, so their relative order can be checked too. Time moves only through the fake clock,
 * while asynchronous work is run or awaited through the task helpers.
 */
#include "listening/reading_cubit.h"

#include <gtest/gtest.h>

#include "listening/session_fakes.h"
#include "roadmap/roadmap_cubit_fixture.h"
#include "support/roadmap_builders.h"

using namespace Qt::StringLiterals;
using std::chrono::seconds;

// Gives GoogleTest readable output when states differ. It stays outside the anonymous namespace
// because argument-dependent lookup does not search there on behalf of a type declared outside it.
inline void PrintTo(const ReadingState &state, std::ostream *out) {
    *out << state.toString().toStdString();
}

namespace {

// A ready text of `questions` questions whose right option is always 1.
ReadingSession textOf(int questions, qint64 estimatedSeconds = 3, qint64 words = 0) {
    // The status is left at its default, which the loading test expects to be accepted as ready.
    ReadingSession session;
    session.id = u"rs-1"_s;
    session.targetLanguage = u"es"_s;
    session.cefrLevel = u"A2"_s;
    session.title = u"La siesta"_s;
    session.content = u"Mucha gente duerme la siesta."_s;
    session.wordCount = words;
    session.estimatedDurationSeconds = estimatedSeconds;
    for (int q = 0; q < questions; ++q)
        session.questions.append({u"Q"_s + QString::number(q), {u"a"_s, u"b"_s}, 1, u"b"_s});
    return session;
}

// Parentheses select the count-and-value constructor; braces would make a two-element list out of
// the count and the empty value.
QList<std::optional<qint64>> unanswered(int count) {
    return QList<std::optional<qint64>>(count, std::nullopt);
}

using Activity = FakeLearningProgressService::Activity;

// Unlike the partial activity below, a completed one carries no feature entry, and the comparison
// in the grading test covers the whole map.
Activity completedWithReadingCubit(qint64 score) {
    return {u"reading_complete"_s, {{u"score"_s, score}, {u"contentId"_s, u"rs-1"_s}}};
}
Activity partialWithReadingCubit(qint64 score) {
    return {u"partial_session"_s,
            {{u"score"_s, score}, {u"contentId"_s, u"rs-1"_s}, {u"feature"_s, u"reading"_s}}};
}

class ReadingCubitTest : public RoadmapCubitFixture {
protected:
    void SetUp() override { freshRoadmap(); }
    // A roadmap holder showing a first step with one mandatory satellite, and a second step.
    void freshRoadmap() {
        // The recorder listens to the current roadmap holder, so it goes before that holder is
        // replaced.
        recorder.reset();
        cubit = makeCubit();
        recorder =
            std::make_unique<StateRecorder<RoadmapState>>(*cubit, &RoadmapCubit::stateChanged);
        show(cloudRoadmap({step(kPending, QList{satellite(true, kPending)}), step(kPending)}));
    }

    void open(SessionArgs args, bool withRoadmap = true) {
        // The recorder is attached after construction, so a state emitted inside the constructor
        // would not appear in `published`. The same fake `time` fills both of the last two service
        // slots, which keeps every time-based result under the test's control.
        holder = std::make_unique<ReadingCubit>(
            ReadingCubit::Services{repository, store, withRoadmap ? cubit.get() : nullptr, progress,
                                   analytics, celebrations, time, time},
            std::move(args));
        published =
            std::make_unique<StateRecorder<ReadingState>>(*holder, &ReadingCubit::stateChanged);
    }
    // Always points at step 0. Without a satellite index the reading counts for the main step,
    // with one it counts for that satellite.
    static SessionArgs roadmapArgs(std::optional<int> satellite = {}) {
        return {u"rs-1"_s, u"rm-1"_s, 0, satellite};
    }
    // The holder showing `session` ready, with nothing recorded yet.
    void openReady(const ReadingSession &session, SessionArgs args = roadmapArgs()) {
        // The session is stored before opening, because a holder given a session id loads it
        // without being asked. A failed ASSERT here leaves only this helper, not the calling test.
        repository.sessions.insert(session.id, session);
        open(std::move(args));
        ASSERT_TRUE(waitUntil([&] { return holder->state().is<ReadingReady>(); }))
            << holder->state().toString().toStdString();
        published->clear();
    }
    // Option 1 is correct in every built question, so the first `right` questions get 1 and the
    // rest get 0: `answer(2, 3)` picks 1, 1, 0. Reading must start first, since skipping from the
    // ready state does nothing.
    void answer(int right, int questions) {
        holder->startReading();
        holder->skipToQuestions();
        for (int q = 0; q < questions; ++q) holder->selectAnswer(q, q < right ? 1 : 0);
    }
    void submit() {
        const auto outcome = runTask(holder->submitAnswers());
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    }
    [[nodiscard]] const QList<ReadingState> &states() const { return published->states(); }

    // Declared ahead of the two fakes because they are constructed with a reference to it. The
    // recorder comes after the holder so that it is destroyed first.
    QStringList journal;
    FakeReadingRepository repository{journal};
    RecordingAnalytics analytics{journal};
    FakeLearningProgressService progress;
    std::unique_ptr<ReadingCubit> holder;
    std::unique_ptr<StateRecorder<ReadingState>> published;
};

TEST_F(ReadingCubitTest, LoadingEndsReadyOrInOneOfItsErrors) {
    ReadingSession lowerCase = textOf(1);
    // The status check is case-sensitive, so this spelling must end in the not-ready error.
    lowerCase.status = u"ready"_s;
    const struct {
        const char *why;
        std::optional<ReadingSession> stored;
        std::exception_ptr failure;
        ReadingState expected;
    } cases[] = {
        {"ready", textOf(1), nullptr, {ReadingReady{textOf(1)}}},
        {"missing", std::nullopt, nullptr, {ReadingError{u"Session not found"_s}}},
        {"status in another case",
         lowerCase,
         nullptr,
         {ReadingError{u"Content is not ready yet. Please try again."_s}}},
        {"lookup fails",
         textOf(1),
         std::make_exception_ptr(Exception(u"offline"_s)),
         {ReadingError{u"Error loading session: Exception: offline"_s}}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        repository.sessions.clear();
        if (row.stored) repository.sessions.insert(u"rs-1"_s, *row.stored);
        repository.failure = row.failure;
        open({});
        // Empty arguments start no load, which leaves the explicit call below as the only source
        // of states.
        EXPECT_TRUE(holder->state().is<ReadingInitial>());
        const auto outcome = runTask(holder->loadSessionById(u"rs-1"_s));
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(states(), (QList<ReadingState>{{ReadingLoading{u"Loading..."_s}}, row.expected}));
    }
    open({});
    QCoreApplication::processEvents();
    // The lookup list is not cleared between rows, so one entry per row, the failing one included,
    // proves that the last `open` looked nothing up.
    EXPECT_EQ(repository.lookups.size(), static_cast<qsizetype>(std::size(cases)));
}

// A positive estimate wins as it is, even outside the limits that apply to words: 1200 and 12 come
// back unchanged. Otherwise the rows fit 0.3 seconds per word, rounded up and kept between 30 and
// 600: 101 words give 30.3, so 31, and 2001 words give 600.3, capped at 600.
TEST_F(ReadingCubitTest, TheReadingTimeComesFromTheDurationOrTheWords) {
    const struct {
        qint64 estimated;
        qint64 words;
        qint64 seconds;
    } cases[] = {{0, 0, 30},     {0, 100, 30},    {0, 101, 31},  {0, 1000, 300},
                 {0, 2001, 600}, {1200, 0, 1200}, {12, 5000, 12}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.words);
        EXPECT_EQ(ReadingCubit::readingSeconds(textOf(1, row.estimated, row.words)), row.seconds);
    }
}

TEST_F(ReadingCubitTest, TheCountdownShowsEverySecondDownToOneThenAsks) {
    const ReadingSession session = textOf(2, 3);
    openReady(session);
    // Other timers may already be pending, so only the difference counts. The second start must
    // add neither a timer nor a state.
    const int others = time.pendingCount();
    holder->startReading();
    holder->startReading();
    EXPECT_EQ(time.pendingCount(), others + 1);
    for (int i = 0; i < 3; ++i) time.advance(seconds(1));
    // Zero is not published as a remaining time: the third tick goes straight from 1 to the
    // questions.
    EXPECT_EQ(states(), (QList<ReadingState>{{ReadingReading{session, 3, 3}},
                                             {ReadingReading{session, 2, 3}},
                                             {ReadingReading{session, 1, 3}},
                                             {ReadingQuestions{session, unanswered(2)}}}));
}

TEST_F(ReadingCubitTest, SkipAndBackMoveBetweenTextAndQuestions) {
    const ReadingSession session = textOf(2, 5);
    openReady(session);
    holder->skipToQuestions();
    EXPECT_TRUE(states().isEmpty());
    holder->startReading();
    time.advance(seconds(1));
    holder->skipToQuestions();
    // Arguments are question index, then option index. The second call replaces the first choice,
    // and each call publishes a state.
    holder->selectAnswer(1, 0);
    holder->selectAnswer(1, 1);
    // Going back restarts the countdown at the full 5 seconds and drops the answers, so the final
    // questions state is unanswered again. A single five-second advance still publishes every
    // tick.
    holder->backToReading();
    time.advance(seconds(5));
    EXPECT_EQ(states(), (QList<ReadingState>{{ReadingReading{session, 5, 5}},
                                             {ReadingReading{session, 4, 5}},
                                             {ReadingQuestions{session, unanswered(2)}},
                                             {ReadingQuestions{session, {std::nullopt, 0}}},
                                             {ReadingQuestions{session, {std::nullopt, 1}}},
                                             {ReadingReading{session, 5, 5}},
                                             {ReadingReading{session, 4, 5}},
                                             {ReadingReading{session, 3, 5}},
                                             {ReadingReading{session, 2, 5}},
                                             {ReadingReading{session, 1, 5}},
                                             {ReadingQuestions{session, unanswered(2)}}}));
}

TEST_F(ReadingCubitTest, SubmittingGradesSavesCompletesAndRecordsByTheScore) {
    // Percentages are rounded to the nearest whole number: 2 of 3 gives 67, 1 of 3 gives 33. The
    // rows place 70 among completions, 67 and 40 among partial sessions and 33 below both. Only a
    // completion writes to the roadmap, and only when a step index is known; without one the
    // activity is still recorded. An empty question list scores 0.
    const struct {
        const char *why;
        int questions;
        int right;
        SessionArgs args;
        qint64 percent;
        std::optional<Activity> activity;
        QList<MemoryRoadmapStore::ProgressWrite> writes;
        QString celebration;
        QString mainStatus;
        QString satelliteStatus;
    } cases[] = {
        {"7 of 10 passes the main step",
         10,
         7,
         roadmapArgs(),
         70,
         completedWithReadingCubit(70),
         {{u"rm-1"_s, 0, std::nullopt, kDone, std::nullopt, std::nullopt}},
         u"celebration.main_done"_s,
         kDone,
         kPending},
        {"a satellite",
         1,
         1,
         roadmapArgs(0),
         100,
         completedWithReadingCubit(100),
         {{u"rm-1"_s, 0, 0, kDone, std::nullopt, std::nullopt}},
         u"celebration.satellite_done"_s,
         kPending,
         kDone},
        {"without a step index",
         1,
         1,
         {u"rs-1"_s, u"rm-1"_s, {}, {}},
         100,
         completedWithReadingCubit(100),
         {},
         {},
         kPending,
         kPending},
        {"2 of 3 is partial",
         3,
         2,
         roadmapArgs(),
         67,
         partialWithReadingCubit(67),
         {},
         {},
         kPending,
         kPending},
        {"2 of 5 is partial",
         5,
         2,
         roadmapArgs(),
         40,
         partialWithReadingCubit(40),
         {},
         {},
         kPending,
         kPending},
        {"1 of 3 records nothing",
         3,
         1,
         roadmapArgs(),
         33,
         std::nullopt,
         {},
         {},
         kPending,
         kPending},
        {"no questions", 0, 0, roadmapArgs(), 0, std::nullopt, {}, {}, kPending, kPending},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        // Each row needs a pending roadmap, since an earlier row may have marked a step done. The
        // fakes outlive the rows, so their records are cleared as well.
        freshRoadmap();
        store.progressWrites.clear();
        progress.activities.clear();
        celebrated.clear();
        journal.clear();
        openReady(textOf(row.questions), row.args);
        answer(row.right, row.questions);
        submit();
        const auto *feedback = holder->state().as<ReadingFeedback>();
        ASSERT_NE(feedback, nullptr);
        EXPECT_EQ(feedback->scorePercent, row.percent);
        EXPECT_EQ(feedback->answers.size(), row.questions);
        // The save comes first and the analytics event second, whatever the score. `value` yields
        // an empty string when an entry is absent, so a short journal fails the comparison instead
        // of stopping the run. The duration is 0 because the clock never moved.
        EXPECT_EQ(journal.value(0), u"save rs-1 "_s + QString::number(row.percent) + u" es");
        EXPECT_EQ(journal.value(1), u"feature reading 0 completed"_s);
        if (row.activity) {
            EXPECT_EQ(progress.activities, QList{*row.activity});
        } else {
            EXPECT_TRUE(progress.activities.isEmpty());
        }
        EXPECT_EQ(store.progressWrites, row.writes);
        // Lets queued events run before celebrations are checked, so one arriving late is seen in
        // the rows that expect none.
        QCoreApplication::processEvents();
        EXPECT_EQ(celebrated.isEmpty(), row.celebration.isEmpty());
        if (!celebrated.isEmpty()) {
            EXPECT_EQ(celebrated.last().titleKey, row.celebration);
        }
        const RoadmapStep first = cubit->state().roadmap->steps.at(0);
        // The two statuses move independently here: finishing the main step leaves its satellite
        // pending, and finishing the satellite leaves the step pending.
        EXPECT_EQ(first.status, row.mainStatus);
        EXPECT_EQ(first.satelliteSteps->at(0).status, row.satelliteStatus);
    }
}

TEST_F(ReadingCubitTest, TheResultShowsBeforeTheCloudAndTheActivityFollowsTheRoadmap) {
    openReady(textOf(1));
    // These seven seconds pass before reading starts, yet they appear in the logged duration
    // below.
    time.advance(seconds(7));
    answer(1, 1);
    // Holding the activity call open freezes the submission halfway, so what has and has not
    // happened by then can be inspected.
    TestGate activity;
    progress.gate = &activity;
    auto submitted = startTask(holder->submitAnswers());
    // Shown at once; a second submission finds the result and does nothing.
    EXPECT_TRUE(holder->state().is<ReadingFeedback>());
    ASSERT_TRUE(runTask(holder->submitAnswers()).ok());
    ASSERT_TRUE(waitUntil([&] { return !progress.activities.isEmpty(); }));
    // One write despite two submissions. The step is already done by the time the activity
    // arrives, while the analytics event still waits for the activity to finish.
    EXPECT_EQ(store.progressWrites.size(), 1);
    EXPECT_EQ(cubit->state().roadmap->steps.at(0).status, kDone);
    EXPECT_EQ(journal, QStringList{u"save rs-1 100 es"_s});
    activity.open();
    ASSERT_TRUE(waitUntil([&] { return submitted.finished(); }));
    EXPECT_EQ(journal, (QStringList{u"save rs-1 100 es"_s, u"feature reading 7 completed"_s}));

    // A second pass of the same visit completes again but logs no duration.
    holder->retryFromFeedback();
    answer(1, 1);
    submit();
    EXPECT_EQ(store.progressWrites.size(), 2);
    EXPECT_EQ(progress.count(u"reading_complete"_s), 2);
    EXPECT_EQ(journal.last(), u"feature reading none completed"_s);
}

TEST_F(ReadingCubitTest, AFailedRoadmapWriteSkipsTheMarkAndTheCelebrationButNotTheActivity) {
    // Only the roadmap write fails. `submit` still expects a successful outcome, so the failure
    // must not reach the caller.
    store.progressFailure = std::make_exception_ptr(Exception(u"conflict"_s));
    openReady(textOf(1));
    answer(1, 1);
    submit();
    QCoreApplication::processEvents();
    EXPECT_EQ(cubit->state().roadmap->steps.at(0).status, kPending);
    EXPECT_TRUE(celebrated.isEmpty());
    EXPECT_EQ(progress.count(u"reading_complete"_s), 1);
    EXPECT_EQ(journal.last(), u"feature reading 0 completed"_s);
}

TEST_F(ReadingCubitTest, ASubmissionUnderWayGoesOnAfterThePageCloses) {
    openReady(textOf(1));
    answer(1, 1);
    TestGate activity;
    progress.gate = &activity;
    auto submitted = startTask(holder->submitAnswers());
    ASSERT_TRUE(waitUntil([&] { return !progress.activities.isEmpty(); }));
    // Closing and destroying the holder while its task waits at the gate shows that the rest of
    // the submission does not depend on the holder staying alive.
    holder->close();
    holder.reset();
    activity.open();
    ASSERT_TRUE(waitUntil([&] { return submitted.finished(); }));
    // The event is still logged, but without a duration once the page has closed. The step was
    // marked before that, since the activity follows the roadmap.
    EXPECT_EQ(journal.last(), u"feature reading none completed"_s);
    EXPECT_EQ(cubit->state().roadmap->steps.at(0).status, kDone);
}

}  // namespace
