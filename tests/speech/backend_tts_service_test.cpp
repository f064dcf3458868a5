/*
 * Tests the speech service with scripted GraphQL answers, a fake player, a fixed clock and a
 * temporary folder, so no network or sound is needed. Each client is given a function that answers
 * a request, holds it open or returns an error, and the tests then compare the requests sent, the
 * files written, the log lines and the playbacks. A speak for text that is not stored first sends
 * a cache-only query and then a generation, so most handlers tell the two apart with `isPrefetch`.
 * Tests that loop over rows change the text or the folder per row, because stored audio would
 * otherwise answer for the next row.
 */
#include "speech/backend_tts_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <list>

#include "core/clock.h"
#include "core/diagnostics.h"
#include "data/speech/amplify_speech_repository.h"
#include "support/fake_audio_player.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_time.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The literal macro takes the length from the array, so the bytes after the embedded zeros are
// kept; building from a plain char pointer would stop at the first zero.
const QByteArray kWav = QByteArrayLiteral("RIFF\x24\0\0\0WAVEfmt sample bytes");
const QString kWavBase64 = QString::fromLatin1(kWav.toBase64());

// Compact form, because the text is nested as a string inside other JSON and quoted word for word
// in an expected error message.
QString json(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The data of a GenerateSpeech answer whose member is the JSON text of `audio`.
GraphQLResponse generated(const QJsonObject &audio = {{u"audio"_s, kWavBase64},
                                                      {u"mimeType"_s, u"audio/wav"_s}}) {
    // Encoded twice on purpose: the inner object becomes a string value, so the service has to
    // parse the member once more to reach `audio`.
    return GraphQLResponse::withDataText(json({{u"generateSpeech"_s, json(audio)}}));
}

// Reports a miss, which sends a speak on to the generation request.
GraphQLResponse nothingCached() {
    return GraphQLResponse::withDataText(
        uR"({"prefetchTtsCacheOnly":{"results":[],"stats":{"cached":0,"missed":1}}})"_s);
}

bool isPrefetch(const GraphQLRequest &request) {
    return request.operationName() == u"PrefetchTtsCacheOnly";
}

class BackendTtsServiceTest : public ::testing::Test {
protected:
    // Points `player` at the newest service's player, so a second call loses access to the earlier
    // one. The client is taken by reference and must outlive the service.
    std::unique_ptr<BackendTtsService> makeService(
        GraphQLClient &client, std::chrono::milliseconds prefetchTimeout = 30s) {
        auto fake = std::make_unique<FakeAudioPlayer>();
        player = fake.get();
        // A list never moves its elements, so the reference given to an earlier service stays
        // valid when another repository is added; a vector could relocate them.
        AmplifySpeechRepository &speech = repositories.emplace_back(client);
        return std::make_unique<BackendTtsService>(speech, documents, std::move(fake), sleeper,
                                                   clock, prefetchTimeout);
    }

    // Sorted by name, which puts the meta_ sidecar ahead of its tts_ audio file.
    [[nodiscard]] QStringList cacheFiles() const {
        return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir dir;
    FixedDocumentsDirectory documents{dir.path()};
    // One per service made, for as long as the test runs.
    std::list<AmplifySpeechRepository> repositories;
    RecordingSleeper sleeper;
    FixedClock clock{DateTime::utc(2024, 5, 1, 10, 20, 30)};
    // Owned by the service from `makeService`; null until that has been called and dangling once
    // the service is gone.
    FakeAudioPlayer *player = nullptr;
};

TEST_F(BackendTtsServiceTest, TheModeArgumentFallsBackToTheLegacyFormOnlyWhenTheSchemaRejectsIt) {
    const QString rejected =
        u"Validation error of type UnknownArgument: Unknown field argument mode @ 'generateSpeech'"_s;
    // The first two errors differ only in the field they name. The fallback is meant for a
    // `generateSpeech` field that does not know `mode`; the same complaint about another field
    // must surface as a failure.
    const struct {
        const char *why;
        TtsMode mode;
        QString firstError;
        QStringList documentsSent;  // "mode" or "legacy", in order
        bool spoken;
    } rows[] = {
        {"vocab against a schema without mode",
         TtsMode::vocab,
         rejected,
         {u"mode"_s, u"legacy"_s},
         true},
        {"another unknown argument is not retried",
         TtsMode::vocab,
         u"Validation error of type UnknownArgument: Unknown field argument mode @ 'other'"_s,
         {u"mode"_s},
         false},
        {"vocab accepted", TtsMode::vocab, {}, {u"mode"_s}, true},
        {"the default mode uses the legacy form", TtsMode::defaultMode, {}, {u"legacy"_s}, true},
    };
    int rowNumber = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        // The rows share one folder, so a repeated text would be answered from disk and send no
        // generation at all.
        const QString text = u"Hund "_s + QString::number(++rowNumber);
        int generations = 0;
        FakeGraphQLClient client([&](const GraphQLRequest &request) {
            if (isPrefetch(request)) return nothingCached();
            // Only the first generation of a row can fail. In the first row request 1 carries the
            // mode and is rejected, request 2 uses the legacy form and gets audio, giving "mode",
            // "legacy".
            if (++generations == 1 && !row.firstError.isEmpty())
                return FakeGraphQLClient::errorResponse({row.firstError});
            return generated();
        });
        auto service = makeService(client);
        player->finishEachPlaybackAtOnce();
        const auto outcome = runTask(service->speak(text, u"de"_s, std::nullopt, row.mode));
        EXPECT_EQ(outcome.ok(), row.spoken) << outcome.errorText().toStdString();

        QStringList sent;
        for (const FakeGraphQLClient::Sent &each : client.sent()) {
            const GraphQLRequest &request = each.request;
            if (isPrefetch(request)) continue;
            // The two forms are told apart by the query text, which declares `$mode` only in the
            // newer one.
            const bool withMode = request.document().contains(u"$mode");
            sent.append(withMode ? u"mode"_s : u"legacy"_s);
            // The variable must go along with the declaration: a value without `$mode` in the
            // document, or the reverse, would be an inconsistent request.
            EXPECT_EQ(request.variables()[u"mode"].isNull(), !withMode);
            EXPECT_EQ(request.variables()[u"text"].asString(), text);
        }
        EXPECT_EQ(sent, row.documentsSent);
    }
}

TEST_F(BackendTtsServiceTest, AnswerShapesThatAreUsedAndThoseThatFail) {
    const QJsonObject wav{{u"audio"_s, kWavBase64}, {u"mimeType"_s, u"audio/wav"_s}};
    // An answer can go wrong at several depths: no data, data that is not an object, a null
    // member, a member without audio, or audio of an unusable type. Each has its own message,
    // compared in full.
    const struct {
        const char *why;
        GraphQLResponse answer;
        QString failure;  // empty: spoken
        QString extension;
    } rows[] = {
        {"member as JSON text", generated(), {}, u".wav"_s},
        {"member as object",
         GraphQLResponse::withDataText(json({{u"generateSpeech"_s, wav}})),
         {},
         u".wav"_s},
        {"no member: the data itself", GraphQLResponse::withDataText(json(wav)), {}, u".wav"_s},
        {"type missing means WAV", generated({{u"audio"_s, kWavBase64}}), {}, u".wav"_s},
        {"MPEG audio",
         generated({{u"audio"_s, kWavBase64}, {u"mimeType"_s, u"audio/mpeg"_s}}),
         {},
         u".mp3"_s},
        {"Ogg audio", generated({{u"audio"_s, kWavBase64}, {u"mimeType"_s, u"audio/ogg"_s}}),
         u"Unsupported audio mimeType: audio/ogg"_s},
        {"null member", GraphQLResponse::withDataText(uR"({"generateSpeech":null})"_s),
         u"Backend returned null for generateSpeech. Errors: []"_s},
        {"no audio member", generated({{u"mimeType"_s, u"audio/wav"_s}}),
         uR"(TTS response missing audio field. Response: {"mimeType":"audio/wav"})"_s},
        {"empty audio", generated({{u"audio"_s, u""_s}}), u"generateSpeech returned empty audio"_s},
        {"a list", GraphQLResponse::withDataText(u"[1]"_s),
         u"Unexpected response format: List. Data: [1]"_s},
        {"no data", FakeGraphQLClient::errorResponse({u"Throttled"_s}),
         u"TTS generation returned null data. Errors: [Throttled]"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        // A folder per row, because each row speaks the same word and stored audio from an earlier
        // row would hide the answer being tested.
        QTemporaryDir rowDir;
        FixedDocumentsDirectory rowDocuments(rowDir.path());
        FakeGraphQLClient client([&](const GraphQLRequest &request) {
            return isPrefetch(request) ? nothingCached() : row.answer;
        });
        auto fake = std::make_unique<FakeAudioPlayer>();
        fake->finishEachPlaybackAtOnce();
        AmplifySpeechRepository speech(client);
        BackendTtsService service(speech, rowDocuments, std::move(fake), sleeper, clock);
        const auto outcome = runTask(service.speak(u"Katze"_s, u"de"_s));
        const QStringList files = QDir(rowDir.path()).entryList(QDir::Files, QDir::Name);
        if (row.failure.isEmpty()) {
            ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
            ASSERT_EQ(files.size(), 2);
            // The last name is the audio, since "meta_" sorts before "tts_". The prefix says wav
            // even for MPEG audio; only the extension tells the format.
            EXPECT_TRUE(files.last().startsWith(u"tts_wav_v7_de_Kore_default_"_s));
            EXPECT_TRUE(files.last().endsWith(row.extension));
        } else {
            EXPECT_EQ(outcome.errorMessage(), row.failure);
            // A rejected answer leaves neither audio nor sidecar, so it cannot be taken for a
            // cache hit later.
            EXPECT_EQ(files, QStringList());
        }
    }
}

TEST_F(BackendTtsServiceTest, ACacheOnlyQueryThatTimesOutIsTriedThreeTimesThenGivenUp) {
    // Returning nullopt leaves the request unanswered, so each attempt ends through the 20 ms
    // time-out given to the service.
    FakeGraphQLClient client([](const GraphQLRequest &) { return std::nullopt; });
    auto service = makeService(client, 20ms);
    diag::ScopedCapture log;

    const auto outcome = runTask(service->prefetchFromCacheOnly({u"uno"_s, u"dos"_s}, u"es"_s));

    // Filling the cache is optional work: giving up is logged but not reported to the caller as an
    // error.
    EXPECT_TRUE(outcome.ok());
    // Three attempts have two pauses between them, and the second is twice the first. No pause
    // follows the last attempt.
    EXPECT_EQ(sleeper.waits(), (std::vector<std::chrono::milliseconds>{200ms, 400ms}));
    ASSERT_EQ(client.operationNames(), QStringList(3, u"PrefetchTtsCacheOnly"_s));
    // A retry goes out as a new request with its own id instead of reusing the one that timed out.
    EXPECT_NE(client.sent()[0].request.requestId(), client.sent()[1].request.requestId());
    EXPECT_TRUE(log.contains(u"[BackendTTS] Prefetch timeout (attempt 3/3): "));
    EXPECT_TRUE(log.contains(u"[BackendTTS] Prefetch failed after 3 attempts"));
    // The held answers are let go while the service and client still exist, so late replies are
    // also delivered after the attempts were abandoned.
    client.releaseHeld();
    QCoreApplication::processEvents();
}

TEST_F(BackendTtsServiceTest, ACacheOnlyQueryStoresWhatTheBackendHasAndAsksOnlyForTheRest) {
    FakeGraphQLClient client([](const GraphQLRequest &request) {
        // One word of each kind: "uno" has usable audio, "dos" is a miss, and "tres" claims to be
        // cached but carries text that is not valid base64.
        const QJsonArray results{
            QJsonObject{{u"text"_s, u"uno"_s}, {u"cached"_s, true}, {u"audio"_s, kWavBase64}},
            QJsonObject{{u"text"_s, u"dos"_s}, {u"cached"_s, false}},
            QJsonObject{{u"text"_s, u"tres"_s}, {u"cached"_s, true}, {u"audio"_s, u"%%"_s}},
        };
        EXPECT_TRUE(isPrefetch(request));
        // Both the member and its content are encoded, so the results arrive as JSON text within
        // JSON, as in `generated`.
        return GraphQLResponse::withDataText(
            json({{u"prefetchTtsCacheOnly"_s,
                   json({{u"results"_s, results},
                         {u"stats"_s, QJsonObject{{u"cached"_s, 2}, {u"missed"_s, 1}}}})}}));
    });
    auto service = makeService(client);
    player->finishEachPlaybackAtOnce();
    diag::ScopedCapture log;

    ASSERT_TRUE(runTask(service->prefetchFromCacheOnly({u"uno"_s, u"dos"_s, u"tres"_s}, u"es"_s,
                                                       std::nullopt, TtsMode::vocab))
                    .ok());
    // Three words travel in a single request rather than one each.
    ASSERT_EQ(client.sent().size(), 1);
    // Compared as text, so the order of the words and of the members within each entry counts.
    // Kore is filled in because no voice was given.
    EXPECT_EQ(client.sent()[0].request.variables()[u"words"].asString(),
              uR"([{"text":"uno","languageCode":"es","voiceName":"Kore","mode":"vocab"},)"
              uR"({"text":"dos","languageCode":"es","voiceName":"Kore","mode":"vocab"},)"
              uR"({"text":"tres","languageCode":"es","voiceName":"Kore","mode":"vocab"}])"_s);
    // One undecodable entry is logged and skipped; it does not undo the words that did arrive.
    EXPECT_TRUE(log.contains(u"[BackendTTS] Prefetch: failed to decode audio for \"tres\": "));
    // The first number counts what was really loaded, the stats repeat the backend's own figures:
    // 1 against 2, because the audio for "tres" could not be decoded.
    EXPECT_TRUE(log.contains(
        u"[BackendTTS] Prefetch complete: 1 loaded to memory (stats: cached=2, missed=1)"));
    const QString stem = TtsCacheKey::make(u"uno"_s, u"es"_s, u"Kore"_s, TtsMode::vocab).value;
    // Only "uno" reaches the disk; neither the miss nor the broken entry may leave a file.
    EXPECT_EQ(cacheFiles(), (QStringList{u"meta_tts_wav_v7_"_s + stem + u".json",
                                         u"tts_wav_v7_"_s + stem + u".wav"}));

    // Asks again for a word that is already held, then speaks it. The request count stays at 1, so
    // neither call went back to the cloud. The same mode is passed each time because it is part of
    // the key.
    ASSERT_TRUE(
        runTask(service->prefetchFromCacheOnly({u"uno"_s}, u"es"_s, std::nullopt, TtsMode::vocab))
            .ok());
    ASSERT_TRUE(runTask(service->speak(u"uno"_s, u"es"_s, std::nullopt, TtsMode::vocab)).ok());
    EXPECT_EQ(client.sent().size(), 1);
    EXPECT_TRUE(log.contains(u"[BackendTTS] Prefetch: all 1 words already in memory"));
    EXPECT_EQ(player->played().size(), 1);
}

TEST_F(BackendTtsServiceTest, ALaterSpeakPreemptsTheEarlierOneAndStopEndsTheLast) {
    FakeGraphQLClient client([](const GraphQLRequest &request) {
        return isPrefetch(request) ? nothingCached() : generated();
    });
    auto service = makeService(client);
    // Both texts are stored beforehand, so the speaks below need no answer from the backend and
    // the playbacks can overlap. Here the player is not told to finish by itself; a playback lasts
    // until something ends it.
    ASSERT_TRUE(runTask(service->preload(u"eins"_s, u"de"_s, std::nullopt, true)).ok());
    ASSERT_TRUE(runTask(service->preload(u"zwei"_s, u"de"_s, std::nullopt, true)).ok());
    QList<TtsState> states;
    QObject::connect(service.get(), &ITtsService::stateChanged,
                     [&states](TtsState state) { states.append(state); });

    auto first = startTask(service->speak(u"eins"_s, u"de"_s));
    // Checked without running the event loop: speaking preloaded text has to reach the player
    // within the starting call.
    ASSERT_TRUE(player->isPlaying());
    auto second = startTask(service->speak(u"zwei"_s, u"de"_s));
    // Gives the first call the chance to notice that it was replaced and to complete.
    QCoreApplication::processEvents();

    // Being replaced is a normal end, not an error, while the second call goes on waiting for its
    // own playback.
    EXPECT_TRUE(first.outcome->ok());
    EXPECT_FALSE(second.finished());
    ASSERT_EQ(player->played().size(), 2);
    EXPECT_TRUE(player->played().last().toLocalFile().contains(
        TtsCacheKey::make(u"zwei"_s, u"de"_s, u"Kore"_s, TtsMode::defaultMode).value));

    ASSERT_TRUE(runTask(service->stop()).ok());
    QCoreApplication::processEvents();
    EXPECT_TRUE(second.outcome->ok());
    // The first playback is reported as stopped before the second reports playing. The sequence
    // ends with two stopped in a row, so a listener has to cope with a repeated state.
    EXPECT_EQ(states, (QList<TtsState>{TtsState::playing, TtsState::stopped, TtsState::playing,
                                       TtsState::stopped, TtsState::stopped}));
}

TEST_F(BackendTtsServiceTest, PrewarmSendsTheTrimmedDistinctWordsWithTheDefaultVoice) {
    // Each request fails here, yet the calls below must still succeed: prewarming only logs what
    // went wrong.
    FakeGraphQLClient client(
        [](const GraphQLRequest &) { return FakeGraphQLClient::errorResponse({u"Throttled"_s}); });
    auto service = makeService(client);
    diag::ScopedCapture log;

    // A list holding nothing but blanks shrinks to nothing, and then no request is sent.
    ASSERT_TRUE(runTask(service->prewarmWordsBatch({u"  "_s}, u"fr"_s)).ok());
    EXPECT_TRUE(client.sent().isEmpty());
    ASSERT_TRUE(
        runTask(service->prewarmWordsBatch({u" chien "_s, u"chat"_s, u"chien"_s, u""_s}, u"fr"_s))
            .ok());

    // Four inputs become two words: " chien " is trimmed, the later "chien" is then a duplicate,
    // and the empty string is dropped. The first appearance sets the order.
    ASSERT_EQ(client.sent().size(), 1);
    EXPECT_TRUE(client.sent()[0].request.isMutation());
    // Prewarming falls back to Puck, while speaking German without a voice uses Kore; the voice is
    // part of the cache key, so the two defaults are not interchangeable.
    EXPECT_EQ(client.sent()[0].request.variables().toJsonString(),
              uR"({"words":["chien","chat"],"targetLanguage":"fr","voiceName":"Puck"})"_s);
    EXPECT_TRUE(log.contains(u"[BackendTTS] prewarmWordsBatch errors: [Throttled]"));
}

// A kill between the two commits of an older build left the audio without its sidecar.
TEST_F(BackendTtsServiceTest, ADiskHitWritesTheMissingSidecarOfStoredAudioAgain) {
    // The rows pair each stored format with one of the two ways to reach the disk, since both must
    // repair the sidecar.
    const struct {
        const char *format;
        bool throughSpeak;  // a speak, or an isCached check
    } rows[] = {{"wav", true}, {"mp3", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.format);
        QTemporaryDir folder;
        FixedDocumentsDirectory here{folder.path()};
        FakeGraphQLClient client;  // a request would fail: the disk must answer
        auto fake = std::make_unique<FakeAudioPlayer>();
        fake->finishEachPlaybackAtOnce();
        AmplifySpeechRepository speech(client);
        BackendTtsService service(speech, here, std::move(fake), sleeper, clock);
        // Must match the name that the service builds for the same text, language, voice and mode;
        // otherwise the file would not be found and a request would follow.
        const QString stem =
            TtsCacheKey::make(u"Hallo"_s, u"de"_s, u"Kore"_s, TtsMode::defaultMode).fileStem;
        const QString format = QString::fromLatin1(row.format);
        QFile audio(folder.filePath(u"tts_wav_v7_"_s + stem + u'.' + format));
        ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
        // The same bytes are written under .mp3 too, so a hit depends on the name and not on the
        // content matching the format.
        audio.write(kWav);
        audio.close();

        if (row.throughSpeak) {
            const auto spoken = runTask(service.speak(u"Hallo"_s, u"de"_s));
            ASSERT_TRUE(spoken.ok()) << spoken.errorText().toStdString();
        } else {
            EXPECT_EQ(runTask(service.isCached(u"Hallo"_s, u"de"_s)).value, true);
        }
        EXPECT_TRUE(client.sent().isEmpty());
        QFile sidecar(folder.filePath(u"meta_tts_wav_v7_"_s + stem + u".json"));
        ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
        // The sidecar is rebuilt from the call and the file name: language and voice as requested,
        // format from the extension found, and the time from the fixed clock rather than from the
        // age of the audio.
        EXPECT_EQ(sidecar.readAll(), R"({"langCode":"de","voiceName":"Kore","format":")" +
                                         QByteArray(row.format) +
                                         R"(","createdAt":"2024-05-01T10:20:30Z"})");
    }
}

