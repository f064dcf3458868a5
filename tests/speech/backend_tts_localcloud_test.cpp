/*
 * Drives the speech service against a local cloud over real HTTP, checking what is played, which
 * GraphQL requests are sent and which files appear in the documents folder. A call to speak looks
 * for cached audio, then asks the backend for its cache, then for a generation, stores the audio
 * with a JSON sidecar and hands the file to the fake player. The fixture holds one backend, one
 * recording client and one folder per test, and each speaker is a new service over them, so a
 * second speaker acts like an app restart.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/clock.h"
#include "core/json_read.h"
#include "data/quota/quota_signal.h"
#include "data/speech/amplify_speech_repository.h"
#include "speech/backend_tts_service.h"
#include "support/fake_audio_player.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// The GraphQL client signs in with this id and the quota helper posts the same one, so spending
// the quota hits the learner whose requests are under test.
constexpr QStringView kLearner = u"learner-1";

// Every file under a folder, as paths relative to it.
QStringList filesUnder(const QString &folder) {
    QStringList files;
    // Hidden and system files are listed too, so a leftover temporary file would upset the counts
    // in the tests.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(QDir(folder).relativeFilePath(it.next()));
    // Directory iteration has no promised order; sorting gives the same list on each run.
    files.sort();
    return files;
}

class SpeechAgainstLocalCloud : public ::testing::Test {
protected:
    // One service over the shared documents folder; `player` is its fake audio output.
    struct Speaker {
        // Not owned: the service holds the player, so this pointer is good only while `service`
        // lives.
        FakeAudioPlayer *player = nullptr;
        std::unique_ptr<BackendTtsService> service;
    };

    // Takes the raw player pointer before ownership moves into the service, since the unique_ptr
    // is empty afterwards. Playbacks are set to finish at once, so a test can run speak to its end
    // without ending the sound itself.
    Speaker makeSpeaker() {
        auto player = std::make_unique<FakeAudioPlayer>();
        player->finishEachPlaybackAtOnce();
        Speaker speaker;
        speaker.player = player.get();
        speaker.service = std::make_unique<BackendTtsService>(speech, documents, std::move(player),
                                                              sleeper, clock);
        return speaker;
    }

    [[nodiscard]] QString documentsPath() const { return root.filePath(u"documents"_s); }

    // Sets the amount rather than adding to it, which is why a later call with 0.0 restores the
    // quota. The ASSERT leaves only this helper when it fails; the calling test carries on.
    void spendWholeQuota(double spentUsd) {
        const QJsonObject body{{u"sub"_s, kLearner.toString()}, {u"spentUsd"_s, spentUsd}};
        ASSERT_EQ(lc.post(u"/__test/quotaSpent"_s, QJsonDocument(body).toJson()).status, 200);
    }

    // Members are built in this order and destroyed in reverse: the client needs the cloud, the
    // recorder needs the client and the repository needs the recorder. Moving one above what it
    // uses would hand it an object that does not exist yet.
    LocalCloudFixture lc;
    static constexpr std::chrono::milliseconds kTransferTimeout{1500};

    std::unique_ptr<HttpGraphQLClient> http = lc.makeClient(kLearner.toString(), kTransferTimeout);
    FakeGraphQLClient graphql{*http};
    AmplifySpeechRepository speech{graphql};
    // The documents folder sits one level below the temporary root, so a file that climbs out by
    // one step still lands where `filesUnder(root.path())` can see it.
    QTemporaryDir root;
    FixedDocumentsDirectory documents{root.filePath(u"documents"_s)};
    RecordingSleeper sleeper;
    // The 456 milliseconds are there to be dropped: the sidecar is expected to say 10:20:30Z.
    FixedClock clock{DateTime::utc(2024, 5, 1, 10, 20, 30, 456)};
};

TEST_F(SpeechAgainstLocalCloud, SpeaksASentenceThroughGeneratedAudio) {
    Speaker speaker = makeSpeaker();
    // Connected before speaking, because the list holds only the changes signalled from here on.
    QList<TtsState> states;
    QObject::connect(speaker.service.get(), &ITtsService::stateChanged,
                     [&states](TtsState state) { states.append(state); });

    const QString sentence = u"Guten Morgen, wie geht es dir heute?"_s;
    const auto spoken = runTask(speaker.service->speak(sentence, u"de"_s));
    ASSERT_TRUE(spoken.ok()) << spoken.errorText().toStdString();

    // No voice was passed to speak, so a key made with Kore also checks the default voice for
    // German.
    const QString stem =
        TtsCacheKey::make(sentence, u"de"_s, u"Kore"_s, TtsMode::defaultMode).value;
    const QString audioPath = documentsPath() + u"/tts_wav_v7_" + stem + u".wav";
    ASSERT_EQ(speaker.player->played(), QList<QUrl>{QUrl::fromLocalFile(audioPath)});
    QFile audio(audioPath);
    ASSERT_TRUE(audio.open(QIODevice::ReadOnly));
    const QByteArray wav = audio.readAll();
    EXPECT_TRUE(wav.startsWith("RIFF"));
    EXPECT_GT(wav.size(), 20'000) << "a spoken sentence, not a stub";

    QFile sidecar(documentsPath() + u"/meta_tts_wav_v7_" + stem + u".json");
    ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        sidecar.readAll(),
        R"({"langCode":"de","voiceName":"Kore","format":"wav","createdAt":"2024-05-01T10:20:30Z"})");
    // One audio file and one sidecar; a temporary file left behind would make three.
    EXPECT_EQ(filesUnder(documentsPath()).size(), 2);

    // The order matters: the backend's cache is asked first, and the costlier generation follows
    // only after a miss.
    EXPECT_EQ(graphql.operationNames(),
              (QStringList{u"PrefetchTtsCacheOnly"_s, u"GenerateSpeech"_s}));
    EXPECT_EQ(states, (QList<TtsState>{TtsState::playing, TtsState::stopped}));
}

TEST_F(SpeechAgainstLocalCloud, ARepeatedTextSendsNoRequestAndANewInstanceReadsTheFiles) {
    // The inner block ends the first service, and with it whatever it held in memory, so the
    // second one can find the audio only on disk.
    const QString sentence = u"¿Dónde está la estación de tren?"_s;
    {
        Speaker first = makeSpeaker();
        EXPECT_EQ(runTask(first.service->isCached(sentence, u"es"_s, u"Charon"_s)).value, false);
        ASSERT_TRUE(runTask(first.service->speak(sentence, u"es"_s, u"Charon"_s)).ok());
        // Counted after the first speak, so the comparison below covers the repeat alone.
        const qsizetype sent = graphql.sent().size();
        ASSERT_TRUE(runTask(first.service->speak(sentence, u"es"_s, u"Charon"_s)).ok());
        EXPECT_EQ(graphql.sent().size(), sent);
        EXPECT_EQ(first.player->played().size(), 2);
        EXPECT_EQ(first.player->played().first(), first.player->played().last());
    }
    const qsizetype sentBeforeRestart = graphql.sent().size();

    Speaker restarted = makeSpeaker();
    const auto cached = runTask(restarted.service->isCached(sentence, u"es"_s, u"Charon"_s));
    EXPECT_EQ(cached.value, true);
    // The voice is part of the cache key: audio stored for Charon does not answer for Puck.
    EXPECT_EQ(runTask(restarted.service->isCached(sentence, u"es"_s, u"Puck"_s)).value, false);
    // Differs from the stored sentence by a small first letter, outer blanks and a doubled inner
    // space. It must still reach the same key, or a request would be sent.
    ASSERT_TRUE(runTask(restarted.service->speak(u"  ¿dónde está la  estación de tren? "_s, u"es"_s,
                                                 u"Charon"_s))
                    .ok());
    EXPECT_EQ(graphql.sent().size(), sentBeforeRestart);
    ASSERT_EQ(restarted.player->played().size(), 1);
    EXPECT_TRUE(QFileInfo(restarted.player->played().first().toLocalFile()).isFile());
}

TEST_F(SpeechAgainstLocalCloud, TenConcurrentCallsForOneTextShareOneGeneration) {
    Speaker speaker = makeSpeaker();
    const QString sentence = u"Je voudrais un café, s'il vous plaît."_s;
    // All ten calls are started before the event loop runs, so they overlap while the first answer
    // is still outstanding.
    std::vector<StartedTask<void>> calls;
    for (int call = 0; call < 10; ++call)
        calls.push_back(startTask(speaker.service->speak(sentence, u"fr"_s)));
    const auto allDone = [&calls] {
        return std::all_of(calls.begin(), calls.end(),
                           [](const StartedTask<void> &call) { return call.finished(); });
    };
    // The loop ends when all calls are done or after 20 seconds, so a stuck call cannot hang the
    // run.
    QElapsedTimer elapsed;
    elapsed.start();
    while (!allDone() && elapsed.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);

    for (const StartedTask<void> &call : calls)
        EXPECT_TRUE(call.outcome->ok()) << call.outcome->errorText().toStdString();
    EXPECT_EQ(graphql.count(u"GenerateSpeech"), 1);
    EXPECT_EQ(graphql.count(u"PrefetchTtsCacheOnly"), 1);
    // The number of playbacks is left open; what counts is that there is at least one and that
    // each names the same file.
    ASSERT_FALSE(speaker.player->played().isEmpty());
    for (const QUrl &played : speaker.player->played())
        EXPECT_EQ(played.toString(), speaker.player->played().first().toString());
    EXPECT_EQ(filesUnder(documentsPath()).size(), 2);
}

TEST_F(SpeechAgainstLocalCloud, AFailedGenerationLetsTheNextCallRetry) {
    // The text a caller recognises as a spent quota (the speak button shows its notice).
    const QString kQuotaFailure =
        u"TTS generation returned null data. Errors: [Monthly AI quota exceeded]"_s;
    // Ties the exact wording expected below to the check that recognises it, so a change to either
    // one shows up here.
    ASSERT_TRUE(isQuotaExceededSignal(kQuotaFailure));
    const struct {
        const char *why;
        std::function<void()> fail;
        std::function<void()> recover;
        QString failure;
    } rows[] = {
        {"an injected backend error",
         [this] {
             lc.inject({.operation = u"GenerateSpeech"_s,
                        .errors = {{u"Monthly AI quota exceeded"_s, u"QuotaExceededError"_s}}});
         },
         [] {}, kQuotaFailure},
        {"the learner's spent quota", [this] { spendWholeQuota(5.0); },
         [this] { spendWholeQuota(0.0); }, kQuotaFailure},
        {"an answer slower than the transfer time-out",
         [this] {
             // Twice the transfer time-out is 3000 ms against 1500 ms, so the client gives up well
             // before the answer comes. The empty `recover` relies on the injected fault not
             // touching the next request.
             lc.inject({.operation = u"GenerateSpeech"_s,
                        .kind = localcloud::FaultKind::Delay,
                        .delay = 2 * kTransferTimeout});
         },
         [] {}, u"GenerateSpeech: request timed out"_s},
    };
    int attempt = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        Speaker speaker = makeSpeaker();
        // A new number per row gives a new cache key; otherwise the second row would play the
        // first row's stored audio and never fail.
        const QString text = u"Buongiorno numero "_s + QString::number(++attempt);
        const qsizetype generationsBefore = graphql.count(u"GenerateSpeech");
        row.fail();

        const auto failed = runTask(speaker.service->speak(text, u"it"_s));
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.errorMessage(), row.failure);
        EXPECT_TRUE(speaker.player->played().isEmpty());
        // A failure must not be remembered as a result, or the retry below would have nothing to
        // play.
        EXPECT_EQ(runTask(speaker.service->isCached(text, u"it"_s)).value, false);

        row.recover();
        const auto retried = runTask(speaker.service->speak(text, u"it"_s));
        ASSERT_TRUE(retried.ok()) << retried.errorText().toStdString();
        // One generation failed and one succeeded. A larger difference would mean that speak had
        // retried by itself.
        EXPECT_EQ(graphql.count(u"GenerateSpeech"), generationsBefore + 2);
        EXPECT_EQ(speaker.player->played().size(), 1);
    }
}

TEST_F(SpeechAgainstLocalCloud, AHostileLanguageCodeOrVoiceWritesNothingOutsideTheFolder) {
    // The stem admits no dot, slash or backslash, so a matching name cannot point to another
    // folder.
    const QRegularExpression cacheFile(u"^(meta_)?tts_wav_v7_[A-Za-z0-9_-]+\\.(wav|json)$"_s);
    const struct {
        const char *why;
        QString languageCode;
        QString voice;
    } rows[] = {
        {"parent folders", u"../../escaped"_s, u"Kore"_s},
        {"a separator inside", u"de/../../../escaped"_s, u"Kore"_s},
        {"backslashes", u"..\\..\\escaped"_s, u"Kore"_s},
        {"an absolute path", u"/tmp/escaped"_s, u"Kore"_s},
        {"a hostile voice", u"de"_s, u"../../../escaped"_s},
        {"a control character", QString(u"de"_s + QChar(0x0a) + u"x"), u"Kore"_s},
    };
    // The service and the text stay the same for all rows, so only the language code or the voice
    // can keep the keys apart.
    Speaker speaker = makeSpeaker();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        const auto spoken =
            runTask(speaker.service->speak(u"Hallo Welt"_s, row.languageCode, row.voice));
        ASSERT_TRUE(spoken.ok()) << spoken.errorText().toStdString();
        // The slash at the end matters: without it a sibling folder whose name merely begins with
        // the same text would pass.
        EXPECT_TRUE(
            speaker.player->played().last().toLocalFile().startsWith(documentsPath() + u'/'));
        EXPECT_EQ(
            runTask(speaker.service->isCached(u"Hallo Welt"_s, row.languageCode, row.voice)).value,
            true);
    }
    // The negative lookahead keeps just the paths that do not start with documents/, and that list
    // must be empty.
    EXPECT_EQ(filesUnder(root.path()).filter(QRegularExpression(u"^(?!documents/)"_s)),
              QStringList());
    const QStringList written = filesUnder(documentsPath());
    // Six rows with two files each make 12. Fewer would mean that cleaning the names had merged
    // two different inputs into one cache entry.
    EXPECT_EQ(written.size(), static_cast<qsizetype>(2 * std::size(rows)));
    for (const QString &name : written)
        EXPECT_TRUE(cacheFile.match(name).hasMatch()) << name.toStdString();
    // An absolute path would land outside the temporary root, where the listing above cannot see
    // it.
    EXPECT_FALSE(QFileInfo::exists(u"/tmp/escaped"_s));
}

}  // namespace
