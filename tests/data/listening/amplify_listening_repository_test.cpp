/*
 * Checks how listening sessions and their audio are fetched through a fake GraphQL client. A
 * session is taken from the disk cache if it is there; otherwise it is requested, decoded from a
 * loosely typed answer and cached once it is fully ready. Audio takes two steps per attempt,
 * asking for an address and then downloading from it, with up to three attempts. Downloads come
 * from a scripted local server and waits go to a recording sleeper.
 */
#include "data/listening/amplify_listening_repository.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/diagnostics.h"
#include "data/graphql/backend_exception.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_time.h"
#include "support/fixtures.h"
#include "support/listening_samples.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Each test gets its own temporary documents folder, so cached files do not carry over. The folder
// is declared first because the documents directory and the cache are built from it.
class AmplifyListeningRepositoryTest : public ::testing::Test {
protected:
    // The timeout is a parameter so that a test with a stalled download can shorten it.
    AmplifyListeningRepository repository(milliseconds timeout = seconds(30)) {
        return AmplifyListeningRepository(_client, _cache, _network, _sleeper, _clock, timeout);
    }
    // Answers FetchListeningContentById with the given JSON value text.
    void answerSession(const QByteArray &value) {
        // The value is captured by copy because the handler outlives this call.
        _client.setHandler([value](const GraphQLRequest &) {
            return FakeGraphQLClient::rootAnswer(u"fetchListeningContentById"_s, value);
        });
    }
    // An exception is a test failure, while "no session" comes back as an empty optional, so tests
    // can tell a rejected answer from a broken load.
    std::optional<ListeningSession> load(const QString &id = u"ls-1"_s) {
        auto repo = repository();
        const auto outcome = runTask(repo.getSessionById(id));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.value.value_or(std::nullopt);
    }
    // Repeats the cache's file layout, so a change of folder or suffix there must be made here
    // too.
    bool cachedOnDisk(const QString &id) const {
        return QFile::exists(_root.path() + u"/listening_sessions/" + id + u".json");
    }

    QTemporaryDir _root;
    FixedDocumentsDirectory _documents{_root.path()};
    ListeningCacheService _cache{_documents};
    FakeGraphQLClient _client;
    QNetworkAccessManager _network;
    // Keeps the requested waits for comparison with the retry rules.
    RecordingSleeper _sleeper;
    // The 750 milliseconds show that default timestamps are cut to whole seconds.
    FixedClock _clock{DateTime::utc(2024, 5, 1, 10, 0, 0, 750)};
};

// A section that is ready, with audio.
QByteArray readySection() { return readFixture(u"sessions/ready_section.json"_s).trimmed(); }

// The sections are pasted in unquoted, so a caller can pass an array, an empty one or any other
// JSON value.
QByteArray sessionJson(const QByteArray &status, const QByteArray &sections) {
    return R"({"id":"ls-1","status":")" + status + R"(","sections":)" + sections + "}";
}

TEST_F(AmplifyListeningRepositoryTest, ACachedSessionIsGivenWithoutAnyRequest) {
    ListeningSession generating = sampleListeningSession();
    // The repository would not cache this status itself. Storing it by hand shows that a cached
    // session is returned as it is, with no second look at its status.
    generating.status = u"AUDIO_GENERATING"_s;
    ASSERT_TRUE(runTask(_cache.cacheSession(generating)).ok());
    EXPECT_EQ(load(), generating);
    EXPECT_TRUE(_client.sent().isEmpty());
}

