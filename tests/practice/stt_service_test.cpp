#include "practice/stt_service.h"

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "practice/stt_error_messages.h"
#include "support/practice_fakes.h"
#include "support/run_task.h"
#include "support/wait_until.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPermissionText =
    u"Allow microphone and speech recognition access in Settings to practise speaking."_s;
const QString kBusyText = u"The microphone is still busy. Wait a moment and tap to try again."_s;
const QString kNetworkText =
    u"Speech recognition needs an internet connection. Check your connection and try again."_s;
const QString kNoMatchText = u"I didn't catch that. Tap the mic and try speaking again."_s;
const QString kGenericText =
    u"Couldn't start the microphone. Please check your mic and speech recognition permissions "
    u"and try again."_s;

struct MessageRow {
    const char *why;
    std::optional<QString> error;
    QString text;
    bool busy;
};

TEST(SttErrorMessagesTest, TheFirstMatchingRowGivesTheText) {
    const MessageRow rows[] = {
        {"no error at all", std::nullopt, kGenericText, false},
        {"permission", u"Permission denied by user"_s, kPermissionText, false},
        {"not-allowed code", u"error_not-allowed"_s, kPermissionText, false},
        {"unauthorized", u"UNAUTHORIZED"_s, kPermissionText, false},
        {"permission row before busy", u"denied: recognizer busy"_s, kPermissionText, true},
        {"busy", u"Recognizer Busy"_s, kBusyText, true},
        {"already listening", u"already started"_s, kBusyText, true},
        {"in progress with underscore", u"ERROR_IN_PROGRESS"_s, kBusyText, true},
        {"in progress with a space", u"session in progress"_s, kBusyText, true},
        {"network only", u"error_network"_s, kNetworkText, false},
        {"speech timeout in capitals", u"ERROR_SPEECH_TIMEOUT"_s, kNoMatchText, false},
        {"no speech in mixed case", u"No Speech heard"_s, kNoMatchText, false},
        {"no_match", u"error_no_match"_s, kNoMatchText, false},
        {"anything else", u"audio engine exploded"_s, kGenericText, false},
    };
    for (const MessageRow &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(SttErrorMessages::friendlyMicrophoneMessage(row.error), row.text);
        EXPECT_EQ(SttErrorMessages::isRecognizerBusy(row.error), row.busy);
    }
    EXPECT_EQ(SttErrorMessages::rawRecognizerMessage(std::nullopt), QString());
}

struct Service {
    explicit Service(bool available = true) {
        auto owned = std::make_unique<FakeSpeechRecognizer>(available);
        recognizer = owned.get();
        service = std::make_unique<SttService>(std::move(owned));
        QObject::connect(service.get(), &ISpeechRecognitionService::failed,
                         [this](const QString &message) { errors.append(message); });
    }
    FakeSpeechRecognizer *recognizer;
    std::unique_ptr<SttService> service;
    QStringList errors;
};

TEST(SttServiceTest, WithoutARecogniserStartReportsTheGenericTextOnce) {
    Service desktop(false);
    diag::ScopedCapture log;
    EXPECT_FALSE(*runTask(desktop.service->isAvailable()).value);
    EXPECT_TRUE(runTask(desktop.service->start(u"es"_s)).ok());
    EXPECT_EQ(desktop.errors, QStringList{kGenericText});
    EXPECT_EQ(desktop.service->phase(), SttService::Phase::idle);
    EXPECT_TRUE(desktop.recognizer->calls().isEmpty());
    EXPECT_TRUE(log.contains(u"[SttService] STT not available, cannot start."));
}

TEST(SttServiceTest, StopWhileIdleAsksNothing) {
    Service idle;
    EXPECT_TRUE(runTask(idle.service->stop()).ok());
    EXPECT_TRUE(idle.recognizer->calls().isEmpty());
}

TEST(SttServiceTest, StartListensAndStopEndsIt) {
    Service stt;
    runTask(stt.service->start(u"fr"_s));
    EXPECT_EQ(stt.service->phase(), SttService::Phase::starting);
    runTask(stt.service->stop());
    EXPECT_EQ(stt.service->phase(), SttService::Phase::idle);
    EXPECT_EQ(stt.recognizer->calls(), (QStringList{u"listen fr"_s, u"stop"_s}));
    EXPECT_TRUE(stt.errors.isEmpty());
}

TEST(SttServiceTest, AStartOnARunningSessionCancelsItFirst) {
    Service stt;
    runTask(stt.service->start(u"fr"_s));
    runTask(stt.service->start(u"de"_s));
    EXPECT_EQ(stt.recognizer->calls(), (QStringList{u"listen fr"_s, u"cancel"_s, u"listen de"_s}));
}

struct RetryRow {
    const char *why;
    QStringList failures;
    QStringList calls;
    QStringList errors;
    SttService::Phase phase;
};

TEST(SttServiceTest, ABusyRecogniserIsRetriedOnce) {
    const RetryRow rows[] = {
        {"busy once: the retry listens",
         {u"recognizer busy"_s},
         {u"listen es"_s, u"cancel"_s, u"listen es"_s},
         {},
         SttService::Phase::starting},
        {"busy twice: one error, from the retry",
         {u"busy"_s, u"already listening"_s},
         {u"listen es"_s, u"cancel"_s, u"listen es"_s},
         {kBusyText},
         SttService::Phase::idle},
        {"denied and busy: retried, the retry's failure told",
         {u"denied, busy"_s, u"network"_s},
         {u"listen es"_s, u"cancel"_s, u"listen es"_s},
         {kNetworkText},
         SttService::Phase::idle},
        {"not busy: no retry",
         {u"error_network"_s},
         {u"listen es"_s},
         {kNetworkText},
         SttService::Phase::idle},
    };
    for (const RetryRow &row : rows) {
        SCOPED_TRACE(row.why);
        Service stt;
        for (const QString &failure : row.failures) stt.recognizer->failListenWith(failure);
        EXPECT_TRUE(runTask(stt.service->start(u"es"_s)).ok());
        EXPECT_EQ(stt.recognizer->calls(), row.calls);
        EXPECT_EQ(stt.errors, row.errors);
        EXPECT_EQ(stt.service->phase(), row.phase);
    }
}

TEST(SttServiceTest, OperationsRunInCallOrder) {
    Service stt;
    stt.recognizer->holdListen();
    StartedTask<void> start = startTask(stt.service->start(u"it"_s));
    StartedTask<void> stop = startTask(stt.service->stop());
    EXPECT_EQ(stt.recognizer->calls(), QStringList{u"listen it"_s});
    EXPECT_FALSE(stop.finished());
    stt.recognizer->release();
    EXPECT_TRUE(waitUntil([&] { return stop.finished(); }));
    EXPECT_TRUE(start.finished());
    EXPECT_EQ(stt.recognizer->calls(), (QStringList{u"listen it"_s, u"listening"_s, u"stop"_s}));
    EXPECT_EQ(stt.service->phase(), SttService::Phase::idle);
}

}  // namespace
