/*
 * Runs the tutor engine over a WebSocket against localcloud, with fakes for the audio and the
 * learner's progress. A shared fixture builds the cloud, a client for user-1, the repository, the
 * link and the engine, and one derived fixture runs the engine on real time, the other on manual
 * time. A call to connect starts a session through the repository, opens the socket and waits for
 * the setup to complete; transcripts, speech and the resumption handle then come in over the link.
 * Tests inject a fault or turn a hook before the step it should hit, then wait on real time for
 * the socket's answer. Several tests skip the engine and drive a bare link to see how the service
 * refuses it.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/diagnostics.h"
#include "data/tutor/amplify_tutor_repository.h"
#include "localcloud/live/live_tutor_endpoint.h"
#include "localcloud/operations/tutor_operations.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/manual_time.h"
#include "support/run_task.h"
#include "support/tutor_learner.h"
#include "support/wait_until.h"
#include "tutor/tutor_audio_service.h"
#include "tutor/tutor_connection.h"
#include "tutor/tutor_protocol.h"
#include "tutor_fakes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A session of the engine against localcloud. On test time, the stand-in's sockets run on real
// time and every wait of the engine on the test's.
class TutorLiveLocalcloudLiveSessionTest : public ::testing::Test {
protected:
    // The casts give both arms of each conditional one type, as the manual and the real sources
    // share only their interfaces. On real time no random source is passed; on test time the fixed
    // one makes the draws repeatable.
    explicit TutorLiveLocalcloudLiveSessionTest(bool onTestTime)
        : service(
              {.repository = repository,
               .progress = progress,
               .userEmail = [] { return std::optional<QString>(); },
               .audio = audio,
               .connection = connection,
               .liveService = cloud.configuration().tutorUrl,
               .clock = onTestTime ? static_cast<const Clock &>(time) : SystemClock::instance(),
               .timers = onTestTime ? static_cast<TimerSource &>(time) : QtTimerSource::instance(),
               .random = onTestTime ? &random : nullptr}) {}

    // Members are built in the order written here, and the engine takes references to those above
    // it. It must therefore stay last, so that it is built after them and destroyed before them.
    ManualTime time;
    FixedRandom random;
    LocalCloudFixture cloud;
    // This client's user is the owner whose usage rows the tests count. The repository below
    // borrows the client by reference, so the client has to come first.
    std::unique_ptr<HttpGraphQLClient> client = cloud.makeClient(u"user-1"_s);
    AmplifyTutorRepository repository{*client};
    LoadingProgress progress;
    FakeTutorAudio audio;
    WebSocketTutorConnection connection;
    TutorAudioService service;
};

// The engine waits on real time here, while the cloud reads a clock that stands still until a test
// advances it. Token expiry can thus be tested without sleeping.
class TutorLiveLocalCloudTest : public TutorLiveLocalcloudLiveSessionTest {
protected:
    TutorLiveLocalCloudTest() : TutorLiveLocalcloudLiveSessionTest(false) {}
    // The clock belongs to this derived class and does not exist yet while the base builds the
    // cloud, so it is handed over here, before the test body runs.
    void SetUp() override { cloud.cloud().setClock(clock); }

    // Gives -1 when the query yields no row, so a failed read cannot pass for the 0 or 1 a test
    // expects.
    [[nodiscard]] qint64 usageRows(const QString &owner) {
        SqliteStatement query = cloud.cloud().store().database().prepare(
            "SELECT COUNT(*) FROM tutor_usage WHERE owner = ?");
        query.bind(1, owner);
        return query.step() ? query.integer(0) : -1;
    }

    FixedClock clock{SystemClock::instance().now()};
};

}  // namespace

TEST_F(TutorLiveLocalCloudTest, SessionHearsTheGreetingAndLogsItsUsageOnce) {
    // Capturing starts before connect, so the token check at the end also covers the lines logged
    // while the session opens.
    diag::ScopedCapture log;
    QStringList frames;
    // Listens before connect so that the first frame is recorded too. The frames serve the failure
    // message below, and each is cut to 120 characters to keep that readable.
    QObject::connect(&connection, &ITutorConnection::textReceived,
                     [&](quint64, const QString &text) { frames.append(text.left(120)); });
    const auto connected = runTask(service.connect(learner()));
    ASSERT_TRUE(connected.ok()) << connected.errorText().toStdString();
    EXPECT_EQ(service.connectionState(), ConnectionState::Connected);

    // A successful connect means the setup is complete, not that the tutor has spoken: the
    // greeting arrives later as frames of its own and has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !service.lastTranscript().isEmpty(); }))
        << log.lines().join(u'\n').toStdString() << frames.join(u'\n').toStdString();
    EXPECT_EQ(service.lastTranscript(), localcloud::LiveTutorEndpoint::greeting(u"de"_s));
    ASSERT_FALSE(audio.played.isEmpty());
    // At 24,000 samples a second and two bytes a sample, one second takes 48,000 bytes. The sample
    // rate used as a byte count therefore stands for half a second.
    qsizetype bytes = 0;
    for (const QByteArray &chunk : audio.played) bytes += chunk.size();
    // Spoken audio, 24 kHz 16-bit: more than half a second of it.
    EXPECT_GT(bytes, localcloud::LiveTutorEndpoint::kOutputSampleRate);
    // A sample is two bytes, so an odd total would mean that one was cut apart.
    EXPECT_EQ(bytes % 2, 0);
    // The turn is the model's until its speech has played.
    EXPECT_TRUE(waitUntil([&] { return !service.modelResponding(); }));
    EXPECT_TRUE(service.resumptionHandle().has_value());

    ASSERT_TRUE(runTask(service.disconnect()).ok());
    EXPECT_EQ(service.connectionState(), ConnectionState::Disconnected);
    // Disconnecting again must succeed and change nothing: the count below would be 2 if each call
    // logged the usage.
    ASSERT_TRUE(runTask(service.disconnect()).ok());
    EXPECT_EQ(usageRows(u"user-1"_s), 1);
    // The socket's address carries the token in its access_token query, so a logged address would
    // be caught here.
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(u"access_token"_s)) << line.toStdString();
}

TEST_F(TutorLiveLocalCloudTest, TokensNotIssuedHereOrExpiredAreRefusedBeforeSetup) {
    localcloud::TutorSessionTokens tokens(cloud.cloud());
    // The token is issued at the clock's present time and is valid then. Moving the same clock one
    // second past the lifetime is what makes it expire.
    const auto [expired, expiresAt] = tokens.issue(u"user-1"_s, QJsonObject{});
    Q_UNUSED(expiresAt);
    clock.advanceSeconds(localcloud::TutorSessionTokens::kLifetime.count() + 1);
    const std::pair<const char *, QString> cases[] = {
        {"missing", u""_s},
        {"forged", u"lt-0123456789abcdef0123456789abcdef"_s},
        {"expired", expired},
    };
    for (const auto &[name, token] : cases) {
        // A new link for each case keeps the close code and both spies from carrying over the
        // result of the case before.
        WebSocketTutorConnection link;
        QSignalSpy frames(&link, &ITutorConnection::textReceived);
        QSignalSpy ended(&link, &ITutorConnection::ended);
        const QUrl url = TutorAudioService::liveUrl(cloud.configuration().tutorUrl, token);
        // The handshake completes; the socket is then closed before any frame is answered.
        ASSERT_TRUE(runTask(link.connect(url)).ok()) << name;
        link.send(uR"({"setup":{"sessionResumption":{}}})"_s);
        ASSERT_TRUE(waitUntil([&] { return ended.size() > 0; })) << name;
        // 1008 is the WebSocket code for a policy violation, which tells a refusal apart from the
        // 1011 of an injected failure.
        EXPECT_EQ(link.closeCode(), 1008) << name;
        EXPECT_EQ(frames.size(), 0) << name;
    }
}

TEST_F(TutorLiveLocalCloudTest, InjectedSetupFailuresEndConnectInError) {
    const std::pair<localcloud::FaultKind, QString> cases[] = {
        {localcloud::FaultKind::Drop, u"Injected failure"_s},
        {localcloud::FaultKind::Errors, u"Model overloaded"_s},
    };
    for (const auto &[kind, reason] : cases) {
        // The fault is injected anew for each round. The error text is passed for both kinds, but
        // the expected reasons show that Drop closes with its own text and Errors with the one
        // given here.
        cloud.inject({.operation = localcloud::LiveTutorEndpoint::kSetupFault.toString(),
                      .kind = kind,
                      .errors = {{u"Model overloaded"_s, u"Unavailable"_s}}});
        // Counted from here because earlier rounds have already stopped the audio. A failed
        // connect must add exactly one stop.
        const int stops = audio.stops;
        const auto outcome = runTask(service.connect(learner()));
        EXPECT_EQ(
            outcome.errorMessage(),
            u"Connection closed before setup complete (code=1011 reason=\""_s + reason + u"\")"_s);
        EXPECT_EQ(service.connectionState(), ConnectionState::Error);
        EXPECT_EQ(audio.stops, stops + 1);
        // Takes the engine out of the Error state so that the next round starts from a
        // disconnected session.
        ASSERT_TRUE(runTask(service.disconnect()).ok());
    }
    // Sessions that failed before their setup was complete leave no usage row, even after an
    // explicit disconnect.
    EXPECT_EQ(usageRows(u"user-1"_s), 0);
}

TEST_F(TutorLiveLocalCloudTest, LearnerTurnIsAnsweredAndCountedInTheUsage) {
    ASSERT_TRUE(runTask(service.connect(learner())).ok());
    ASSERT_TRUE(waitUntil([&] { return !service.lastTranscript().isEmpty(); }));
    // The greeting has already used prompt tokens. Keeping that count lets the check after the
    // reply show that the learner's turn added more.
    const qint64 greetingPrompt = service.tokenCounts().first;

    ASSERT_TRUE(runTask(service.startMicrophone()).ok());
    // Calling an empty std::function would throw, so the test stops here if the engine has not
    // registered its capture handler.
    ASSERT_TRUE(audio.capture);
    // The microphone is taken in once the greeting has been heard.
    ASSERT_TRUE(waitUntil([&] { return !service.modelResponding(); }));
    // One second of learner speech.
    for (int chunk = 0; chunk < 10; ++chunk) audio.capture(QByteArray(3200, '\x20'));
    // Stopping the microphone closes the learner's turn, and the reply is awaited after it.
    ASSERT_TRUE(runTask(service.stopMicrophone()).ok());
    ASSERT_TRUE(waitUntil(
        [&] { return service.lastTranscript() == localcloud::LiveTutorEndpoint::reply(u"de"_s); }));
    EXPECT_GT(service.tokenCounts().first, greetingPrompt);

    // Read before disconnect, so that the stored row is compared with what the engine had counted
    // while the session was live.
    const auto [prompt, candidates] = service.tokenCounts();
    ASSERT_TRUE(runTask(service.disconnect()).ok());
    // Needs no owner filter, as this test logs one session. The input column must hold the prompt
    // count and the output column the candidates count.
    SqliteStatement query = cloud.cloud().store().database().prepare(
        "SELECT audio_input_tokens, audio_output_tokens, model_id FROM tutor_usage");
    ASSERT_TRUE(query.step());
    EXPECT_EQ(query.integer(0), prompt);
    EXPECT_EQ(query.integer(1), candidates);
    EXPECT_EQ(query.text(2), u"gemini-2.5-flash-native-audio-free"_s);
}

TEST_F(TutorLiveLocalCloudTest, ResumingWithAnotherLearnersHandleIsRefused) {
    ASSERT_TRUE(runTask(service.connect(learner())).ok());
    ASSERT_TRUE(waitUntil([&] { return service.resumptionHandle().has_value(); }));
    // A copy, so the handle stays at hand whatever the engine's session does next.
    const QString handle = *service.resumptionHandle();

    // The second learner gets a valid session token of their own. The refusal below is then due to
    // the handle and not to the token.
    auto otherClient = cloud.makeClient(u"user-2"_s);
    AmplifyTutorRepository other(*otherClient);
    const auto started = runTask(other.startTutorSession(TutorSessionArguments(learner())));
    ASSERT_TRUE(started.ok()) << started.errorText().toStdString();
    WebSocketTutorConnection link;
    QSignalSpy frames(&link, &ITutorConnection::textReceived);
    QSignalSpy ended(&link, &ITutorConnection::ended);
    const QUrl url =
        TutorAudioService::liveUrl(cloud.configuration().tutorUrl, started.value->token());
    ASSERT_TRUE(runTask(link.connect(url)).ok());
    // Sent over a bare link because the engine would put its own handle into the setup frame. This
    // is where user-2's session names user-1's conversation.
    link.send(TutorProtocol::setupFrame(handle));
    ASSERT_TRUE(waitUntil([&] { return ended.size() > 0; }));
    EXPECT_EQ(link.closeCode(), 1008);
    EXPECT_EQ(frames.size(), 0);
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST(WebSocketTutorConnectionTest, ErrorTextsNeverCarryTheAddressQuery) {
    // The cut runs from the question mark to the next space, so the words after the address
    // survive.
    EXPECT_EQ(WebSocketTutorConnection::withoutQuery(
                  u"Host wss://h/ws/x?access_token=abc%2B1 not found"_s),
              u"Host wss://h/ws/x not found"_s);
    // Nothing listens on port 1.
    WebSocketTutorConnection link;
    const QUrl url = TutorAudioService::liveUrl(QUrl(u"ws://127.0.0.1:1"_s), u"secret-token"_s);
    // The failed connection's error text may quote the address it tried, token included. The
    // outcome must still report the failure, but without that query.
    const auto outcome = runTask(link.connect(url));
    ASSERT_FALSE(outcome.ok());
    EXPECT_FALSE(outcome.errorMessage().contains(u"secret-token"_s))
        << outcome.errorText().toStdString();
}

TEST_F(TutorLiveLocalCloudTest, GuestWelcomeConversationIsGreetedInTheGuestsSession) {
    // The hook issues the guest's id and token. They travel in the session's arguments, while the
    // client underneath still belongs to user-1.
    const QJsonObject issued = cloud.hook(u"guestSession"_s, {});
    auto fields = learner();
    fields.intent = u"welcome"_s;
    fields.guestId = issued.value(u"guestId").toString();
    fields.guestToken = issued.value(u"guestToken").toString();
    // Differs from the German the other tests expect, so the Spanish greeting shows that the
    // language reached the service.
    fields.targetLanguage = u"es"_s;
    const auto connected = runTask(service.connect(fields));
    ASSERT_TRUE(connected.ok()) << connected.errorText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !service.lastTranscript().isEmpty(); }));
    EXPECT_EQ(service.lastTranscript(), localcloud::LiveTutorEndpoint::greeting(u"es"_s));
    ASSERT_TRUE(runTask(service.disconnect()).ok());
    EXPECT_EQ(service.connectionState(), ConnectionState::Disconnected);
}

TEST_F(TutorLiveLocalCloudTest, ALinkClosedMidSessionIsResumedWithItsHandle) {
    diag::ScopedCapture log;
    ASSERT_TRUE(runTask(service.connect(learner())).ok());
    ASSERT_TRUE(waitUntil([&] { return service.resumptionHandle().has_value(); }));
    // Listening starts once the session is up, so the list holds just the changes of the
    // reconnect. A cleared status is written as "none".
    QStringList statuses;
    QObject::connect(
        &service, &TutorAudioService::reconnectStatusChanged,
        [&](const std::optional<QString> &status) { statuses.append(status.value_or(u"none"_s)); });
    QStringList transcripts;
    QObject::connect(&service, &TutorAudioService::transcriptReceived,
                     [&](const QString &text) { transcripts.append(text); });
    // Injected after the setup, so the connection survives until the learner's turn and is dropped
    // there.
    cloud.inject({.operation = localcloud::LiveTutorEndpoint::kTurnFault.toString(),
                  .kind = localcloud::FaultKind::Drop});

    ASSERT_TRUE(runTask(service.startMicrophone()).ok());
    ASSERT_TRUE(waitUntil([&] { return !service.modelResponding(); }));
    // Each chunk holds 1,600 samples of 16 bits, which is 100 ms at the 16 kHz the audio frames
    // declare. Ten chunks make one second.
    for (int chunk = 0; chunk < 10; ++chunk) audio.capture(QByteArray(3200, '\x20'));
    ASSERT_TRUE(runTask(service.stopMicrophone()).ok());
    // The first status announces the attempt and the second clears it. Waiting for both makes sure
    // the link is back before more audio is sent.
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 2; }))
        << log.lines().join(u'\n').toStdString();
    // Shows that the new setup carried the handle, so this is a resumed conversation and not a
    // fresh one.
    EXPECT_TRUE(log.contains(u"(handle=present)"));
    EXPECT_EQ(statuses, (QStringList{u"tutor.reconnectingAttempt|1|5"_s, u"none"_s}));
    EXPECT_EQ(service.connectionState(), ConnectionState::Connected);
    // The microphone counts as on after the resume although it was stopped before the drop, so the
    // next chunks go in without another startMicrophone.
    EXPECT_TRUE(service.microphoneEnabled());
    // The resumed conversation is not greeted again, and answers the next turn.
    for (int chunk = 0; chunk < 10; ++chunk) audio.capture(QByteArray(3200, '\x20'));
    ASSERT_TRUE(runTask(service.stopMicrophone()).ok());
    ASSERT_TRUE(waitUntil(
        [&] { return service.lastTranscript() == localcloud::LiveTutorEndpoint::reply(u"de"_s); }));
    // One transcript in all: the dropped turn got no reply, and a second greeting would have added
    // an entry.
    EXPECT_EQ(transcripts, QStringList{localcloud::LiveTutorEndpoint::reply(u"de"_s)});
    EXPECT_FALSE(log.contains(u"Reconnect attempt failed"));
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

namespace {

// The engine's timers fire when a test advances the manual time, but socket traffic still needs
// real time. Tests therefore alternate between waitUntil for the network and advance for the
// engine.
class TutorLiveTestClockTest : public TutorLiveLocalcloudLiveSessionTest {
protected:
    TutorLiveTestClockTest() : TutorLiveLocalcloudLiveSessionTest(true) {}

    // Starts connect and lets it open the socket and send the setup frame.
    StartedTask<void> startConnect() {
        // Runs connect without blocking, since it cannot finish until the time is advanced. The
        // wait below also ends if connect fails early, and the caller gets a task that may still
        // be running.
        auto started = startTask(service.connect(learner()));
        // The engine waits for its setup pause once the socket is open.
        EXPECT_TRUE(waitUntil([&] { return time.pendingCount() > 0 || started.finished(); }));
        time.advance(TutorAudioService::kSetupPause);
        return started;
    }
};

}  // namespace

TEST_F(TutorLiveTestClockTest, AWithheldSetupCompleteEndsConnectAtTheSetupTimeout) {
    diag::ScopedCapture log;
    cloud.hook(u"liveTutor"_s, {{u"withholdSetup"_s, true}});
    auto withheld = startConnect();
    // The log line proves that the setup frame has arrived. Advancing earlier could move the time
    // before the engine has begun to wait for its answer.
    ASSERT_TRUE(waitUntil([&] { return log.contains(u"setupComplete withheld"); }));
    // Stops 1 ms short of the limit to show that connect is still waiting, then the last
    // millisecond ends it.
    time.advance(TutorAudioService::kSetupTimeout - 1ms);
    EXPECT_FALSE(withheld.finished());
    time.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return withheld.finished(); }));
    EXPECT_EQ(withheld.outcome->errorMessage(),
              u"Session setup timeout - no setupComplete received"_s);
    EXPECT_EQ(service.connectionState(), ConnectionState::Error);
    ASSERT_TRUE(runTask(service.disconnect()).ok());

    // Turned off, the knob lets the next session through.
    cloud.hook(u"liveTutor"_s, {{u"withholdSetup"_s, false}});
    // No time is advanced after the start, so this connect finishes on the setupComplete from the
    // socket and not on a timeout.
    auto ready = startConnect();
    ASSERT_TRUE(waitUntil([&] { return ready.finished(); }));
    EXPECT_TRUE(ready.outcome->ok()) << ready.outcome->errorText().toStdString();
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST_F(TutorLiveTestClockTest, AServiceGoneSilentIsReconnectedByTheHealthCheck) {
    auto started = startConnect();
    ASSERT_TRUE(waitUntil([&] { return started.finished(); }));
    ASSERT_TRUE(started.outcome->ok()) << started.outcome->errorText().toStdString();
    // Switched on after the setup, because connect could not succeed against a service that was
    // silent from the start.
    cloud.hook(u"liveTutor"_s, {{u"silent"_s, true}});
    // The kick-start goes out; its greeting is kept back.
    time.advance(TutorAudioService::kKickStartDelay);
    // Called with an empty object, the hook serves to read the count of withheld frames. A count
    // above zero means the greeting was produced and held back.
    ASSERT_TRUE(waitUntil(
        [&] { return cloud.hook(u"liveTutor"_s, {}).value(u"withheldFrames").toInt() > 0; }));
    // The health ticks come 30, 60 and 90 s after the setup; only the last finds the model
    // silent for more than 60 s.
    time.advance(60s - TutorAudioService::kKickStartDelay);
    EXPECT_EQ(service.reconnectStatus(), std::nullopt);
    // Brings the total to 90 s. At the 60 s tick the silence had not yet gone beyond the limit, so
    // no reconnect was due.
    time.advance(30s);
    EXPECT_EQ(service.reconnectStatus(), u"tutor.reconnectingAttempt|1|5"_s);
    EXPECT_TRUE(service.lastTranscript().isEmpty());
    EXPECT_EQ(service.connectionState(), ConnectionState::Connecting);
    // Time stands still here, so the reconnect is still pending and disconnect has to finish
    // without waiting for it.
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}