// The probe reads a stored file through without keeping it; sizes around its read sizes.
TEST_F(BackendTtsServiceTest, StoredAudioOfAnySizeIsPlayedWithoutAskingTheCloud) {
    // Empty, one byte, one byte past 64 KiB (65,537) and 3 MiB (3,145,728). Even the empty file
    // counts as a hit, so presence and readability decide, not length.
    for (const qsizetype size :
         {qsizetype{0}, qsizetype{1}, qsizetype{64 * 1024 + 1}, qsizetype{3 * 1024 * 1024}}) {
        SCOPED_TRACE(size);
        QTemporaryDir folder;
        FixedDocumentsDirectory here{folder.path()};
        FakeGraphQLClient client;  // a request would fail: the disk must answer
        auto fake = std::make_unique<FakeAudioPlayer>();
        fake->finishEachPlaybackAtOnce();
        // Kept before the player moves into the service, which owns it from then on.
        FakeAudioPlayer *output = fake.get();
        AmplifySpeechRepository speech(client);
        BackendTtsService service(speech, here, std::move(fake), sleeper, clock);
        const QString stem =
            TtsCacheKey::make(u"Hallo"_s, u"de"_s, u"Kore"_s, TtsMode::defaultMode).fileStem;
        const QString path = folder.filePath(u"tts_wav_v7_"_s + stem + u".wav");
        QFile audio(path);
        ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
        audio.write(QByteArray(size, 'a'));
        audio.close();
        // Capturing starts after the file is in place, so the hit line found below belongs to this
        // speak.
        diag::ScopedCapture log;

        const auto spoken = runTask(service.speak(u"Hallo"_s, u"de"_s));

        ASSERT_TRUE(spoken.ok()) << spoken.errorText().toStdString();
        EXPECT_TRUE(client.sent().isEmpty());
        EXPECT_TRUE(log.contains(u"[BackendTTS] \u2713 Local storage cache HIT"_s));
        // The stored file itself is played, not a copy under another name.
        EXPECT_EQ(output->played(), QList<QUrl>{QUrl::fromLocalFile(path)});
    }
}

