/*
 * Takes a ListeningCubit through loading, playback, questions, feedback and the end of a session,
 * and compares the states it publishes with exact expected ones. openReady puts a session in the
 * repository, opens a holder and clears the record; a test then calls start, lets the fake player
 * finish, selects and submits answers, and goes to the next section. Audio comes from a real cache
 * in a temporary folder or from the fake repository. Cache, repository, progress and roadmap store
 * outlive each holder, so what one holder leaves there is met by the next one in the same test.
 */
#include "listening/listening_cubit.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "data/listening/listening_cache_service.h"
#include "listening/session_fakes.h"
#include "roadmap/roadmap_cubit_fixture.h"
#include "speech/qt_audio_player.h"
#include "support/fake_audio_player.h"
#include "support/listening_samples.h"
#include "support/roadmap_builders.h"

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

// GoogleTest finds this function by argument-dependent lookup, so it stays outside the unnamed
// namespace. With it a failed comparison prints the state's text instead of its raw bytes.
inline void PrintTo(const ListeningState &state, std::ostream *out) {
    *out << state.toString().toStdString();
}

namespace {

// A session of sections with the given numbers of questions; the right option is always 1.
ListeningSession sessionOf(const QList<int> &questionCounts, const QString &id = u"ls-1"_s) {
    // Starts from the sample so that the session keeps its topic and level, on which the expected
    // activities depend; just the sections are rebuilt.
    ListeningSession session = sampleListeningSession(id);
    session.sections.clear();
    // sessionOf({2, 1}) gives Part 0 with two questions and Part 1 with one, under the audio keys
    // ls-1/0 and ls-1/1. A count of 0 gives a section without questions.
    for (qsizetype i = 0; i < questionCounts.size(); ++i) {
        ListeningSection section;
        section.index = i;
        section.title = u"Part "_s + QString::number(i);
        section.audioKey = id + u"/" + QString::number(i);
        section.status = u"ready"_s;
        for (int q = 0; q < questionCounts.at(i); ++q)
            section.questions.append(
                {u"Q"_s + QString::number(q), {u"a"_s, u"b"_s, u"c"_s}, 1, u"b"_s});
        session.sections.append(section);
    }
    return session;
}

ListeningReady readyAt(const ListeningSession &session, qint64 index = 0) {
    return {session, index};
}

// The state expected from a successful start. The progress is a fraction of the duration: 0.5 is
// halfway.
ListeningListening playing(const ListeningSession &session, qint64 index = 0, double progress = 0) {
    return {session, index, AudioStatus::playing, progress, false, 0, 1};
}

using Activity = FakeLearningProgressService::Activity;

// The activities a finished session of the sample's topic and level records.
Activity completedWithListeningCubit(qint64 score) {
    // Topic and level repeat those of the sample session and have to be changed along with it.
    return {u"listening_complete"_s,
            {{u"score"_s, score}, {u"topic"_s, u"market"_s}, {u"difficulty"_s, u"A2"_s}}};
}
// A partial session records the same score, topic and level under another type, with the feature
// added.
Activity partialWithListeningCubit(qint64 score) {
    Activity activity = completedWithListeningCubit(score);
    activity.type = u"partial_session"_s;
    activity.metadata.insert(u"feature"_s, u"listening"_s);
    return activity;
}

// The order of the fields matters: the holder is declared after the cache and the fakes it is
// given, so it is destroyed before them, and its recorder goes before the holder.
class ListeningCubitTest : public RoadmapCubitFixture {
protected:
    void SetUp() override { freshRoadmap(); }
    // A roadmap holder showing a first step with one mandatory satellite, and a second step.
    void freshRoadmap() {
        // The recorder listens to the old roadmap holder, so it is let go before that one is
        // replaced.
        recorder.reset();
        cubit = makeCubit();
        recorder =
            std::make_unique<StateRecorder<RoadmapState>>(*cubit, &RoadmapCubit::stateChanged);
        show(cloudRoadmap({step(kPending, QList{satellite(true, kPending)}), step(kPending)}));
    }
    void TearDown() override {
        // Closed before the fields are destroyed. A test may have closed the holder already or
        // have dropped it, so null is allowed for and the outcome is not checked.
        if (holder) (void)runTask(holder->close());
    }

