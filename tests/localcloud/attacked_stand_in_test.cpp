// The holes found when the stand-in was attacked: request sizes, slow and idle connections,
// deep documents, code guessing, sign-out timing and revoked tokens, forged log lines, password
// work that stalled every other caller and a lock-out that a restart forgot.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <optional>

#include "core/clock.h"
#include "core/diagnostics.h"
#include "data/auth/jwt_claims.h"
#include "data/database/sqlite.h"
#include "localcloud/cloud_store.h"
#include "localcloud/graphql/graphql_query.h"
#include "localcloud/local_cloud_server.h"
#include "localcloud/log_line.h"
#include "localcloud/user_pool/user_pool.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"

namespace attacked_stand_in_test {

using namespace localcloud;
using namespace Qt::StringLiterals;

namespace {

const QString kAttackedStandInEmail = u"ada@example.com"_s;
// Shared by the sign-up and sign-in helpers, so a sign-in with it counts as the right password.
const QString kPassword = u"correct horse battery"_s;

// Server and clients share this thread, so waiting has to run the event loop, here in slices of 5
// ms. The condition is tested before the deadline: one that already holds returns true at once,
// and false means that the time ran out.
template <typename Predicate>
bool spinUntil(Predicate done, int timeoutMs = 10'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// What a raw client saw: everything the server sent, and whether it then closed.
struct RawExchange {
    QByteArray received;
    bool closedByServer = false;

    // The status line begins with the nine characters of "HTTP/1.1 ", so the code is at positions
    // 9 to 11. Gives 0 while nothing has arrived or when the text starts differently, and reads
    // the first answer when there are several.
    [[nodiscard]] int status() const {
        if (!received.startsWith("HTTP/1.1 ")) return 0;
        return received.mid(9, 3).toInt();
    }
    // Counts status lines, which tells whether a second request on the same connection was
    // answered too.
    [[nodiscard]] int answers() const { return static_cast<int>(received.count("HTTP/1.1 ")); }
};

// Writes `bytes` on one connection and reads until the server closes it or `enough` holds.
RawExchange rawExchange(quint16 port, const QList<QByteArray> &writes,
                        const std::function<bool(const QByteArray &)> &enough = {}) {
    // Declared first, so the socket's last signals (at its destruction) still find it.
    RawExchange exchange;
    QTcpSocket socket;
    QObject::connect(&socket, &QTcpSocket::readyRead,
                     [&] { exchange.received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { exchange.closedByServer = true; });
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // Without a connection the result is empty, so its status is 0 and it does not count as closed
    // by the server.
    if (!spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return {};
    for (const QByteArray &bytes : writes) {
        // Each part is flushed before the next is written, so the server can react between them,
        // for instance to a chunk that passes the limit.
        socket.write(bytes);
        // The server may close on an early part; later writes then simply fail.
        spinUntil([&] { return socket.bytesToWrite() == 0 || exchange.closedByServer; }, 2000);
        if (exchange.closedByServer) break;
    }
    // Without `enough` this waits for the server to close, up to 5 seconds. A test that expects
    // the connection to stay open passes a condition, or it would sit out the whole time.
    spinUntil([&] { return exchange.closedByServer || (enough && enough(exchange.received)); },
              5000);
    exchange.received += socket.readAll();
    return exchange;
}

// Adds no length and checks nothing, so callers pass each header that matters, malformed ones
// included. The empty line at the end closes the head; a body has to be appended by the caller.
QByteArray head(const QByteArray &path, const QList<QByteArray> &headers) {
    QByteArray text = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray &header : headers) text += header + "\r\n";
    return text + "\r\n";
}

class AttackedStandInTest : public ::testing::Test {
protected:
    // The body is taken by value, so adding the client id leaves the caller's object alone. The
    // action travels in the X-Amz-Target header and not in the path, which is why the path can
    // vary.
    RawHttpAnswer pool(const QByteArray &action, QJsonObject body,
                       const QString &path = u"/userpool"_s) {
        body.insert(u"ClientId"_s, lc.cloud().userPoolClientId());
        return lc.post(path, QJsonDocument(body).toJson(QJsonDocument::Compact),
                       {{"Content-Type", "application/x-amz-json-1.1"},
                        {"X-Amz-Target", "AWSCognitoIdentityProviderService." + action}});
    }
    // Keeps the last message with this purpose, which is the newest when the outbox lists messages
    // in sending order. Gives an empty string when none matches.
    QString lastCode(const QString &purpose) {
        const RawHttpAnswer answer =
            lc.post(u"/__test/outbox"_s,
                    QJsonDocument(QJsonObject{{u"email"_s, kAttackedStandInEmail}}).toJson());
        QString code;
        for (const QJsonValue &message : answer.json().value(u"messages").toArray())
            if (message[u"purpose"] == purpose) code = message[u"code"].toString();
        return code;
    }
    // The code is read from the outbox once the sign-up has been answered, since the sign-up is
    // what sends it. The assertions end this helper alone, so a failure here shows up again in the
    // calling test.
    void signUpConfirmed() {
        ASSERT_EQ(
            pool("SignUp", {{u"Username"_s, kAttackedStandInEmail}, {u"Password"_s, kPassword}})
                .status,
            200);
        ASSERT_EQ(pool("ConfirmSignUp", {{u"Username"_s, kAttackedStandInEmail},
                                         {u"ConfirmationCode"_s, lastCode(u"signUp"_s)}})
                      .status,
                  200);
    }
    // A refused sign-in has no AuthenticationResult, so the result is then an empty object;
    // callers can test it with isEmpty().
    QJsonObject signIn() {
        return pool("InitiateAuth",
                    {{u"AuthFlow"_s, u"USER_PASSWORD_AUTH"_s},
                     {u"AuthParameters"_s, QJsonObject{{u"USERNAME"_s, kAttackedStandInEmail},
                                                       {u"PASSWORD"_s, kPassword}}}})
            .json()
            .value(u"AuthenticationResult")
            .toObject();
    }
    // Gives an empty string for an answer without an error, which is why a success is compared
    // with QString().
    static QString errorType(const RawHttpAnswer &answer) {
        return answer.json().value(u"__type").toString();
    }

    LocalCloudFixture lc;
};

// ---------------------------------------------------------------------------------------------
// Request sizes

TEST_F(AttackedStandInTest, RefusesABodyDeclaredTooLargeBeforeReadingIt) {
    for (const QByteArray path : {"/graphql", "/userpool", "/__test/reset", "/nowhere"}) {
        SCOPED_TRACE(path.toStdString());
        // Only the head is sent, announcing 100 MiB, so an answer at all shows that the server did
        // not wait for the body. The unknown path gets the same 413, so the size is judged before
        // the route.
        const RawExchange exchange =
            rawExchange(lc.cloud().port(), {head(path, {"Content-Length: 104857600"})});
        EXPECT_EQ(exchange.status(), 413) << exchange.received.toStdString();
        EXPECT_TRUE(exchange.received.contains("Connection: close"));
        EXPECT_TRUE(exchange.closedByServer);
    }
}

TEST_F(AttackedStandInTest, StopsReadingAChunkedBodyOnceItPassesTheLimit) {
    const QByteArray chunk = QByteArray(256 * 1024, 'x');
    // A chunk is its size in hexadecimal, a line break, the data and another line break: 256 KiB
    // is 262144 bytes, written as 40000. Four of them make exactly 1 MiB, so the limit is passed
    // with the fifth.
    const QByteArray framed = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    QList<QByteArray> writes{head("/graphql", {"Transfer-Encoding: chunked"})};
    for (int i = 0; i < 8; ++i) writes.append(framed);  // 2 MiB against a 1 MiB limit
    writes.append("0\r\n\r\n");
    const RawExchange exchange = rawExchange(lc.cloud().port(), writes);
    EXPECT_EQ(exchange.status(), 413);
    EXPECT_TRUE(exchange.closedByServer);

    // A chunked body within the limit is read whole.
    const QByteArray body = R"({"operation":"Echo","kind":"drop","count":2})";
    // The body is cut after five bytes, in the middle of the first key, so it parses only if the
    // chunks are joined. The count of 2 lies in the second chunk, and the pending calls below show
    // that it arrived.
    const RawExchange small = rawExchange(
        lc.cloud().port(),
        {head("/__test/inject", {"Transfer-Encoding: chunked"}), "5\r\n" + body.first(5) + "\r\n",
         QByteArray::number(body.size() - 5, 16) + "\r\n" + body.mid(5) + "\r\n0\r\n\r\n"},
        [](const QByteArray &received) { return received.contains("}"); });
    EXPECT_EQ(small.status(), 200) << small.received.toStdString();
    EXPECT_EQ(lc.cloud().faults().pendingCalls(u"Echo"_s), 2);
}

TEST_F(AttackedStandInTest, AnswersAnOversizedHeadWith431AndClosesCleanly) {
    // The padding alone is 300 KiB. A second, valid request follows on the same connection and
    // must not be answered, hence the single answer expected below.
    const QByteArray huge = "X-Padding: " + QByteArray(300 * 1024, 'a');
    const RawExchange exchange =
        rawExchange(lc.cloud().port(), {head("/graphql", {huge, "Content-Length: 0"}),
                                        head("/__test/reset", {"Content-Length: 0"})});
    EXPECT_EQ(exchange.status(), 431) << exchange.received.left(200).toStdString();
    EXPECT_EQ(exchange.answers(), 1);
    EXPECT_TRUE(exchange.received.contains("Connection: close"));
    EXPECT_TRUE(exchange.closedByServer);
    // And the server goes on serving.
    EXPECT_EQ(lc.post(u"/__test/reset"_s, {}).status, 200);
}

TEST_F(AttackedStandInTest, RefusesMalformedRequestsAndKeepsGoodConnectionsAlive) {
    // Each of these either leaves it unclear where the request ends or is not a request the server
    // can read. Bytes after it could not be told apart from a next request, so the connection has
    // to close along with the 400.
    const struct {
        const char *name;
        QByteArray request;
        int status;
    } refused[] = {
        {"no version", "POST /graphql\r\n\r\n", 400},
        {"length and chunked at once",
         head("/graphql", {"Content-Length: 4", "Transfer-Encoding: chunked"}), 400},
        {"two different lengths", head("/graphql", {"Content-Length: 4", "Content-Length: 5"}),
         400},
        {"length not a number", head("/graphql", {"Content-Length: 4x"}), 400},
        {"bad chunk size", head("/graphql", {"Transfer-Encoding: chunked"}) + "zz\r\n", 400},
        {"other encoding", head("/graphql", {"Transfer-Encoding: gzip"}), 400},
        {"space before the colon", head("/graphql", {"Content-Length : 0"}), 400},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\n", 400},
    };
    for (const auto &entry : refused) {
        SCOPED_TRACE(entry.name);
        const RawExchange exchange = rawExchange(lc.cloud().port(), {entry.request});
        EXPECT_EQ(exchange.status(), entry.status) << exchange.received.toStdString();
        EXPECT_TRUE(exchange.closedByServer);
    }

    // Two requests in one write, answered in order on the same connection.
    const QByteArray reset = head("/__test/reset", {"Content-Length: 2"}) + "{}";
    // Both requests arrive in a single write, so the server has to keep the bytes left over from
    // the first and read them as the second. The wait stops at the second 200, and the connection
    // must still be open then.
    const RawExchange pipelined =
        rawExchange(lc.cloud().port(), {reset + reset},
                    [](const QByteArray &received) { return received.count("HTTP/1.1 200") == 2; });
    EXPECT_EQ(pipelined.answers(), 2);
    EXPECT_FALSE(pipelined.closedByServer);
}

// ---------------------------------------------------------------------------------------------
// Slow and idle connections

// A server with one route that answers at once, and a short head time.
class SlowConnectionsTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port, and listenOnLoopback() gives back the one in use.
    // The tests check that it is not 0 before they connect.
    SlowConnectionsTest() {
        server.setHeadTime(std::chrono::milliseconds(kHeadTimeMs));
        server.addRoute(u"/ping"_s, [](const HttpCall &) {
            return RouteOutcome::answerWith(HttpAnswer::json({{u"pong"_s, true}}));
        });
        port = server.listenOnLoopback(0);
    }

    // Connections that each get `start` written once connected; they count their closing.
    void open(int count, const QByteArray &start) {
        // QTcpSocket keeps what is written before the connection is up and sends it afterwards, so
        // no wait is needed here. With an empty `start` the client connects and stays silent.
        for (int i = 0; i < count; ++i) {
            auto &socket = sockets.emplace_back(std::make_unique<QTcpSocket>());
            QObject::connect(socket.get(), &QTcpSocket::disconnected, [this] { ++closed; });
            socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
            if (!start.isEmpty()) socket->write(start);
        }
    }

    static constexpr int kHeadTimeMs = 1000;
    // Asks the server to close after the answer, so rawExchange() ends by itself without a
    // condition.
    static inline const QByteArray kPing =
        "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // Declared before the sockets, so the client sockets are destroyed first and the server after
    // them.
    LocalCloudServer server;
    quint16 port = 0;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    int closed = 0;
};

TEST_F(SlowConnectionsTest, ClosesConnectionsWithoutAWholeHeadInTimeAndServesOthersMeanwhile) {
    ASSERT_NE(port, 0);
    constexpr int kEach = 10;
    open(kEach, {});                                                    // silent
    open(kEach, "POST /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n");          // a partial head
    open(kEach, "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");       // idle after an answer
    open(kEach, "POST /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");  // a byte at a time
    QTimer dribble;
    QObject::connect(&dribble, &QTimer::timeout, [&] {
        // Indices 30 to 39 are the fourth group. A byte every 50 ms keeps those connections busy,
        // so they are closed in time only if the limit covers the whole head and does not start
        // anew with each byte.
        for (int i = 3 * kEach; i < 4 * kEach; ++i)
            if (sockets[i]->state() == QAbstractSocket::ConnectedState) sockets[i]->write("a");
    });
    dribble.start(50);

    // A whole request on a new connection is answered while those are held.
    QElapsedTimer elapsed;
    elapsed.start();
    const RawExchange ping = rawExchange(port, {kPing});
    EXPECT_EQ(ping.status(), 200) << ping.received.toStdString();
    // The ping has to be back within the head time. That also makes the next check meaningful: no
    // connection is due yet, so the 40 were still held while it was answered.
    EXPECT_LT(elapsed.elapsed(), kHeadTimeMs);
    EXPECT_EQ(closed, 0);

    // The third group is among those counted: once it has its answer, the wait for a next request
    // is limited in the same way.
    ASSERT_TRUE(spinUntil([&] { return closed == 4 * kEach; }, 10 * kHeadTimeMs))
        << closed << " of " << 4 * kEach << " closed";
    // Indices 20 to 29 are the connections that had sent a whole request. What they received stays
    // readable after the close, and it has to be a proper answer.
    for (int i = 2 * kEach; i < 3 * kEach; ++i)
        EXPECT_TRUE(sockets[i]->readAll().startsWith("HTTP/1.1 200 OK"));
}

// A client reading a large answer: more than both ends' socket buffers hold (the client's kept
// small), so most of it waits in the server while the client reads `bytesPerTick` every 10 ms
// (none while it is 0). Client and server share this thread, so a loaded machine that holds
// the thread back stops both; the head time is long enough that such a pause is not taken for
// a client that stopped reading.
struct LargeAnswerReader {
    static constexpr int kHeadMs = 1000;
    // One static copy of 8 MiB serves both as the answer and as the text to compare with, so the
    // two cannot differ.
    static const QByteArray &body() {
        static const QByteArray kBody(8 * 1024 * 1024, 'm');
        return kBody;
    }

    LargeAnswerReader(LocalCloudServer &server, quint16 port) {
        server.setHeadTime(std::chrono::milliseconds(kHeadMs));
        server.addRoute(u"/large"_s, [](const HttpCall &) {
            HttpAnswer answer;
            answer.body = body();
            answer.contentType = "application/octet-stream";
            return RouteOutcome::answerWith(answer);
        });
        // Without this limit Qt would take the data from the system as fast as it comes and keep
        // it in its own buffer, and the server would see a quick client.
        socket.setReadBufferSize(64 * 1024);
        QObject::connect(&socket, &QTcpSocket::connected, [this] {
            // Set once connected, because the option needs the system socket to exist.
            socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
        });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closedByServer = true; });
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        socket.write("GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // Reading is driven by this timer alone. With `bytesPerTick` at 0 nothing is taken, the
        // buffers fill and the server can no longer send.
        QObject::connect(&reader, &QTimer::timeout,
                         [this] { received += socket.read(bytesPerTick); });
        reader.start(10);
    }
    // The 4 is the length of the empty line that ends the head. Without it in the data the head is
    // incomplete and the answer cannot be whole.
    [[nodiscard]] bool whole() const {
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        return headEnd >= 0 && received.size() >= headEnd + 4 + body().size();
    }

    QTcpSocket socket;
    QTimer reader;
    QByteArray received;
    // At 32 KiB a tick the 8 MiB take 256 ticks of 10 ms, about 2.6 seconds, against a head time
    // of 1 second.
    qint64 bytesPerTick = 32 * 1024;
    bool closedByServer = false;
};

// The head time of the next request runs from when the answer went out: a large answer that the
// client reads slowly for longer than that arrives whole.
TEST_F(SlowConnectionsTest, KeepsAConnectionWhileItsClientReadsALargeAnswerSlowly) {
    ASSERT_NE(port, 0);
    QElapsedTimer elapsed;
    elapsed.start();
    LargeAnswerReader client(server, port);
    // Also ends when the server closes early, so a cut answer fails the checks below at once and
    // not after a minute.
    ASSERT_TRUE(spinUntil([&] { return client.whole() || client.closedByServer; }, 60'000));
    client.received += client.socket.readAll();
    // 32 KB every 10 ms: well past the head time before the last byte is read.
    EXPECT_GT(elapsed.elapsed(), 2 * LargeAnswerReader::kHeadMs);
    ASSERT_TRUE(client.received.startsWith("HTTP/1.1 200 OK"))
        << client.received.left(200).toStdString();
    EXPECT_EQ(client.received.mid(client.received.indexOf("\r\n\r\n") + 4),
              LargeAnswerReader::body());
}

// A client that stops taking its answer for longer than the head time would hold the connection
// for good: it is cut, though the answer is not out yet.
TEST_F(SlowConnectionsTest, ClosesAConnectionWhoseClientStopsReadingItsAnswer) {
    ASSERT_NE(port, 0);
    LargeAnswerReader client(server, port);
    // The pause must fall inside the answer. Stopping before its first bytes would test the time
    // for the head instead.
    ASSERT_TRUE(spinUntil([&] { return client.received.startsWith("HTTP/1.1 200 OK"); }));
    client.bytesPerTick = 0;
    QElapsedTimer paused;
    paused.start();
    spinUntil([&] { return paused.elapsed() > 3 * LargeAnswerReader::kHeadMs; });
    // With its read buffer full the socket does not watch the connection, so the client has to
    // read on before it can notice the close.
    client.bytesPerTick = 32 * 1024;
    EXPECT_TRUE(spinUntil([&] { return client.closedByServer; }, 30'000));
    // A closed connection alone could also follow a complete answer; the missing bytes show that
    // it was cut midway.
    EXPECT_FALSE(client.whole());
}

// Once the descriptors run out the listener cannot accept; connections closed for their late
// heads give them back, and it accepts again.
TEST_F(SlowConnectionsTest, AcceptsAgainOnceDescriptorsComeBack) {
    ASSERT_NE(port, 0);
    // Long enough that they are still held when the descriptors run out.
    server.setHeadTime(3 * std::chrono::milliseconds(kHeadTimeMs));
    open(10, "POST /ping HTTP/1.1\r\n");
    // Answered in turn after them, so the server has accepted them all.
    ASSERT_EQ(rawExchange(port, {kPing}).status(), 200);
    // Every descriptor taken but one, which the client's side of one more connection gets:
    // the server has none left to accept it with.
    rlimit saved{};
    // Saved to be put back at the end, as the limit applies to the whole process and so to the
    // tests that follow.
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // Lowers the limit to the number of open descriptors plus 16, so a few duplicates are enough
    // to use them up. The open ones are counted by listing the process's own descriptor folder.
    tight.rlim_cur =
        QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() + 16;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    QList<int> fillers;
    // dup() gives -1 once the limit is reached, which ends the loop. The last duplicate is then
    // closed again to leave exactly one descriptor.
    for (int filler = dup(0); filler >= 0; filler = dup(0)) fillers.append(filler);
    ::close(fillers.takeLast());

    // Declared outside the block, so it outlives the socket whose signal writes into it.
    RawExchange ping;
    {
        QTcpSocket socket;
        QObject::connect(&socket, &QTcpSocket::readyRead,
                         [&] { ping.received += socket.readAll(); });
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        socket.write(kPing);
        // The system completes the connection before the server accepts it, so the request can
        // wait there. An answer becomes possible once the head time of the ten has run out, about
        // 3 seconds, and their descriptors are back.
        spinUntil([&] { return ping.status() != 0; }, 10 * kHeadTimeMs);
    }
    // The duplicates and the old limit are given back before the checks on the ping, so a failed
    // check does not leave later tests short of descriptors.
    for (const int filler : fillers) ::close(filler);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(ping.status(), 200) << ping.received.toStdString();
    // The first descriptor given back is enough for the ping; the other closings may still be
    // on their way to this side.
    EXPECT_TRUE(spinUntil([&] { return closed == 10; }, 10 * kHeadTimeMs)) << closed << " closed";
}

// ---------------------------------------------------------------------------------------------
// GraphQL documents

QString repeated(QStringView piece, qsizetype times) { return piece.toString().repeated(times); }

TEST_F(AttackedStandInTest, RefusesADocumentPastTheDepthOrLengthLimitWithAGraphQLError) {
    constexpr int kDepth = GraphQLQuery::kMaxDepth;
    const QString echo = u"query Echo { echo }"_s;
    // For a depth of 2 this writes "query Echo {a{a}}": the number of opening braces is the depth.
    const auto selections = [&](qsizetype depth) -> QString {
        return u"query Echo "_s + repeated(u"{a", depth) + repeated(u"}", depth);
    };
    // The root selection set is the first level.
    const QString list =
        u"query Echo { echo(v: "_s + repeated(u"[", kDepth) + repeated(u"]", kDepth) + u") }"_s;
    // The root selection set is one level already, so 32 nested objects reach level 33, one too
    // many. The list above is built the same way.
    const QString object = u"query Echo { echo(v: "_s + repeated(u"{v:", kDepth) + u"1" +
                           repeated(u"}", kDepth) + u") }"_s;
    // A variable type stands outside the selection set and gets no level from it, so it needs 33
    // brackets of its own to pass the limit.
    const QString type = u"query Echo($v: "_s + repeated(u"[", kDepth + 1) + u"Int" +
                         repeated(u"]", kDepth + 1) + u") { echo }"_s;
    // Filled with blanks to exactly the permitted length. One blank more must be refused, although
    // the query itself stays as short as before.
    const QString padded = echo + QString(GraphQLQuery::kMaxDocumentLength - echo.size(), u' ');
    const struct {
        const char *name;
        QString document;
        QString message;
    } refused[] = {
        {"selections nested 20,000 deep", selections(20'000), u"nests deeper than 32 levels"_s},
        {"selections one level too deep", selections(kDepth + 1), u"nests deeper than 32"_s},
        {"a list value one level too deep", list, u"nests deeper than 32"_s},
        {"an input object one level too deep", object, u"nests deeper than 32"_s},
        {"a variable type one level too deep", type, u"nests deeper than 32"_s},
        {"one character too long", padded + u' ', u"longer than 65536 characters"_s},
    };
    for (const auto &entry : refused) {
        SCOPED_TRACE(entry.name);
        const QByteArray body = QJsonDocument(QJsonObject{{u"query"_s, entry.document},
                                                          {u"operationName"_s, u"Echo"_s}})
                                    .toJson(QJsonDocument::Compact);
        const RawHttpAnswer answer = lc.post(u"/graphql"_s, body, lc.tokenHeaders(u"user-1"_s));
        // The refusal is a GraphQL error inside an ordinary answer, so the HTTP status stays 200.
        // The assertion also catches a server that did not get through the document.
        ASSERT_EQ(answer.status, 200) << answer.body.left(300).toStdString();
        const QJsonObject error = answer.json().value(u"errors").toArray().at(0).toObject();
        EXPECT_TRUE(answer.json().value(u"data").isNull());
        EXPECT_EQ(error.value(u"errorType").toString(), u"ValidationError");
        EXPECT_TRUE(error.value(u"message").toString().contains(entry.message))
            << error.value(u"message").toString().toStdString();
    }
    // At the limits a document still reads, and the stand-in goes on serving.
    EXPECT_NO_THROW((void)GraphQLQuery::parse(selections(kDepth)));
    EXPECT_NO_THROW((void)GraphQLQuery::parse(padded));
    EXPECT_EQ(lc.post(u"/__test/reset"_s, {}).status, 200);
}

// ---------------------------------------------------------------------------------------------
// The user pool

TEST_F(AttackedStandInTest, ServesThePoolAtThePathThePublicSdkUses) {
    // The path ends in a slash here, unlike the one the helper uses by default, and has to lead to
    // the same service.
    const RawHttpAnswer answer =
        pool("SignUp", {{u"Username"_s, kAttackedStandInEmail}, {u"Password"_s, kPassword}},
             u"/userpool/"_s);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_FALSE(answer.json().value(u"UserSub").toString().isEmpty());
}

TEST_F(AttackedStandInTest, NewCodesDoNotResetTheCountOfWrongOnes) {
    // The clock stands still unless moved, so the lock-out cannot run out while the guesses are
    // made.
    FixedClock clock(DateTime::utc(2025, 3, 1, 9));
    lc.cloud().setClock(clock);
    ASSERT_EQ(
        pool("SignUp", {{u"Username"_s, kAttackedStandInEmail}, {u"Password"_s, kPassword}}).status,
        200);
    // Gives the error type, which is empty when the code was accepted.
    const auto confirm = [&](const QString &code) {
        return errorType(pool("ConfirmSignUp", {{u"Username"_s, kAttackedStandInEmail},
                                                {u"ConfirmationCode"_s, code}}));
    };
    // Uses 000000 unless that happens to be the right code, and 000001 then, so the guess is wrong
    // in either case.
    const auto wrongCode = [&] {
        const QString right = lastCode(u"signUp"_s);
        return right == u"000000" ? u"000001"_s : u"000000"_s;
    };
    // A new code is requested after each wrong guess. If the count belonged to the code and not to
    // the account, it would start over each time and the limit would not be reached.
    for (int guess = 0; guess < UserPool::kMaxCodeAttempts; ++guess) {
        SCOPED_TRACE(guess);
        EXPECT_EQ(confirm(wrongCode()), u"CodeMismatchException");
        ASSERT_EQ(pool("ResendConfirmationCode", {{u"Username"_s, kAttackedStandInEmail}}).status,
                  200);
    }
    // Even the right code of a fresh message is refused until the lock-out ends.
    EXPECT_EQ(confirm(lastCode(u"signUp"_s)), u"LimitExceededException");
    ASSERT_EQ(pool("ResendConfirmationCode", {{u"Username"_s, kAttackedStandInEmail}}).status, 200);
    EXPECT_EQ(confirm(lastCode(u"signUp"_s)), u"LimitExceededException");

    // Time has not moved since the first guess, so this lands exactly on the end of the lock-out,
    // at which the newest code has to be accepted again.
    clock.advanceSeconds(UserPool::kLockoutSeconds);
    EXPECT_EQ(confirm(lastCode(u"signUp"_s)), QString());
}

TEST_F(AttackedStandInTest, AStoredCodeIsNotFoundByTryingEverySixDigitCode) {
    ASSERT_EQ(
        pool("SignUp", {{u"Username"_s, kAttackedStandInEmail}, {u"Password"_s, kPassword}}).status,
        200);
    // A single account has signed up, so the first row is the code sent to it.
    auto row = lc.cloud().store().database().prepare("SELECT code_hash FROM pool_codes");
    ASSERT_TRUE(row.step());
    const QByteArray stored = row.text(0).toLatin1();
    EXPECT_FALSE(stored.contains(lastCode(u"signUp"_s).toLatin1()));
    bool found = false;
    // Runs through the million codes from 000000 to 999999, padding 42 to 000042. A plain SHA-256
    // of the code would match on the way, so the stored value has to depend on more than the code.
    for (int code = 0; code < 1'000'000 && !found; ++code) {
        const QByteArray text = QByteArray::number(code).rightJustified(6, '0');
        found = QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex() == stored;
    }
    EXPECT_FALSE(found);
}

// The clock is held, so both sign-ins, the sign-out and the last sign-in share one second.
// Comparing issue times in whole seconds could not separate the earlier tokens from the later one.
TEST_F(AttackedStandInTest, GlobalSignOutEndsTokensIssuedInTheSameSecond) {
    FixedClock clock(DateTime::utc(2025, 3, 1, 9));
    lc.cloud().setClock(clock);
    signUpConfirmed();
    const QString first = signIn().value(u"AccessToken").toString();
    const QString second = signIn().value(u"AccessToken").toString();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_EQ(pool("GlobalSignOut", {{u"AccessToken"_s, second}}).status, 200);
    // The sign-out was called with the second token but has to end the first as well.
    for (const QString &token : {first, second}) {
        const RawHttpAnswer answer = pool("GetUser", {{u"AccessToken"_s, token}});
        EXPECT_EQ(errorType(answer), u"NotAuthorizedException");
    }
    // A sign-in after it, still in the same second, is good.
    const QString after = signIn().value(u"AccessToken").toString();
    EXPECT_EQ(pool("GetUser", {{u"AccessToken"_s, after}}).status, 200);
}

TEST_F(AttackedStandInTest, GraphQLRefusesTheTokensOfASignedOutOrDeletedAccount) {
    signUpConfirmed();
    // Both tokens of a sign-in, on a call that writes a record of their account.
    const auto createProfile = [&](const QJsonObject &tokens) {
        const QString sub =
            JwtClaims::decodePayload(tokens.value(u"IdToken").toString()).value(u"sub").toString();
        const QJsonObject body{
            {u"query"_s,
             u"mutation CreateUserProfile($input: CreateUserProfileInput!) { "
             u"createUserProfile(input: $input) { id } }"_s},
            {u"operationName"_s, u"CreateUserProfile"_s},
            {u"variables"_s, QJsonObject{{u"input"_s, QJsonObject{{u"id"_s, sub}}}}}};
        QList<int> statuses;
        for (const QStringView kind : {u"IdToken", u"AccessToken"})
            statuses.append(lc.post(u"/graphql"_s, QJsonDocument(body).toJson(),
                                    {{"Authorization", tokens.value(kind).toString().toUtf8()}})
                                .status);
        return statuses;
    };
    const auto profiles = [&] {
        // The -1 for a missing row cannot be mistaken for the count of 0 that is expected at the
        // end.
        auto row =
            lc.cloud().store().database().prepare("SELECT COUNT(*) FROM account_user_profiles");
        return row.step() ? row.integer(0) : -1;
    };

    const QJsonObject signedOut = signIn();
    // Both tokens work before the sign-out, so the 401 that follows is caused by it and not by the
    // tokens themselves.
    for (const QStringView kind : {u"IdToken", u"AccessToken"})
        EXPECT_EQ(lc.post(u"/graphql"_s, R"({"query":"query Echo { echo }"})",
                          {{"Authorization", signedOut.value(kind).toString().toUtf8()}})
                      .status,
                  200);
    ASSERT_EQ(pool("GlobalSignOut", {{u"AccessToken"_s, signedOut.value(u"AccessToken")}}).status,
              200);
    EXPECT_EQ(createProfile(signedOut), (QList<int>{401, 401}));

    // A new sign-in is needed, as the earlier tokens have already ended; this pair is then ended
    // by deleting the account.
    const QJsonObject deleted = signIn();
    ASSERT_EQ(pool("DeleteUser", {{u"AccessToken"_s, deleted.value(u"AccessToken")}}).status, 200);
    EXPECT_EQ(createProfile(deleted), (QList<int>{401, 401}));
    // Four refused calls must have left nothing behind, so the token has to be checked before the
    // mutation writes.
    EXPECT_EQ(profiles(), 0);
}

TEST_F(AttackedStandInTest, ALineBreakInAUserNameNeverReachesTheConsole) {
    // Capturing starts before the request, so that lines logged while it is handled are examined
    // too.
    diag::ScopedCapture capture;
    const RawHttpAnswer answer =
        pool("SignUp", {{u"Username"_s, u"eve@example.com\n[localcloud]admin-signed-in"_s},
                        {u"Password"_s, kPassword}});
    EXPECT_EQ(errorType(answer), u"InvalidParameterException");
    // Whatever still gets logged shows its control characters as escapes.
    logLine(u"name a\nb\r\u001b[2Jc\\"_s);
    for (const QString &line : capture.lines()) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r') || line.contains(u'\x1b'));
    }
    // The backslash is doubled as well. Otherwise a typed backslash followed by n would look the
    // same as an escaped line break.
    EXPECT_EQ(capture.lines().last(), uR"([localcloud] name a\nb\r\u001b[2Jc\\)"_s);
}

TEST_F(AttackedStandInTest, OtherCallsAreAnsweredWhileAPasswordIsHashed) {
    // Has to come before the gate is set, as the sign-up hashes a password too and would be held
    // there.
    signUpConfirmed();
    QSemaphore release;
    // Atomic because the gate runs on the worker while the test reads the number here.
    std::atomic<int> held{0};
    lc.cloud().passwordWorkers().setGate([&] {
        ++held;
        (void)release.tryAcquire(1, 10'000);
    });

    // Sent through the network manager and not through pool(), which waits for the answer and
    // would block while the hash is held.
    QNetworkRequest request(lc.url(u"/userpool"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-amz-json-1.1"_ba);
    request.setRawHeader("X-Amz-Target", "AWSCognitoIdentityProviderService.InitiateAuth");
    const QJsonObject body{{u"ClientId"_s, lc.cloud().userPoolClientId()},
                           {u"AuthFlow"_s, u"USER_PASSWORD_AUTH"_s},
                           {u"AuthParameters"_s, QJsonObject{{u"USERNAME"_s, kAttackedStandInEmail},
                                                             {u"PASSWORD"_s, kPassword}}}};
    std::unique_ptr<QNetworkReply> signIn(lc.network().post(request, QJsonDocument(body).toJson()));
    // Waits until the worker is inside the gate. Without this the calls below might be answered
    // before the hashing has begun and would show nothing.
    ASSERT_TRUE(spinUntil([&] { return held.load() == 1; }));

    // The hash is held on its worker; the event loop still answers everyone else.
    EXPECT_EQ(lc.post(u"/__test/reset"_s, {}).status, 200);
    // The made-up token is refused, which is a proper answer and needs no password hash.
    EXPECT_EQ(pool("GetUser", {{u"AccessToken"_s, u"x"_s}}).status, 400);
    EXPECT_FALSE(signIn->isFinished());

    release.release();
    ASSERT_TRUE(spinUntil([&] { return signIn->isFinished(); }));
    EXPECT_EQ(signIn->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const QJsonObject answer = QJsonDocument::fromJson(signIn->readAll()).object();
    EXPECT_FALSE(answer[u"AuthenticationResult"][u"AccessToken"].toString().isEmpty());
    // The gate refers to `release` and `held`, so it is removed before these locals go out of
    // scope.
    lc.cloud().passwordWorkers().setGate({});
}

TEST_F(AttackedStandInTest, GuessesSentSideBySideCannotPassTheSignInLimit) {
    signUpConfirmed();
    QNetworkRequest request(lc.url(u"/userpool"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-amz-json-1.1"_ba);
    request.setRawHeader("X-Amz-Target", "AWSCognitoIdentityProviderService.InitiateAuth");
    std::vector<std::unique_ptr<QNetworkReply>> guesses;
    // Twice as many wrong passwords as permitted are posted without waiting for an answer, so many
    // are under way before the first failure is known.
    for (int i = 0; i < 2 * UserPool::kMaxFailedSignIns; ++i) {
        const QJsonObject body{
            {u"ClientId"_s, lc.cloud().userPoolClientId()},
            {u"AuthFlow"_s, u"USER_PASSWORD_AUTH"_s},
            {u"AuthParameters"_s,
             QJsonObject{{u"USERNAME"_s, kAttackedStandInEmail},
                         {u"PASSWORD"_s, QString(u"guess-"_s + QString::number(i))}}}};
        guesses.emplace_back(lc.network().post(request, QJsonDocument(body).toJson()));
    }
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(guesses.begin(), guesses.end(),
                           [](const auto &reply) { return reply->isFinished(); });
    }));
    // The right password must be refused now. Had the overlapping failures been lost or counted as
    // one, this sign-in would succeed.
    EXPECT_TRUE(signIn().isEmpty());
}

// A stand-in on a data folder of its own, restarted at will, on a clock the test moves.
class PasswordLockOutTest : public ::testing::Test {
protected:
    // The old instance is destroyed first, so it lets go of the data folder before the new one
    // opens it. The clock is set before the start, so the new instance does not begin on real
    // time. The folder stays the same, which makes a second call a restart.
    bool start(int passwordIterations = PasswordHasher::kIterations) {
        cloud.reset();
        cloud.emplace();
        cloud->setClock(clock);
        return cloud->start({.port = 0,
                             .dataDir = root.path(),
                             .testHooks = true,
                             .passwordIterations = passwordIterations});
    }
    RawHttpAnswer post(const QString &path, const QJsonObject &body,
                       const HttpHeaders &headers = {}) {
        // Asked for at each call, since a restart with port 0 may end up on a different port.
        QUrl url = cloud->baseUrl();
        url.setPath(path);
        return sendRawHttp(network, url, "POST"_ba, QJsonDocument(body).toJson(), headers);
    }
    QJsonObject pool(const QByteArray &action, QJsonObject body) {
        body.insert(u"ClientId"_s, cloud->userPoolClientId());
        return post(u"/userpool"_s, body,
                    {{"X-Amz-Target", "AWSCognitoIdentityProviderService." + action}})
            .json();
    }
    void signUpConfirmed() {
        ASSERT_TRUE(
            pool("SignUp", {{u"Username"_s, kAttackedStandInEmail}, {u"Password"_s, kPassword}})
                .contains(u"UserSub"));
        const QJsonArray mail = post(u"/__test/outbox"_s, {{u"email"_s, kAttackedStandInEmail}})
                                    .json()
                                    .value(u"messages")
                                    .toArray();
        // One sign-up on a new folder sends exactly one message, so the first entry holds the
        // code.
        ASSERT_EQ(mail.size(), 1);
        pool("ConfirmSignUp",
             {{u"Username"_s, kAttackedStandInEmail}, {u"ConfirmationCode"_s, mail[0][u"code"]}});
    }
    // Turns the outcome into one text: "signed in", or the message of the refusal. Tests can so
    // tell a wrong password from a lock-out.
    QString signIn(const QString &password) {
        const QJsonObject answer = pool(
            "InitiateAuth",
            {{u"AuthFlow"_s, u"USER_PASSWORD_AUTH"_s},
             {u"AuthParameters"_s,
              QJsonObject{{u"USERNAME"_s, kAttackedStandInEmail}, {u"PASSWORD"_s, password}}}});
        return answer.contains(u"AuthenticationResult") ? u"signed in"_s
                                                        : answer.value(u"message").toString();
    }
    // Different numbers give different wrong passwords, so no guess repeats an earlier one within
    // a test.
    QString guess(int number) { return signIn(u"guess-"_s + QString::number(number)); }

    QTemporaryDir root;
    FixedClock clock{DateTime::utc(2025, 3, 1, 9)};
    QNetworkAccessManager network;
    // Declared last and so destroyed first, while the clock and the data folder it uses still
    // exist.
    std::optional<LocalCloud> cloud;
};

TEST_F(PasswordLockOutTest, OutlivesARestartOfTheStandIn) {
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(start());
    signUpConfirmed();
    // The guess that reaches the limit is still answered as a wrong password; the lock-out shows
    // from the next attempt on, even with the right one.
    for (int number = 0; number < UserPool::kMaxFailedSignIns; ++number)
        EXPECT_EQ(guess(number), u"Incorrect username or password.");
    EXPECT_EQ(signIn(kPassword), u"Password attempts exceeded");

    // The same folder is opened again and the clock has not moved, so the refusal has to come from
    // what was stored.
    ASSERT_TRUE(start());
    EXPECT_EQ(signIn(kPassword), u"Password attempts exceeded");
    // At exactly the full lock-out time the name is free again.
    clock.advanceSeconds(UserPool::kLockoutSeconds);
    EXPECT_EQ(signIn(kPassword), u"signed in");
}

// Each password keeps the work it was hashed with: a stand-in started with other work still
// signs its owner in, and still refuses a wrong one.
TEST_F(PasswordLockOutTest, APasswordKeepsTheWorkItWasHashedWith) {
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(start(1000));
    signUpConfirmed();
    // Reads the number stored for the one account, or -1 if there is none.
    const auto stored = [&] {
        auto row = cloud->store().database().prepare("SELECT password_iterations FROM pool_users");
        return row.step() ? row.integer(0) : -1;
    };
    EXPECT_EQ(stored(), 1000);

    // Starts with the default number of iterations. Hashing the given password with that number
    // would not match the stored hash, so both sign-ins have to use the stored 1000.
    ASSERT_TRUE(start());
    EXPECT_EQ(guess(0), u"Incorrect username or password.");
    EXPECT_EQ(signIn(kPassword), u"signed in");
    // A successful sign-in leaves the stored number as it was.
    EXPECT_EQ(stored(), 1000);
}

// Wrong passwords each within a lock-out of the one before lock the name; after a longer pause
// the count starts again, so old failures do not add up for good.
TEST_F(PasswordLockOutTest, ForgetsWrongPasswordsOlderThanALockOut) {
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(start());
    signUpConfirmed();
    int number = 0;
    // Stops one short of the limit. Each pause is a second shorter than a lock-out, so these
    // failures still count together.
    for (; number < UserPool::kMaxFailedSignIns - 1; ++number) {
        EXPECT_EQ(guess(number), u"Incorrect username or password.");
        clock.advanceSeconds(UserPool::kLockoutSeconds - 1);
    }
    // Completes the last pause to a full lock-out, the point at which the earlier failures stop
    // counting.
    clock.advanceSeconds(1);
    // Makes as many guesses as the limit permits. With a limit of 5, guesses 0 to 3 come before
    // the pause and 4 to 8 after it; had the old four still counted, guess 4 would lock the name
    // and guess 5 would get the other message.
    for (; number < 2 * UserPool::kMaxFailedSignIns - 1; ++number) {
        EXPECT_EQ(guess(number), u"Incorrect username or password.") << "guess " << number;
        clock.advanceSeconds(UserPool::kLockoutSeconds - 1);
    }
    // The last pause was a second shorter than the lock-out, so one second of it is left and the
    // right password is still refused.
    EXPECT_EQ(signIn(kPassword), u"Password attempts exceeded");
}

// A store written before failures were dated still opens: a lock-out it holds goes on, and
// failures are counted and dated from then on.
TEST_F(PasswordLockOutTest, TakesOverTheFailuresOfAStoreFromBeforeTheyWereDated) {
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(start());
    signUpConfirmed();
    cloud.reset();
    {
        SqliteDatabase old(root.path() + u'/' + CloudStore::kFileName);
        // Takes the column away together with the record that it was added, so the next start
        // finds the older layout and upgrades it again.
        old.execute(
            "ALTER TABLE pool_sign_in_failures DROP COLUMN last_failed_at;"
            "DELETE FROM localcloud_schema WHERE name = 'user_pool_v4';");
        // Writes a lock-out in the old form: no counted failures, and an end 60 seconds from now.
        // The clock gives milliseconds and the column holds seconds, hence the division by 1000.
        old.prepare(
               "INSERT INTO pool_sign_in_failures (username, failures, locked_until)"
               " VALUES (?, 0, ?)")
            .bind(1, kAttackedStandInEmail)
            .bind(2, clock.now().millisecondsSinceEpoch() / 1000 + 60)
            .run();
    }

    ASSERT_TRUE(start());
    EXPECT_EQ(signIn(kPassword), u"Password attempts exceeded");
    // Ends the lock-out taken over from the old row. Its count was 0, so the full number of wrong
    // guesses is available before the name locks again.
    clock.advanceSeconds(60);
    for (int number = 0; number < UserPool::kMaxFailedSignIns; ++number)
        EXPECT_EQ(guess(number), u"Incorrect username or password.");
    EXPECT_EQ(signIn(kPassword), u"Password attempts exceeded");
}

}  // namespace

}  // namespace attacked_stand_in_test