TEST_F(AmplifyListeningRepositoryTest, OnlyFullyReadySessionsAreCached) {
    // A session is cached only with status READY, at least one section, and each section ready, in
    // any letter case. SCRIPT_READY stays out even when its only section is ready.
    const struct {
        const char *why;
        QByteArray answer;
        bool cached;
    } cases[] = {
        {"ready", sessionJson("READY", "[" + readySection() + "]"), true},
        {"sections ready in lower case",
         sessionJson("READY", R"([{"status":"ready"},{"status":"Ready"}])"), true},
        {"still generating audio", sessionJson("AUDIO_GENERATING", "[" + readySection() + "]"),
         false},
        {"generating in lower case", sessionJson("audio_generating", "[" + readySection() + "]"),
         false},
        {"script ready counts as generating",
         sessionJson("SCRIPT_READY", "[" + readySection() + "]"), false},
        {"one section pending",
         sessionJson("READY", "[" + readySection() + R"(,{"status":"pending"}])"), false},
        {"no sections", sessionJson("READY", "[]"), false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        // All cases use the same id, so a file left by an earlier case would answer the next one
        // without a request. The cache service is new as well, so nothing it may have kept can do
        // that.
        QDir(_root.path()).removeRecursively();
        ListeningCacheService fresh(_documents);
        AmplifyListeningRepository repo(_client, fresh, _network, _sleeper, _clock);
        answerSession(row.answer);
        const auto outcome = runTask(repo.getSessionById(u"ls-1"_s));
        ASSERT_TRUE(outcome.ok());
        ASSERT_TRUE(outcome.value->has_value());
        EXPECT_EQ(cachedOnDisk(u"ls-1"_s), row.cached);
    }
}

TEST_F(AmplifyListeningRepositoryTest, MapsTheLooseAnswerWithItsDefaults) {
    // The whole session arrives as text inside a JSON string. Within it the speakers, the question
    // and the question's options are text again, so decoding has to repeat at each level.
    answerSession(
        R"("{\"id\":\"ls-1\",\"status\":\"READY\",\"difficulty\":\"A2\",)"
        R"(\"usageCount\":9,\"languageDifficulty\":\"hard\",)"
        R"(\"sections\":[{\"content\":\"Hola\",\"status\":\"ready\",)"
        R"(\"speakers\":\"[{\\\"name\\\":\\\"Ana\\\"}]\",)"
        R"(\"questions\":[\"{\\\"question\\\":\\\"q\\\",\\\"options\\\":\\\"[\\\\\\\"a\\\\\\\"]\\\"}\"],)"
        R"(\"audioRetryable\":true}]}")");
    ListeningSession expected;
    expected.id = u"ls-1"_s;
    // Taken from "difficulty", since the answer has no level under another name.
    expected.cefrLevel = u"A2"_s;
    expected.contentType = u"dialog"_s;
    expected.title = u"Listening Exercise"_s;
    expected.status = u"READY"_s;
    // Missing times are filled from the clock: 10:00:00.750 becomes 10:00:00.
    expected.createdAt = u"2024-05-01T10:00:00Z"_s;
    expected.updatedAt = u"2024-05-01T10:00:00Z"_s;
    ListeningSection section;
    section.content = u"Hola"_s;
    // The answer has no transcript, so the content stands in for it.
    section.transcript = u"Hola"_s;
    section.speakers = QList<Speaker>{{u"Ana"_s, u"male"_s}};
    section.questions = {{u"q"_s, {u"a"_s}, 0, QString()}};
    // The level and the 60 seconds below are defaults; the answer gives neither.
    section.sectionLevel = u"intro"_s;
    section.estimatedDurationSeconds = 60;
    section.status = u"ready"_s;
    section.audioRetryable = true;
    expected.sections = {section};
    EXPECT_EQ(load(), expected);
}

TEST_F(AmplifyListeningRepositoryTest, SectionsSentAsTextAreDecoded) {
    // Encoded twice: the first decoding gives another JSON string, and only the second gives the
    // array.
    const QByteArray twice = R"("\"[{\\\"title\\\":\\\"A\\\",\\\"status\\\":\\\"ready\\\"}]\"")";
    answerSession(R"({"id":"ls-1","status":"READY","sections":)" + twice + "}");
    const auto session = load();
    ASSERT_TRUE(session.has_value());
    ASSERT_EQ(session->sections.size(), 1);
    EXPECT_EQ(session->sections.at(0).title, u"A"_s);

    // A new id is needed because the first session was fully ready and is now cached under its
    // own. The unreadable text becomes a placeholder section, so the section after it keeps its
    // position.
    answerSession(R"({"id":"ls-2","status":"READY","sections":["{broken",{"title":"B"}]})");
    const auto withBroken = load(u"ls-2"_s);
    ASSERT_TRUE(withBroken.has_value());
    ASSERT_EQ(withBroken->sections.size(), 2);
    const ListeningSection &fallback = withBroken->sections.at(0);
    EXPECT_EQ(fallback.status, u"pending"_s);
    EXPECT_EQ(fallback.title, QString());
    EXPECT_EQ(fallback.estimatedDurationSeconds, 60);
    EXPECT_EQ(withBroken->sections.at(1).title, u"B"_s);
}

TEST_F(AmplifyListeningRepositoryTest, AnswersThatGiveNoSession) {
    // A value of the wrong kind anywhere rejects the session as a whole, even a plain 3 among the
    // sections, whereas unreadable text there only becomes a placeholder. Id and status are
    // required, but sections may be missing, as in the stub.
    const struct {
        const char *why;
        std::optional<QByteArray> value;  // none: the answer carries GraphQL errors
        bool gives;
    } cases[] = {
        {"errors", std::nullopt, false},
        {"null field", "null", false},
        {"no sections and no id", R"({"status":"READY"})", false},
        {"no status", R"({"id":"ls-1","sections":[]})", false},
        {"title of the wrong kind", R"({"id":"ls-1","status":"READY","title":3,"sections":[]})",
         false},
        {"fractional word count",
         R"({"id":"ls-1","status":"READY","sections":[{"wordCount":2.5}]})", false},
        {"section object of the wrong kind", R"({"id":"ls-1","status":"READY","sections":[3]})",
         false},
        {"not an object", R"([1])", false},
        {"pending stub", R"({"id":"ls-1","status":"PROVISIONING"})", true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        if (row.value) {
            answerSession(*row.value);
        } else {
            _client.setHandler([](const GraphQLRequest &) {
                return FakeGraphQLClient::errorResponse({u"boom"_s}, u"Internal"_s);
            });
        }
        const auto session = load();
        EXPECT_EQ(session.has_value(), row.gives);
        if (session) {
            EXPECT_TRUE(session->sections.isEmpty());
            // Since cached sessions are returned without a request, storing the stub would hide
            // the finished session for good.
            EXPECT_FALSE(cachedOnDisk(u"ls-1"_s));
        }
    }
}

TEST_F(AmplifyListeningRepositoryTest, SendsFetchListeningContentByIdWithTheSessionId) {
    // Null is enough here, because only the request that was sent is examined.
    answerSession("null");
    (void)load(u"ls-9"_s);
    ASSERT_EQ(_client.sent().size(), 1);
    const GraphQLRequest &request = _client.sent().at(0).request;
    EXPECT_EQ(request.operationName(), u"FetchListeningContentById"_s);
    EXPECT_EQ(request.variables().toJsonText(), R"({"id":"ls-9"})");
}

TEST_F(AmplifyListeningRepositoryTest, ABackendIdThatIsNoFileNameIsGivenButNeverCached) {
    // Status and section would qualify for caching, so the id is the only thing that prevents it.
    const QByteArray escaping =
        R"({"id":"../../escape","status":"READY","sections":[)" + readySection() + "]}";
    answerSession(escaping);
    const auto session = load(u"../../escape"_s);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->id, u"../../escape"_s);
    EXPECT_EQ(QDir(_root.path() + u"/listening_sessions").entryList(QDir::Files), QStringList());
    // This is where the file would land if the id were simply joined to the cache folder: two
    // steps up from listening_sessions is beside the root.
    EXPECT_FALSE(QFile::exists(_root.path() + u"/../escape.json"));
}

// --- fetchAudio ---------------------------------------------------------------------------

class FetchAudioTest : public AmplifyListeningRepositoryTest {
protected:
    // Gives one address per request, in order, and null once the list is used up. The lambda is
    // mutable because it removes entries from its own copy of the list.
    void answerAddresses(QList<std::optional<QString>> addresses) {
        _client.setHandler([addresses](const GraphQLRequest &request) mutable {
            EXPECT_EQ(request.operationName(), u"GetAudioUrl"_s);
            const auto next = addresses.isEmpty() ? std::nullopt : addresses.takeFirst();
            return FakeGraphQLClient::rootAnswer(
                u"getAudioUrl"_s, next ? OrderedJson(*next).toJsonText() : QByteArray("null"));
        });
    }
};

TEST_F(FetchAudioTest, RetryRulesFollowTheAnswers) {
    const QByteArray audio = "RIFF" + QByteArray(200, 'x');
    // 37 characters of markup and 23 spaces make 60, the same length as the plain body below, so
    // the two differ only in their marks and not in size.
    const QByteArray xmlError = "<Error><Code>NoSuchKey</Code></Error>" + QByteArray(23, ' ');
    const QByteArray plainShort(60, 'z');
    using Reply = ScriptedHttpServer::Reply;
    // A 404 or 403 is followed by a wait of as many seconds as the attempt's number, even after
    // the third and last attempt. A 500, an error body or a timeout leads straight to the next
    // attempt.
    const struct {
        const char *why;
        QList<Reply> replies;
        std::optional<QByteArray> result;
        std::vector<milliseconds> waits;
        int requests;
    } cases[] = {
        {"first answer", {{200, audio}}, audio, {}, 1},
        {"short XML error body is a failed attempt", {{200, xmlError}, {200, audio}}, audio, {}, 2},
        {"xml declaration", {{200, "<?xml version=\"1.0\"?>"}, {200, audio}}, audio, {}, 2},
        {"short body without the marks is the answer", {{200, plainShort}}, plainShort, {}, 1},
        {"three 404s wait 1, 2 and 3 seconds",
         {{404, {}}, {404, {}}, {404, {}}},
         std::nullopt,
         {seconds(1), seconds(2), seconds(3)},
         3},
        {"403 waits before the next attempt",
         {{403, "denied"}, {200, audio}},
         audio,
         {seconds(1)},
         2},
        {"500 is retried at once", {{500, {}}, {200, audio}}, audio, {}, 2},
        {"a stalled transfer times out and counts as an attempt",
         {{200, {}, true}, {200, audio}},
         audio,
         {},
         2},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        ScriptedHttpServer server(row.replies);
        // The query makes the address a credential in itself, so it is what the log checks below
        // look for.
        const QString address = server.url(u"/media/a.wav?expires=1&signature=s3cr3t"_s).toString();
        // Three addresses, since each attempt asks for a new one.
        answerAddresses({address, address, address});
        _sleeper = RecordingSleeper();
        // 300 milliseconds keep the stalled case short; the default would hold it for 30 seconds.
        auto repo = repository(milliseconds(300));
        // Set up before the fetch so that each line logged during it is captured.
        diag::ScopedCapture log;
        const auto outcome = runTask(repo.fetchAudio(u"k0"_s));
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(*outcome.value, row.result);
        EXPECT_EQ(_sleeper.waits(), row.waits);
        EXPECT_EQ(server.requestCount(), row.requests);
        // Neither the path nor the query of the address may reach the log, on success or on
        // failure.
        for (const QString &line : log.lines()) {
            EXPECT_FALSE(line.contains(u"signature")) << line.toStdString();
            EXPECT_FALSE(line.contains(u"/media/")) << line.toStdString();
        }
    }
}

TEST_F(FetchAudioTest, AddressesThatCannotBeUsedAreFailedAttempts) {
    // One server serves all cases and its request count adds up. Only the last case reaches it, so
    // a case that downloads must not be put before the others.
    ScriptedHttpServer server({{200, "RIFFdata"}});
    const QString good = server.url(u"/media/a.wav"_s).toString();
    const struct {
        const char *why;
        QList<std::optional<QString>> addresses;
        std::optional<QByteArray> result;
        int requests;
    } cases[] = {
        {"no address three times", {std::nullopt, std::nullopt, std::nullopt}, std::nullopt, 0},
        {"plain http off this machine",
         {u"http://example.com/a.wav"_s, std::nullopt, std::nullopt},
         std::nullopt,
         0},
        {"a file address",
         {u"file:///etc/passwd"_s, std::nullopt, good},
         QByteArray("RIFFdata"),
         1},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        answerAddresses(row.addresses);
        // The client keeps the requests of earlier cases, so the number for this one is a
        // difference.
        const int before = static_cast<int>(_client.sent().size());
        auto repo = repository();
        const auto outcome = runTask(repo.fetchAudio(u"k0"_s));
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(*outcome.value, row.result);
        // A missing or refused address uses up an attempt just as a failed download does, so three
        // requests are sent each time.
        EXPECT_EQ(_client.sent().size() - before, 3);
        EXPECT_EQ(server.requestCount(), row.requests);
        // Waits belong to certain download answers; without a usable address the next attempt
        // starts at once.
        EXPECT_TRUE(_sleeper.waits().empty());
    }
}

TEST_F(FetchAudioTest, GraphQLFailuresAreFailedAttempts) {
    ScriptedHttpServer server({{200, "RIFFdata"}});
    int calls = 0;
    const QString address = server.url(u"/media/a.wav"_s).toString();
    // The first call throws, the second returns GraphQL errors and the third gives an address, so
    // both kinds of failure must be survived within the three attempts. Capturing by reference
    // lets the test read the final count.
    _client.setHandler([&](const GraphQLRequest &request) {
        EXPECT_EQ(request.variables().toJsonText(), R"({"key":"k0"})");
        if (++calls == 1) throw NetworkException(u"refused"_s);
        if (calls == 2) return FakeGraphQLClient::errorResponse({u"nope"_s});
        return FakeGraphQLClient::rootAnswer(u"getAudioUrl"_s, OrderedJson(address).toJsonText());
    });
    auto repo = repository();
    const auto outcome = runTask(repo.fetchAudio(u"k0"_s));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(*outcome.value, QByteArray("RIFFdata"));
    EXPECT_EQ(calls, 3);
}

}  // namespace