    // A holder of the page opened with `args`, its player and its published states.
    void open(SessionArgs args, bool withRoadmap = true) {
        // Ownership moves into the holder, and the plain pointer is kept to steer the player. It
        // is valid while that holder lives, and the next open points it at a new player.
        auto owned = std::make_unique<FakeAudioPlayer>();
        player = owned.get();
        holder = std::make_unique<ListeningCubit>(
            ListeningCubit::Services{repository, *cache, progress, store,
                                     withRoadmap ? cubit.get() : nullptr, celebrations},
            std::move(args), std::move(owned));
        // Attached after the constructor has run, so a state published during construction is not
        // in the record.
        published =
            std::make_unique<StateRecorder<ListeningState>>(*holder, &ListeningCubit::stateChanged);
    }
    static SessionArgs roadmapArgs(std::optional<int> satellite = {}) {
        return {u"ls-1"_s, u"rm-1"_s, 0, satellite};
    }
    // The holder showing `session` ready at its first section, with nothing recorded yet.
    void openReady(const ListeningSession &session, SessionArgs args = roadmapArgs()) {
        // The session must be stored first, because a holder opened with a session id starts its
        // lookup by itself.
        repository.sessions.insert(session.id, session);
        open(std::move(args));
        ASSERT_TRUE(waitUntil([&] { return holder->state().is<ListeningReady>(); }))
            << holder->state().toString().toStdString();
        // Drops the states of the load, so that states() begins with the first one the test
        // causes.
        published->clear();
    }
    // Audio of every section of `session` waiting to be downloaded.
    void offerAudio(const ListeningSession &session) {
        // Each section must have an audio key, since it is read without a check. The section
        // without a key is tested without this helper.
        for (const ListeningSection &section : session.sections)
            repository.audio.insert(*section.audioKey, wavOf({1000, -1000, 2000}));
    }
    void storeAudio(const QString &sessionId, qint64 index, const QByteArray &bytes) {
        ASSERT_TRUE(runTask(cache->cacheAudio(sessionId, index, bytes)).ok());
    }
    // A failed lookup and a file that is not there both come out as an empty optional.
    std::optional<QString> storedFile(const QString &sessionId, qint64 index) {
        return runTask(cache->getAudioFilePath(sessionId, index)).value.value_or(std::nullopt);
    }
    // Runs a task to its end and fails on an error that escapes it. Work held back by a closed
    // gate must be started with startTask instead, or this would wait for a gate nobody opens.
    void run(QCoro::Task<> task) {
        const auto outcome = runTask(std::move(task));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    }
    // Plays the current section to its end (starting it, unless the previous one's next
    // started it) and answers its questions.
    void answerSection(const QList<qint64> &choices, bool start = true) {
        // For a later section start is false, because nextSection has already begun its playback;
        // the wait below serves both ways.
        if (start) run(holder->start());
        ASSERT_TRUE(waitUntil([&] {
            const auto *listening = holder->state().as<ListeningListening>();
            return listening && listening->audioStatus == AudioStatus::playing;
        })) << holder->state().toString().toStdString();
        // The end of the audio leads to the questions within this call, so the state is checked
        // without waiting. The questions must be showing before answers are selected.
        player->finish();
        ASSERT_TRUE(holder->state().is<ListeningQuestions>())
            << holder->state().toString().toStdString();
        for (qsizetype q = 0; q < choices.size(); ++q) holder->selectAnswer(q, choices.at(q));
        holder->submitAnswers();
        ASSERT_TRUE(holder->state().is<ListeningFeedback>());
    }
    [[nodiscard]] const QList<ListeningState> &states() const { return published->states(); }