TEST_F(BackendTtsServiceTest, WithoutADocumentsFolderNothingCountsAsCachedAndOnlySpeakRaises) {
    FakeGraphQLClient client([](const GraphQLRequest &request) {
        return isPrefetch(request) ? nothingCached() : generated();
    });
    // A null path plays the part of a platform that offers no documents folder.
    FixedDocumentsDirectory nowhere{QString()};
    AmplifySpeechRepository speech(client);
    BackendTtsService service(speech, nowhere, std::make_unique<FakeAudioPlayer>(), sleeper, clock);
    diag::ScopedCapture log;

    // A cache check has a harmless answer when storage is out of reach: not cached, with no error.
    EXPECT_EQ(runTask(service.isCached(u"Hallo"_s, u"de"_s)).value, false);
    // The backend does deliver audio here, so what fails is the saving. Preload only logs it, as
    // nobody is waiting for sound.
    EXPECT_TRUE(runTask(service.preload(u"Hallo"_s, u"de"_s, std::nullopt, true)).ok());
    EXPECT_TRUE(log.contains(u"[BackendTTS] Preload failed: "));
    // Speaking needs a stored file to hand to the player, so the same failure has to reach the
    // caller. The cause goes to the log and the caller gets a fixed message.
    const auto spoken = runTask(service.speak(u"Hallo"_s, u"de"_s));
    EXPECT_EQ(spoken.errorMessage(), u"Failed to save audio to storage"_s);
    EXPECT_TRUE(log.contains(u"[BackendTTS] Storage write failed: "));
}

}  // namespace
