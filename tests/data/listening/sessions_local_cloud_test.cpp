/*
 * Runs the listening and reading repositories end to end over HTTP and checks what reaches the
 * caller, the disk cache, the recorded waits and the backend's database. A listening test usually
 * loads a session first, because the audio key passed to fetchAudio comes from one of its
 * sections. Faults queued in the media service decide how a download fails, and the shared sleeper
 * then shows which waits the repository asked for. The address test goes round the repositories
 * and sends raw requests to the media route.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtEndian>

#include "core/diagnostics.h"
#include "data/database/sqlite.h"
#include "data/listening/amplify_listening_repository.h"
#include "data/reading/amplify_reading_repository.h"
#include "localcloud/media/media_service.h"
#include "support/fixed_current_user.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;
using std::chrono::seconds;

namespace {

// The listening and reading repositories against a running localcloud.
class SessionsLocalCloudTest : public ::testing::Test {
protected:
    // Builds a new repository on each call, but all of them share the fixture's client, cache and
    // sleeper, so waits from several repositories in one test add up in _sleeper.
    AmplifyListeningRepository listening() {
        return AmplifyListeningRepository(*_client, _cache, _cloud.network(), _sleeper,
                                          SystemClock::instance());
    }
    // Queues a failure for the next count media requests. With the default of one, the first
    // request gets the given status and a retry gets the real audio.
    void injectMedia(int status, const QByteArray &body = {}, int count = 1) {
        _cloud.inject({.operation = localcloud::MediaService::kFaultName.toString(),
                       .count = count,
                       .kind = localcloud::FaultKind::HttpStatus,
                       .status = status,
                       .body = body});
    }
    // Uses EXPECT because the ASSERT macros cannot return from a function with a result. The two
    // value_or calls unwrap the task's value and then the optional session, so a failed load is
    // reported here and the caller carries on with a default session.
    ListeningSession loadSession(const QString &id) {
        auto repo = listening();
        const auto outcome = runTask(repo.getSessionById(id));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_TRUE(outcome.value && outcome.value->has_value());
        return outcome.value.value_or(std::nullopt).value_or(ListeningSession{});
    }

    // Declaration order matters: members are built top to bottom, the client needs the running
    // cloud, the documents directory needs the temporary path, and the cache needs the documents
    // directory.
    LocalCloudFixture _cloud;
    std::unique_ptr<HttpGraphQLClient> _client = _cloud.makeClient(u"user-1"_s);
    QTemporaryDir _documentsDir;
    FixedDocumentsDirectory _documents{_documentsDir.path()};
    ListeningCacheService _cache{_documents};
    RecordingSleeper _sleeper;
};

TEST_F(SessionsLocalCloudTest, AListeningSessionLoadsIsCachedAndItsSectionsAreSpoken) {
    const ListeningSession session = loadSession(u"listening-es-a2-1"_s);
    EXPECT_EQ(session.targetLanguage, u"es"_s);
    EXPECT_EQ(session.cefrLevel, u"A2"_s);
    ASSERT_EQ(session.sections.size(), 2);
    EXPECT_TRUE(
        QFile::exists(_documentsDir.path() + u"/listening_sessions/listening-es-a2-1.json"));

    // A fresh cache finds it on disk; the backend is not asked again.
    ListeningCacheService fresh(_documents);
    // Comparing whole sessions also proves that writing to JSON and reading back loses no field
    // that takes part in the equality.
    const auto cached = runTask(fresh.getSessionFromCache(u"listening-es-a2-1"_s));
    EXPECT_EQ(*cached.value, session);

    auto repo = listening();
    for (const ListeningSection &section : session.sections) {
        SCOPED_TRACE(section.index);
        ASSERT_TRUE(section.audioKey.has_value());
        // Opened anew for each section, so the captured lines belong to this section's fetch and
        // caching.
        diag::ScopedCapture log;
        const auto audio = runTask(repo.fetchAudio(*section.audioKey));
        ASSERT_TRUE(audio.ok());
        ASSERT_TRUE(audio.value->has_value());
        // The first dereference opens the task's value, the second the optional audio. The
        // reference stays valid because audio lives until the end of the iteration.
        const QByteArray &wav = **audio.value;
        EXPECT_TRUE(wav.startsWith("RIFF"));
        // Far more than a WAV header takes up, so a file without samples would fail here.
        EXPECT_GT(wav.size(), 20'000);
        // The signature in a media address grants access to the audio, so no log line may carry
        // it.
        for (const QString &line : log.lines()) EXPECT_FALSE(line.contains(u"signature"));
        ASSERT_TRUE(runTask(_cache.cacheAudio(session.id, section.index, wav)).ok());
        EXPECT_TRUE(runTask(_cache.getAudioFilePath(session.id, section.index))
                        .value->value_or(QString())
                        .endsWith(u".wav"));
    }
    // The sleeper has been shared since the first load, so this covers the whole test: nothing
    // needed a delayed retry.
    EXPECT_TRUE(_sleeper.waits().empty());
}

TEST_F(SessionsLocalCloudTest, TheMediaRouteFaultsDriveTheRetryRules) {
    // The key is taken before any fault is queued, so the rows below affect nothing but the audio
    // fetches.
    const QString key = loadSession(u"listening-fr-b1-2"_s).sections.at(0).audioKey.value();
    const QByteArray xml = "<?xml version=\"1.0\"?><Error><Code>SlowDown</Code></Error>";
    // A 404 or 403 is retried after a recorded wait, while a 500 or an XML error body sent with
    // status 200 is retried with none. Three 404s record 1, 2 and 3 seconds and end without audio.
    // As only three faults are queued, a fourth media request would have found the audio, so the
    // repository gives up before making one.
    const struct {
        const char *why;
        std::function<void()> inject;
        bool gives;
        std::vector<std::chrono::milliseconds> waits;
    } cases[] = {
        {"three 404s",
         [&] { injectMedia(404, {}, 3); },
         false,
         {seconds(1), seconds(2), seconds(3)}},
        {"403 then audio", [&] { injectMedia(403); }, true, {seconds(1)}},
        {"500 then audio", [&] { injectMedia(500); }, true, {}},
        {"XML error body with 200 then audio", [&] { injectMedia(200, xml); }, true, {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        // Clears the waits of the previous row; otherwise the 403 row would see 1, 2, 3, 1 instead
        // of 1.
        _sleeper = RecordingSleeper();
        row.inject();
        auto repo = listening();
        const auto audio = runTask(repo.fetchAudio(key));
        // The task succeeds even when the audio never arrives: the caller sees an empty optional,
        // not an error.
        ASSERT_TRUE(audio.ok());
        EXPECT_EQ(audio.value->has_value(), row.gives);
        if (row.gives) {
            EXPECT_TRUE((*audio.value)->startsWith("RIFF"));
        }
        EXPECT_EQ(_sleeper.waits(), row.waits);
    }
}

TEST_F(SessionsLocalCloudTest, TheTestHookRouteInjectsMediaFaults) {
    const QString key = loadSession(u"listening-de-a1-4"_s).sections.at(1).audioKey.value();
    // Describes the same three 404s as the first row of the retry table, but as JSON sent over
    // HTTP, so the route's parsing of operation, kind, status and count is tested too.
    const QByteArray body = QJsonDocument(QJsonObject{{u"operation"_s, u"Media"_s},
                                                      {u"kind"_s, u"httpStatus"_s},
                                                      {u"status"_s, 404},
                                                      {u"count"_s, 3}})
                                .toJson(QJsonDocument::Compact);
    ASSERT_EQ(_cloud.post(u"/__test/inject"_s, body).status, 200);
    auto repo = listening();
    const auto audio = runTask(repo.fetchAudio(key));
    ASSERT_TRUE(audio.ok());
    EXPECT_EQ(*audio.value, std::nullopt);
    EXPECT_EQ(_sleeper.waits().size(), 3U);
}

TEST_F(SessionsLocalCloudTest, MediaAddressesAreSignedAndExpire) {
    const QString key = loadSession(u"listening-es-b1-9"_s).sections.at(0).audioKey.value();
    // Built on the fixture's own cloud, so the addresses it signs are accepted by the server that
    // answers the requests.
    localcloud::MediaService media(_cloud.cloud());
    const QUrl good = media.signedUrl(key);
    EXPECT_EQ(sendRawHttp(_cloud.network(), good, "GET", {}).status, 200);

    // Changes an encoded "/0" in the query to "/1" and leaves the signature as it was, so the
    // address asks for something it was not signed for. The fully encoded query and strict mode
    // keep the percent escapes intact; decoding them would leave nothing to replace.
    QUrl tampered = good;
    tampered.setQuery(good.query(QUrl::FullyEncoded).replace(u"%2F0"_s, u"%2F1"_s),
                      QUrl::StrictMode);
    const RawHttpAnswer refused = sendRawHttp(_cloud.network(), tampered, "GET", {});
    EXPECT_EQ(refused.status, 403);
    EXPECT_TRUE(refused.body.contains("<Code>AccessDenied</Code>"));

    // 3601 seconds ahead is one second past an hour, and by then the untouched address is refused
    // as well.
    FixedClock later(
        DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + 3601'000, true));
    _cloud.cloud().setClock(later);
    EXPECT_EQ(sendRawHttp(_cloud.network(), good, "GET", {}).status, 403);
    // Back to real time, so that the 404 and 405 below come from the key and the method, not from
    // an expired address.
    _cloud.cloud().setClock(SystemClock::instance());

    // A correctly signed address for a key without audio passes the signature check and is
    // answered with 404, not 403.
    EXPECT_EQ(
        sendRawHttp(_cloud.network(), media.signedUrl(u"listening/none/7"_s), "GET", {}).status,
        404);
    EXPECT_EQ(sendRawHttp(_cloud.network(), good, "POST", "x").status, 405);
}

TEST_F(SessionsLocalCloudTest, AKeyOfNoSectionHasNoAddress) {
    auto repo = listening();
    // Unlike a 404 from the media route, a key that belongs to no section ends the fetch at once,
    // with no waits and no error.
    const auto audio = runTask(repo.fetchAudio(u"listening/unknown/5"_s));
    ASSERT_TRUE(audio.ok());
    EXPECT_EQ(*audio.value, std::nullopt);
    EXPECT_TRUE(_sleeper.waits().empty());
}

TEST_F(SessionsLocalCloudTest, AReadingSessionLoadsAndItsResultIsRecorded) {
    FixedCurrentUser user(u"user-1"_s);
    AmplifyReadingRepository reading(*_client, user);
    const auto loaded = runTask(reading.getSessionById(u"reading-fr-b1-3"_s));
    ASSERT_TRUE(loaded.ok());
    ASSERT_TRUE(loaded.value->has_value());
    const ReadingSession &session = **loaded.value;
    EXPECT_EQ(session.targetLanguage, u"fr"_s);
    EXPECT_EQ(session.questions.size(), 3);
    EXPECT_EQ(session.status, u"READY"_s);

    ASSERT_TRUE(runTask(reading.submitAnswers(session.id, 67, session.targetLanguage)).ok());
    // With no user signed in, submitting still succeeds but must store nothing. The different
    // score, 10 against 67, would show which submission wrote a row.
    user.setSub(QString());
    ASSERT_TRUE(runTask(reading.submitAnswers(session.id, 10, session.targetLanguage)).ok());

    // Needs no filter or ordering, since the table is expected to hold a single row.
    auto rows = _cloud.cloud().store().database().prepare(
        "SELECT owner, content_id, activity_type, score, target_language, title, metadata "
        "FROM activity_history");
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.text(0), u"user-1"_s);
    EXPECT_EQ(rows.text(1), u"reading-fr-b1-3"_s);
    EXPECT_EQ(rows.text(2), u"reading"_s);
    EXPECT_EQ(rows.integer(3), 67);
    EXPECT_EQ(rows.text(4), u"fr"_s);
    EXPECT_EQ(rows.text(5), u"Reading Practice"_s);
    EXPECT_EQ(rows.text(6), u"{\"timeSpentSeconds\":0}"_s);
    // No second row: the submission without a user left no trace.
    EXPECT_FALSE(rows.step());
}

}  // namespace

namespace {

TEST_F(SessionsLocalCloudTest, ContentOfARoadmapJobSpeaksTheRoadmapsLanguage) {
    auto insert = _cloud.cloud().store().database().prepare(
        "INSERT INTO roadmap_records (id, owner, record) VALUES (?1, ?2, ?3)");
    // The language and level exist only inside the JSON record, so the content can be German and
    // A2 only if the backend reads that record.
    insert.bind(1, u"rm-7"_s)
        .bind(2, u"user-1"_s)
        .bind(3, u"{\"id\":\"rm-7\",\"targetLanguage\":\"de\",\"cefrLevel\":\"A2\"}"_s)
        .run();
    // The middle of this id is the roadmap's id, rm-7, where ids such as listening-es-a2-1 carry
    // the language and level themselves.
    const ListeningSession session = loadSession(u"listening-rm-7-3"_s);
    EXPECT_EQ(session.targetLanguage, u"de"_s);
    EXPECT_EQ(session.cefrLevel, u"A2"_s);
    FixedCurrentUser user(u"user-1"_s);
    AmplifyReadingRepository reading(*_client, user);
    const auto article = runTask(reading.getSessionById(u"reading-rm-7-3"_s));
    ASSERT_TRUE(article.ok() && article.value->has_value());
    EXPECT_EQ((*article.value)->targetLanguage, u"de"_s);
    // Without such a roadmap the content falls back to English.
    EXPECT_EQ(loadSession(u"listening-rm-8-3"_s).targetLanguage, u"en"_s);
}

}  // namespace