    QTemporaryDir documentsDir;
    FixedDocumentsDirectory documents{documentsDir.path()};
    std::unique_ptr<ListeningCacheService> cache =
        std::make_unique<ListeningCacheService>(documents);
    FakeListeningRepository repository;
    FakeLearningProgressService progress;
    FakeAudioPlayer *player = nullptr;
    std::unique_ptr<ListeningCubit> holder;
    std::unique_ptr<StateRecorder<ListeningState>> published;
};

TEST_F(ListeningCubitTest, APageWithoutSessionStaysInitialAndNeverAsks) {
    open({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(holder->state().is<ListeningInitial>());
    EXPECT_TRUE(repository.lookups.isEmpty());
}

TEST_F(ListeningCubitTest, LoadingEndsReadyOrInOneOfItsErrors) {
    const ListeningSession ready = sessionOf({1, 1});
    ListeningSession generating = ready;
    generating.status = u"AUDIO_GENERATING"_s;
    ListeningSession empty = ready;
    empty.sections.clear();
    const struct {
        const char *why;
        std::optional<ListeningSession> stored;
        std::exception_ptr failure;
        ListeningState expected;
    } cases[] = {
        {"ready", ready, nullptr, {readyAt(ready)}},
        {"missing", std::nullopt, nullptr, {ListeningError{u"Session not found"_s}}},
        {"generating",
         generating,
         nullptr,
         {ListeningError{u"Content is not ready yet. Please try again."_s}}},
        {"no sections",
         empty,
         nullptr,
         {ListeningError{u"Content is not ready yet. Please try again."_s}}},
        {"lookup fails",
         ready,
         std::make_exception_ptr(Exception(u"disk gone"_s)),
         {ListeningError{u"Error loading session: Exception: disk gone"_s}}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        repository.sessions.clear();
        if (row.stored) repository.sessions.insert(u"ls-1"_s, *row.stored);
        repository.failure = row.failure;
        open({});
        // The page is opened without a session and the load is called afterwards, so that the
        // recorder is attached in time to see the loading state.
        run(holder->loadSessionById(u"ls-1"_s));
        // The list is compared whole: the loading state, then one outcome, and nothing after it.
        const QList<ListeningState> expected{{ListeningLoading{u"Loading session..."_s}},
                                             row.expected};
        EXPECT_EQ(states(), expected);
    }
}

// The page closed (or the application quitting) while its session is looked up: the answer that
// comes after reaches a released holder, which ends its load without a word and without an
// escaping error.
TEST_F(ListeningCubitTest, AHolderReleasedWhileItsSessionIsLookedUpEndsItsLoadQuietly) {
    // The gate holds the lookup unanswered and must be in place before open, which starts the
    // lookup at once.
    TestGate lookup;
    repository.lookupGate = &lookup;
    repository.sessions.insert(u"ls-1"_s, sessionOf({1}));
    open(roadmapArgs());
    ASSERT_EQ(repository.lookups, QStringList{u"ls-1"_s});
    // The holder is closed and then destroyed while its lookup is still suspended. Opening the
    // gate resumes that work with no holder left, which is the moment being tested.
    run(holder->close());
    holder.reset();
    EXPECT_NO_THROW(lookup.open());
    QCoreApplication::processEvents();
    EXPECT_TRUE(states().isEmpty());
}

TEST_F(ListeningCubitTest, StartRefusesASectionThatIsNotReadyOrHasNoAudio) {
    // Compared exactly, a section status of Ready is not ready, so the first row is refused
    // although it differs just in the capital.
    ListeningSession capitalised = sessionOf({1});
    capitalised.sections[0].status = u"Ready"_s;
    ListeningSession silent = sessionOf({1});
    silent.sections[0].audioKey.reset();
    const struct {
        const char *why;
        ListeningSession session;
        QString message;
    } cases[] = {
        {"status in another case", capitalised, u"This part is not ready yet. Please try again."_s},
        {"no audio key", silent, u"Audio content missing for this section."_s},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        openReady(row.session);
        run(holder->start());
        EXPECT_EQ(states(), QList<ListeningState>{{ListeningError{row.message}}});
        // Nothing was played, so the section was refused before the player was asked.
        EXPECT_TRUE(player->played().isEmpty());
    }
}

TEST_F(ListeningCubitTest, AudioPlaysFromTheFileThenFromMemoryThenAfterADownload) {
    const ListeningSession session = sessionOf({1, 1});
    const QByteArray wav = wavOf({100, 200, 300});

    // On disk: plays the file, without a loading state.
    storeAudio(session.id, 0, wav);
    openReady(session);
    run(holder->start());
    EXPECT_EQ(states(), QList<ListeningState>{{playing(session)}});
    const QString file = storedFile(session.id, 0).value_or(QString());
    EXPECT_EQ(player->played().value(0), QUrl::fromLocalFile(file));

    // Only in this cache's memory: played through a temporary file named for its bytes.
    run(holder->close());
    // This deletes the copy on disk while the same cache object still has the bytes in memory,
    // which is why the cache is not built anew here.
    QFile::remove(file);
    // Each openReady brings a new holder and a new player, so the list of played files starts
    // empty again and value(0) is the first file of this part.
    openReady(session);
    run(holder->start());
    EXPECT_EQ(states(), QList<ListeningState>{{playing(session)}});
    const QString temporary = player->played().value(0).toLocalFile();
    EXPECT_TRUE(temporary.startsWith(QDir::tempPath() + u"/listening_"));
    EXPECT_TRUE(temporary.endsWith(u".wav"));
    // The file lies in the system's temporary folder, outside the folder the fixture removes, so
    // the test deletes it itself.
    QFile::remove(temporary);

    // Nowhere: a loading state while it downloads, then the stored file plays.
    run(holder->close());
    holder.reset();
    // With the cache emptied, neither the file nor the bytes in memory can serve, and the audio
    // has to be downloaded.
    run(cache->clearAllCache());
    offerAudio(session);
    TestGate download;
    repository.audioGate = &download;
    openReady(session);
    // Started without waiting for its end, since the download stands at the closed gate; that
    // leaves time to look at the loading state.
    auto started = startTask(holder->start());
    ASSERT_TRUE(waitUntil([&] { return !states().isEmpty(); }));
    EXPECT_EQ(
        states().value(0),
        (ListeningState{ListeningListening{session, 0, AudioStatus::loading, 0, false, 0, 1}}));
    download.open();
    ASSERT_TRUE(waitUntil([&] { return started.finished(); }));
    EXPECT_EQ(states().last(), ListeningState{playing(session)});
    const std::optional<QString> path = storedFile(session.id, 0);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(player->played().value(0), QUrl::fromLocalFile(*path));
    // The next section is fetched while this one plays.
    EXPECT_TRUE(waitUntil([&] { return repository.fetches.contains(u"ls-1/1"_s); }));
    // Being fetched is not enough: the next section's audio must also reach the cache as a file.
    EXPECT_TRUE(waitUntil([&] { return storedFile(session.id, 1).has_value(); }));
}

TEST_F(ListeningCubitTest, AudioOfFewerThanFourBytesPlaysFromATemporaryMp3) {
    const ListeningSession session = sessionOf({1});
    // Three bytes are too few to hold even the four-letter RIFF mark that opens a WAV file. With
    // the file removed below, the bytes must go through a temporary file, whose ending shows the
    // format chosen.
    storeAudio(session.id, 0, "abc");
    const std::optional<QString> file = storedFile(session.id, 0);
    ASSERT_TRUE(file.has_value());
    QFile::remove(*file);
    openReady(session);
    run(holder->start());
    const QString temporary = player->played().value(0).toLocalFile();
    EXPECT_TRUE(temporary.endsWith(u".mp3")) << temporary.toStdString();
    QFile::remove(temporary);
}

TEST_F(ListeningCubitTest, TheRealPlayerWithoutAnAudioDeviceFailsWithTheTextAtOnce) {
    const ListeningSession session = sessionOf({1});
    storeAudio(session.id, 0, wavOf(QList<qint16>(1600, 1000)));
    repository.sessions.insert(session.id, session);
    // Built by hand because open() would put in the fake player. The pointer named player is not
    // set here and must not be used in this test.
    holder = std::make_unique<ListeningCubit>(
        ListeningCubit::Services{repository, *cache, progress, store, cubit.get(), celebrations},
        roadmapArgs(), std::make_unique<QtAudioPlayer>());
    ASSERT_TRUE(holder->state().is<ListeningReady>());
    run(holder->start());
    // The outcome depends on the machine. Without an output the start ends in the error; with one
    // the short audio may still be playing or may already have led to the questions.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        EXPECT_EQ(holder->state(),
                  ListeningState{ListeningError{
                      u"Audio playback failed: Exception: No audio output device"_s}});
    } else {
        EXPECT_TRUE(holder->state().is<ListeningListening>() ||
                    holder->state().is<ListeningQuestions>());
    }
}

TEST_F(ListeningCubitTest, PlaybackFailuresBecomeTheirErrors) {
    const ListeningSession session = sessionOf({1});
    openReady(session);
    // No audio was offered and nothing is cached, so both sources fail before the player comes
    // into it.
    run(holder->start());
    EXPECT_EQ(states().last(),
              ListeningState{ListeningError{u"Failed to load audio for this section."_s}});

    offerAudio(session);
    openReady(session);
    // Set after openReady, because that call creates the player which has to fail.
    player->failWith(u"No audio output device"_s);
    run(holder->start());
    EXPECT_EQ(states().last(), ListeningState{ListeningError{
                                   u"Audio playback failed: Exception: No audio output device"_s}});
}

TEST_F(ListeningCubitTest, TheEndOfTheAudioOrAStopLeadsOnceToTheQuestions) {
    const ListeningSession session = sessionOf({2, 1});
    offerAudio(session);
    openReady(session);
    run(holder->start());
    player->finish();
    // One empty answer for each question: two for the first section of this session.
    const ListeningState asked{ListeningQuestions{session, 0, {std::nullopt, std::nullopt}}};
    EXPECT_EQ(states().last(), asked);

    // A stop of the player ends the playback too; the completion that follows is not a second
    // end.
    openReady(session);
    run(holder->start());
    run(player->stop());
    // Sent by hand to imitate a player that reports completion after a stop. The exact list below
    // would show a second questions state if the end were handled twice.
    Q_EMIT player->playbackCompleted();
    EXPECT_EQ(states(), (QList<ListeningState>{{playing(session)}, asked}));
}

TEST_F(ListeningCubitTest, ProgressIsPublishedOnlyWhenItMovesEnoughAndNotWhilePaused) {
    const ListeningSession session = sessionOf({1});
    storeAudio(session.id, 0, wavOf({1, 2, 3}));
    openReady(session);
    run(holder->start());
    // Without a duration there is no fraction to work out, so this position publishes nothing.
    player->reach(milliseconds(100));  // no duration known yet
    player->setDuration(milliseconds(10'000));
    // Of 10,000 ms these are 0.004, 0.01, 0.014 and 0.02. The first and third are just 0.004 away
    // from the last published value and are dropped; the second and fourth are 0.01 away and are
    // published.
    for (const int position : {40, 100, 140, 200}) player->reach(milliseconds(position));
    holder->togglePlayPause();
    // Reported while paused and dropped: the state after resuming still has 0.02, not 0.09.
    player->reach(milliseconds(900));
    holder->togglePlayPause();
    player->reach(milliseconds(1000));
    ListeningListening paused = playing(session, 0, 0.02);
    paused.audioStatus = AudioStatus::idle;
    paused.isPaused = true;
    EXPECT_EQ(states(), (QList<ListeningState>{{playing(session)},
                                               {playing(session, 0, 0.01)},
                                               {playing(session, 0, 0.02)},
                                               {paused},
                                               {playing(session, 0, 0.02)},
                                               {playing(session, 0, 0.1)}}));
    EXPECT_EQ(player->pauses(), 1);
    EXPECT_EQ(player->resumes(), 1);
}

TEST_F(ListeningCubitTest, ScoresRoundHalvesAwayFromZero) {
    // 2 of 3 is 66.7 and gives 67; 1 of 8 is 12.5 and gives 13, where rounding to the even number
    // would give 12. A section without questions scores 0 instead of dividing by zero.
    const struct {
        int questions;
        int right;
        qint64 percent;
    } cases[] = {{1, 1, 100}, {3, 2, 67}, {8, 1, 13}, {10, 7, 70}, {0, 0, 0}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.questions);
        const ListeningSession session = sessionOf({row.questions});
        offerAudio(session);
        openReady(session);
        QList<qint64> choices;
        // Option 1 is the right one in each question, so the first row.right answers are right and
        // the others, with option 0, are wrong.
        for (int q = 0; q < row.questions; ++q) choices.append(q < row.right ? 1 : 0);
        answerSection(choices);
        const auto *feedback = holder->state().as<ListeningFeedback>();
        EXPECT_EQ(feedback->scorePercent, row.percent);
        EXPECT_TRUE(feedback->isLastSection);
        EXPECT_EQ(feedback->answers.size(), row.questions);
    }
}

TEST_F(ListeningCubitTest, ASessionEndsPassedPartialOrWithNothing) {
    // Each section is answered fully right in this row, yet the result is partial, because the
    // session's own status and completeness do not mark it as fully available.
    ListeningSession lowerCaseStatus = sessionOf({4, 3});
    lowerCaseStatus.status = u"ready"_s;
    lowerCaseStatus.isComplete = false;
    // A pass needs each section to reach the mark, not just the whole. 3 of 4 and 3 of 3 are 75
    // and 100, together 6 of 7, so 86. 1 of 2 and 9 of 9 make 10 of 11, so 91, but the first
    // section has 50 and the session is partial. 9 of 13 is 69 and partial; 7 of 18 is 39 and
    // records nothing.
    const struct {
        const char *why;
        ListeningSession session;
        QList<QList<qint64>> choices;
        SessionArgs args;
        std::optional<Activity> activity;
        QList<MemoryRoadmapStore::ProgressWrite> writes;
        // Empty in the rows where no celebration may be shown.
        QString celebration;
        QString mainStatus;
        QString satelliteStatus;
    } cases[] = {
        {"3 of 4 and 3 of 3 pass the main step",
         sessionOf({4, 3}),
         {{1, 1, 1, 0}, {1, 1, 1}},
         roadmapArgs(),
         completedWithListeningCubit(86),
         {{u"rm-1"_s, 0, std::nullopt, kDone, std::nullopt, std::nullopt}},
         u"celebration.main_done"_s,
         kDone,
         kPending},
        {"a satellite",
         sessionOf({1, 1}),
         {{1}, {1}},
         roadmapArgs(0),
         completedWithListeningCubit(100),
         {{u"rm-1"_s, 0, 0, kDone, std::nullopt, std::nullopt}},
         u"celebration.satellite_done"_s,
         kPending,
         kDone},
        {"opened without a roadmap",
         sessionOf({1, 1}),
         {{1}, {1}},
         {u"ls-1"_s, {}, {}, {}},
         completedWithListeningCubit(100),
         {},
         u"celebration.main_done"_s,
         kPending,
         kPending},
        {"not fully available",
         lowerCaseStatus,
         {{1, 1, 1, 1}, {1, 1, 1}},
         roadmapArgs(),
         partialWithListeningCubit(100),
         {},
         {},
         kPending,
         kPending},
        {"one section below 70 although the whole is above",
         sessionOf({2, 9}),
         {{1, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
         roadmapArgs(),
         partialWithListeningCubit(91),
         {},
         {},
         kPending,
         kPending},
        {"a section without questions",
         sessionOf({3, 0}),
         {{1, 1, 1}, {}},
         roadmapArgs(),
         partialWithListeningCubit(100),
         {},
         {},
         kPending,
         kPending},
        {"69 is partial",
         sessionOf({13}),
         {{1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}},
         roadmapArgs(),
         partialWithListeningCubit(69),
         {},
         {},
         kPending,
         kPending},
        {"39 records nothing",
         sessionOf({18}),
         {{1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
         roadmapArgs(),
         std::nullopt,
         {},
         {},
         kPending,
         kPending},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        // A passed row changes the statuses of the roadmap, so each row begins with pending steps
        // and with the records of the row before cleared.
        freshRoadmap();
        store.progressWrites.clear();
        progress.activities.clear();
        celebrated.clear();
        offerAudio(row.session);
        openReady(row.session, row.args);
        for (qsizetype section = 0; section < row.choices.size(); ++section) {
            // Only the first section is started here; nextSection starts the later ones, and after
            // the last section it ends the session instead.
            answerSection(row.choices.at(section), section == 0);
            holder->nextSection();
        }
        EXPECT_TRUE(holder->state().is<ListeningInitial>())
            << holder->state().toString().toStdString();
        QCoreApplication::processEvents();
        if (row.activity) {
            // The whole list is compared, so recording the session twice would fail as well.
            EXPECT_EQ(progress.activities, QList{*row.activity});
        } else {
            EXPECT_TRUE(progress.activities.isEmpty());
        }
        // Writes to the store may come after the session has ended, so their number is awaited
        // first. The comparison below then also fails on a write too many.
        EXPECT_TRUE(waitUntil([&] { return store.progressWrites.size() >= row.writes.size(); }));
        EXPECT_EQ(store.progressWrites, row.writes);
        EXPECT_EQ(celebrated.isEmpty(), row.celebration.isEmpty());
        if (!celebrated.isEmpty()) {
            EXPECT_EQ(celebrated.last().titleKey, row.celebration);
        }
        // Main step and satellite are both checked in every row, so that finishing one does not
        // mark the other as done.
        const RoadmapStep first = cubit->state().roadmap->steps.at(0);
        EXPECT_EQ(first.status, row.mainStatus);
        EXPECT_EQ(first.satelliteSteps->at(0).status, row.satelliteStatus);
    }
}

TEST_F(ListeningCubitTest, ASectionAnsweredAgainReplacesItsResult) {
    const ListeningSession session = sessionOf({1});
    offerAudio(session);
    openReady(session);
    answerSection({0});
    // Leads back to the ready state of the same section, which is why the second answerSection has
    // to start the audio again.
    holder->retrySection();
    EXPECT_EQ(holder->state(), ListeningState{readyAt(session)});
    answerSection({1});
    holder->nextSection();
    EXPECT_EQ(progress.count(u"listening_complete"_s), 1);
    // The wrong first try is replaced and not averaged in: the score is 100, where counting both
    // tries would give 50.
    EXPECT_EQ(progress.activities.value(0).metadata.value(u"score"_s).toInt(), 100);
}

TEST_F(ListeningCubitTest, ReplayDropsTheAnswersAndPlaysAgain) {
    const ListeningSession session = sessionOf({2});
    offerAudio(session);
    openReady(session);
    run(holder->start());
    player->finish();
    // Selected but not submitted. After the replay the questions come back with both answers
    // empty.
    holder->selectAnswer(0, 2);
    run(holder->replaySection());
    EXPECT_EQ(holder->state(), ListeningState{playing(session)});
    EXPECT_EQ(player->played().size(), 2);
    player->finish();
    EXPECT_EQ(holder->state(),
              (ListeningState{ListeningQuestions{session, 0, {std::nullopt, std::nullopt}}}));
}

TEST_F(ListeningCubitTest, CloseStopsAndReleasesThePlayerAndPublishesNothingMore) {
    const ListeningSession session = sessionOf({1});
    // With the audio already in the cache no loading state is published, so the playing state is
    // the one entry expected at the end.
    storeAudio(session.id, 0, wavOf({1, 2, 3}));
    openReady(session);
    run(holder->start());
    player->setDuration(milliseconds(1000));
    run(holder->close());
    // Halfway through a known duration, this would publish a progress of 0.5 if the holder still
    // listened. The player object itself is still there, because the holder is closed but not
    // destroyed.
    player->reach(milliseconds(500));
    Q_EMIT player->playbackCompleted();
    EXPECT_TRUE(player->isReleased());
    EXPECT_EQ(states(), QList<ListeningState>{{playing(session)}});
}

TEST_F(ListeningCubitTest, TheEnvelopeReadsOnly16BitPcmData) {
    // A chunk with three bytes of content and the padding byte that RIFF requires after an odd
    // length. A reader that skips three bytes instead of four would look for the data chunk one
    // byte too early.
    const QByteArray pad = QByteArray("LIST") + QByteArray("\x03\0\0\0", 4) + "abc" + '\0';
    QList<qint16> hundred;
    // The sign alternates while the size stays the same, so the envelope has to be built from
    // absolute values; adding up the plain samples would cancel them out.
    for (int i = 0; i < 100; ++i) hundred.append(i % 2 ? 16384 : -16384);
    // 480 samples over 240 buckets make two in each. The loud first 240 samples fill buckets 0 to
    // 119.
    QList<qint16> loudThenQuiet(480, 0);
    for (int i = 0; i < 240; ++i) loudThenQuiet[i] = 32000;
    const struct {
        const char *why;
        QByteArray bytes;
        std::function<void(const QList<double> &)> check;
    } cases[] = {
        {"43 bytes", QByteArray(43, 'x'), [](const auto &e) { EXPECT_TRUE(e.isEmpty()); }},
        {"8 bits", wavOf({1, 2, 3}, 8), [](const auto &e) { EXPECT_TRUE(e.isEmpty()); }},
        {"odd chunk before data", wavOf({100, 100}, 16, pad),
         [](const auto &e) {
             // The envelope has 240 entries however few samples there are. It is scaled to the
             // loudest one, so two samples of 100 both become 1.0 and the buckets without a sample
             // stay 0.
             ASSERT_EQ(e.size(), 240);
             EXPECT_DOUBLE_EQ(e.at(0), 1.0);
             EXPECT_DOUBLE_EQ(e.at(1), 1.0);
             EXPECT_DOUBLE_EQ(e.at(2), 0.0);
         }},
        {"data claims more than present", wavOf({50, 100}, 16, {}, 4000),
         [](const auto &e) {
             // The header claims 4000 bytes where two samples are present. Those two are read, 50
             // of a peak of 100 giving 0.5, and the claim beyond the end is ignored.
             ASSERT_EQ(e.size(), 240);
             EXPECT_DOUBLE_EQ(e.at(0), 0.5);
             EXPECT_DOUBLE_EQ(e.at(1), 1.0);
             EXPECT_DOUBLE_EQ(e.at(2), 0.0);
         }},
        {"100 samples", wavOf(hundred),
         [](const auto &e) {
             ASSERT_EQ(e.size(), 240);
             // With fewer samples than buckets each sample has a bucket of its own: the hundredth
             // is at index 99, and from 100 on there is silence.
             EXPECT_DOUBLE_EQ(e.at(99), 1.0);
             EXPECT_DOUBLE_EQ(e.at(100), 0.0);
             EXPECT_DOUBLE_EQ(e.at(239), 0.0);
         }},
        {"two samples a bucket", wavOf(loudThenQuiet),
         [](const auto &e) {
             ASSERT_EQ(e.size(), 240);
             // Bucket 119 holds samples 238 and 239, the last loud ones; bucket 120 begins with
             // sample 240, the first quiet one.
             EXPECT_DOUBLE_EQ(e.at(119), 1.0);
             EXPECT_DOUBLE_EQ(e.at(120), 0.0);
         }},
        {"silence", wavOf(QList<qint16>(1000, 0)),
         [](const auto &e) { EXPECT_EQ(e, QList<double>(240, 0.0)); }},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        row.check(ListeningCubit::computeWavEnvelope(row.bytes));
    }
}

TEST_F(ListeningCubitTest, ThePlayedSectionsEnvelopeIsKept) {
    const ListeningSession session = sessionOf({1});
    QList<qint16> samples(480, 0);
    for (int i = 0; i < 240; ++i) samples[i] = 20000;
    // Put in by hand under the key that sessionOf gives the first section, because offerAudio
    // would supply its own three samples.
    repository.audio.insert(u"ls-1/0"_s, wavOf(samples));
    openReady(session);
    run(holder->start());
    // The envelope is not required to be there when start ends, so it is polled.
    ASSERT_TRUE(waitUntil([&] { return !holder->waveformEnvelope().isEmpty(); }));
    EXPECT_DOUBLE_EQ(holder->waveformEnvelope().at(0), 1.0);
    EXPECT_DOUBLE_EQ(holder->waveformEnvelope().at(239), 0.0);
}

}  // namespace
