#include "localcloud/local_cloud.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <stdexcept>

#include "core/clock.h"
#include "core/diagnostics.h"
#include "data/auth/jwt_claims.h"
#include "localcloud/graphql_dispatcher.h"
#include "localcloud/token_service.h"
#include "support/file_mode.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"

namespace local_cloud_test {

using namespace localcloud;
using namespace Qt::StringLiterals;

namespace {

// Sent as the fault's delay and used again as the lower bound for the measured time, so both sides
// of that check move together.
constexpr int kInjectedDelayMs = 300;

// The files in the data folder that hold generated values; each must be readable and writable by
// its owner only.
const QStringList kPersistedFiles = {QStringLiteral("signing-key"), QStringLiteral("api-key"),
                                     QStringLiteral("user-pool-id"),
                                     QStringLiteral("user-pool-client-id")};

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// with the expected content.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a request whose query text and operationName carry the same name. For "Echo" with no
// variables it gives {"operationName":"Echo","query":"query Echo { echo }","variables":{}}, since
// QJsonObject keeps its keys sorted.
QByteArray graphqlBodyLocalCloud(const QString &operationName, const QJsonObject &variables = {},
                                 const QString &rootField = QStringLiteral("echo")) {
    return QJsonDocument(QJsonObject{{QStringLiteral("query"), QString(u"query " + operationName +
                                                                       u" { " + rootField + u" }")},
                                     {QStringLiteral("variables"), variables},
                                     {QStringLiteral("operationName"), operationName}})
        .toJson(QJsonDocument::Compact);
}

// An answer without errors gives an empty object, because Qt returns an undefined value for an
// index outside the array. Its fields then read as empty strings, and the comparison in the test
// fails instead of crashing.
QJsonObject firstError(const RawHttpAnswer &answer) {
    return answer.json().value(u"errors").toArray().at(0).toObject();
}

// As with firstError, a missing or null "data" gives an empty object, so an answer carrying errors
// cannot pass for an echo.
QJsonObject echoOf(const RawHttpAnswer &answer) {
    return answer.json().value(u"data").toObject().value(u"echo").toObject();
}

// JWT parts use the URL alphabet of Base64 and carry no "=" padding.
QByteArray toBase64Url(const QByteArray &bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Reverses toBase64Url; Qt decodes text whose padding has been left off.
QByteArray fromBase64Url(QByteArrayView text) {
    return QByteArray::fromBase64(text.toByteArray(),
                                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Keys come out sorted and without spaces, so an answer can be compared with a literal whatever
// order the server wrote its members in. The literals must therefore list their keys
// alphabetically, "data" before "errors".
QString compactLocalCloud(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// ---------------------------------------------------------------------------------------------
// Secrets and the data folder

TEST(LocalCloudSecretsTest, GeneratesSecretsOnceOwnerOnlyAndReusesThemAfterARestart) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // This subfolder does not exist yet, so the server has to create it, and the mode checked
    // below is the one the server gave it rather than that of the temporary folder.
    const QString dataDir = root.path() + u"/data";

    QString apiKey;
    QString userPoolId;
    QString clientId;
    QString token;
    QByteArray signingKey;
    // Kept so that the second run can listen on the same port, which the token check at the end
    // depends on.
    quint16 port = 0;
    {
        // The inner scope destroys this server before the restart below, which frees its port and
        // leaves only what was written to disk.
        LocalCloud cloud;
        ASSERT_TRUE(cloud.start({.port = 0, .dataDir = dataDir}));
        apiKey = cloud.apiKey();
        userPoolId = cloud.userPoolId();
        clientId = cloud.userPoolClientId();
        token = cloud.mintToken(QStringLiteral("user-1"));
        port = cloud.port();
        signingKey = readFile(dataDir + u"/signing-key");
    }
    // On a mismatch the message adds the length of the key, not the key.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^lc-[0-9a-f]{32}$")).match(apiKey).hasMatch())
        << apiKey.size();
    // 64 lowercase hex digits, which is the text form of 32 bytes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                    .match(QString::fromLatin1(signingKey))
                    .hasMatch());
    EXPECT_TRUE(userPoolId.startsWith(u"local-1_"));
    // The file holds exactly the bytes of the key, with no trailing newline.
    EXPECT_EQ(readFile(dataDir + u"/api-key"), apiKey.toUtf8());
    EXPECT_EQ(fileMode(dataDir), 0700);
    for (const QString &name : kPersistedFiles) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(fileMode(dataDir + u'/' + name), 0600);
    }
    // Starting the server must be enough for diagnostics to blank out both secrets. The first
    // check pins the replacement text; the second only asks that the signing key no longer appears
    // whole.
    EXPECT_EQ(diag::redact(u"key " + apiKey), u"key <redacted>");
    EXPECT_FALSE(
        diag::redact(QString::fromLatin1(signingKey)).contains(QString::fromLatin1(signingKey)));

    // A loosened file is closed again when reused.
    ASSERT_TRUE(QFile::setPermissions(dataDir + u"/api-key",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    LocalCloud restarted;
    // The port must be the earlier one because the issuer in a token contains the base URL, port
    // included. On another port the old token would name a foreign issuer and the verification
    // below would fail, even with the same signing key.
    ASSERT_TRUE(restarted.start({.port = port, .dataDir = dataDir}));
    EXPECT_EQ(restarted.apiKey(), apiKey);
    EXPECT_EQ(restarted.userPoolId(), userPoolId);
    EXPECT_EQ(restarted.userPoolClientId(), clientId);
    EXPECT_EQ(readFile(dataDir + u"/signing-key"), signingKey);
    EXPECT_EQ(fileMode(dataDir + u"/api-key"), 0600);
    // Same key and same issuer: a token of the earlier run is still good.
    EXPECT_TRUE(restarted.tokens().verify(token).has_value());

    QTemporaryDir otherRoot;
    LocalCloud other;
    // A second folder must get values of its own, which shows that they are generated for each
    // folder and are not constants.
    ASSERT_TRUE(other.start({.port = 0, .dataDir = otherRoot.path()}));
    EXPECT_NE(other.apiKey(), apiKey);
    EXPECT_NE(readFile(otherRoot.path() + u"/signing-key"), signingKey);
    EXPECT_NE(other.userPoolId(), userPoolId);
}

TEST(LocalCloudSecretsTest, ReplacesAnUnusableSecretFile) {
    QTemporaryDir root;
    QString firstKey;
    {
        LocalCloud cloud;
        ASSERT_TRUE(cloud.start({.dataDir = root.path()}));
        firstKey = cloud.apiKey();
    }
    // Truncating leaves a file that exists but has no content, so the server cannot decide by
    // existence alone whether a stored key can be reused.
    QFile damaged(root.path() + u"/api-key");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.close();

    LocalCloud cloud;
    ASSERT_TRUE(cloud.start({.dataDir = root.path()}));
    EXPECT_TRUE(cloud.apiKey().startsWith(u"lc-"));
    // The replacement must be newly generated, and the next check shows that it also went back to
    // disk, where a later start will find it.
    EXPECT_NE(cloud.apiKey(), firstKey);
    EXPECT_EQ(readFile(root.path() + u"/api-key"), cloud.apiKey().toUtf8());
}

TEST(LocalCloudSecretsTest, StartFailsWithoutAUsableDataFolder) {
    QTemporaryDir root;
    // An ordinary file standing where a folder is needed: nothing can be created below it, so
    // "file/data" can never become a data folder.
    QFile blocker(root.path() + u"/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // An empty path and a path that cannot be created must both make start() return false and log
    // the reason, leaving the server stopped.
    for (const QString &dataDir : {QString(), QString(root.path() + u"/file/data")}) {
        SCOPED_TRACE(dataDir.toStdString());
        // Opened anew in each round, so the message found below belongs to this start and not to
        // the previous one.
        diag::ScopedCapture capture;
        LocalCloud cloud;
        EXPECT_FALSE(cloud.start({.dataDir = dataDir}));
        EXPECT_FALSE(cloud.isRunning());
        EXPECT_TRUE(capture.contains(u"cannot start"));
    }
}

TEST(LocalCloudSecretsTest, RefusesAPortThatIsTaken) {
    // The fixture's server is already running, so its port is occupied for the whole test.
    LocalCloudFixture first;
    QTemporaryDir root;
    LocalCloud second;
    diag::ScopedCapture capture;
    EXPECT_FALSE(second.start({.port = first.cloud().port(), .dataDir = root.path()}));
    // After a failed start the port reads 0, not the number that was asked for.
    EXPECT_EQ(second.port(), 0);
}

// ---------------------------------------------------------------------------------------------
// Tokens

class TokenServiceTest : public ::testing::Test {
protected:
    // Known to the tests so that forge() can sign with the same key as the service. Cases that
    // need a wrong signature pass a different key of the same length.
    const QByteArray key = QByteArray(32, 'k');
    const QString issuer = QStringLiteral("http://127.0.0.1:4000/local-1_abcdefghi");
    // Must be declared before service, because members are initialised in declaration order and
    // service is built from this clock. The expiry test moves the clock and expects the service to
    // notice.
    FixedClock clock{DateTime::utc(2024, 5, 1, 12)};
    TokenService service{key, issuer, QStringLiteral("client-1"), clock};

    // A token with the given header and payload, signed with `signingKey` as HS256 would be.
    static QString forge(const QJsonObject &header, const QJsonObject &payload,
                         const QByteArray &signingKey) {
        // The signature covers the encoded text "header.payload", not the JSON itself, so this
        // exact string must be both signed and sent.
        const QByteArray input = toBase64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) +
                                 '.' +
                                 toBase64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact));
        return QString::fromLatin1(input + '.' +
                                   toBase64Url(QMessageAuthenticationCode::hash(
                                       input, signingKey, QCryptographicHash::Sha256)));
    }
};

TEST_F(TokenServiceTest, AcceptsItsOwnTokensWithTheirClaims) {
    // The extra claims include a second "sub". The real one must win, or a caller could take on
    // another identity through free-form claims.
    const TokenClaims claims{.sub = QStringLiteral("user-9"),
                             .groups = {QStringLiteral("admins"), QStringLiteral("tutors")},
                             .email = QStringLiteral("nine@example.com"),
                             .extra = {{QStringLiteral("custom:level"), u"nine"_s},
                                       {QStringLiteral("sub"), u"intruder"_s}}};
    const TokenPair pair = service.mintPair(claims, std::chrono::seconds(600));

    const auto id = service.verify(pair.idToken);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->sub, u"user-9");
    EXPECT_EQ(id->groups, claims.groups);
    EXPECT_EQ(id->email, u"nine@example.com");
    EXPECT_EQ(id->use, TokenUse::Id);
    EXPECT_EQ(id->claims.value(u"iss").toString(), issuer);
    EXPECT_EQ(id->claims.value(u"aud").toString(), u"client-1");
    EXPECT_EQ(id->claims.value(u"custom:level").toString(), u"nine");
    // iat and exp are whole seconds since the epoch, so a lifetime of 600 seconds shows up as a
    // difference of exactly 600.
    EXPECT_EQ(id->claims.value(u"exp").toInteger() - id->claims.value(u"iat").toInteger(), 600);
    // The clock counts milliseconds, hence the division by 1000.
    EXPECT_EQ(id->claims.value(u"iat").toInteger(), clock.now().millisecondsSinceEpoch() / 1000);

    // The access token carries the same subject but names the client under "client_id" instead of
    // "aud", and leaves out the email.
    const auto access = service.verify(pair.accessToken);
    ASSERT_TRUE(access.has_value());
    EXPECT_EQ(access->use, TokenUse::Access);
    EXPECT_EQ(access->sub, u"user-9");
    EXPECT_EQ(access->claims.value(u"client_id").toString(), u"client-1");
    EXPECT_TRUE(access->email.isEmpty());

    // The app reads the same token without the key.
    const QJsonObject payload = JwtClaims::decodePayload(pair.idToken);
    EXPECT_EQ(payload.value(u"sub").toString(), u"user-9");
    EXPECT_EQ(payload.value(u"cognito:groups").toArray(),
              QJsonArray::fromStringList(claims.groups));
    // The use is stored in the payload, which is how verify() can tell the two tokens of a pair
    // apart.
    EXPECT_EQ(payload.value(u"token_use").toString(), u"id");
}

TEST_F(TokenServiceTest, ExpiresAtTheExpiryInstant) {
    const QString token =
        service.mint({.sub = QStringLiteral("user-1")}, TokenUse::Id, std::chrono::seconds(60));
    // With a lifetime of 60 seconds the token is good at second 59 and refused at second 60: the
    // expiry instant itself no longer counts as valid.
    clock.advanceSeconds(59);
    EXPECT_TRUE(service.verify(token).has_value());
    clock.advanceSeconds(1);
    EXPECT_FALSE(service.verify(token).has_value());
    // A negative lifetime is accepted when minting and gives a token that has already expired. The
    // HTTP tests use the same trick to obtain one.
    EXPECT_FALSE(service
                     .verify(service.mint({.sub = QStringLiteral("u")}, TokenUse::Id,
                                          std::chrono::seconds(-1)))
                     .has_value());
}

TEST_F(TokenServiceTest, RefusesEveryTokenItDidNotSignAsItStands) {
    const QString valid = service.mint({.sub = QStringLiteral("user-1")}, TokenUse::Id);
    const QList<QStringView> parts = QStringView(valid).split(u'.');
    ASSERT_EQ(parts.size(), 3);
    // Taking a genuine token apart gives a valid header and payload, so each variant below can
    // differ from it in a single field.
    const QJsonObject header = QJsonDocument::fromJson(fromBase64Url(parts[0].toLatin1())).object();
    const QJsonObject payload =
        QJsonDocument::fromJson(fromBase64Url(parts[1].toLatin1())).object();
    ASSERT_EQ(payload.value(u"sub").toString(), u"user-1");

    QJsonObject otherSub = payload;
    otherSub.insert(QStringLiteral("sub"), u"user-2"_s);
    QJsonObject otherIssuer = payload;
    otherIssuer.insert(QStringLiteral("iss"), u"http://127.0.0.1:4001/local-1_abcdefghi"_s);
    QJsonObject oddUse = payload;
    oddUse.insert(QStringLiteral("token_use"), u"refresh"_s);
    QJsonObject realExpiry = payload;
    // Half a second later than the real expiry, so the token has not run out; only the fractional
    // number can be the reason to refuse it.
    realExpiry.insert(QStringLiteral("exp"), payload.value(u"exp").toDouble() + 0.5);
    // forge() still signs with SHA-256 here. Only the algorithm named in the header changes, so
    // the check has to look at the header and not just at the signature.
    QJsonObject hs384 = header;
    hs384.insert(QStringLiteral("alg"), u"HS384"_s);
    QJsonObject none = header;
    none.insert(QStringLiteral("alg"), u"none"_s);

    // Alters the last character but one on purpose. A 32-byte signature takes 43 Base64
    // characters: 42 hold 252 bits, and the last holds the remaining 4 bits plus 2 unused ones, so
    // changing the last character might leave the decoded bytes the same. All six bits count in
    // the one before it.
    QString flippedSignature = valid;
    flippedSignature[flippedSignature.size() - 2] =
        flippedSignature.at(flippedSignature.size() - 2) == u'A' ? u'B' : u'A';
    // A well-formed payload for another user, joined to the signature made for the original one.
    const QString swappedPayload =
        parts[0] + u'.' +
        QString::fromLatin1(toBase64Url(QJsonDocument(otherSub).toJson(QJsonDocument::Compact))) +
        u'.' + parts[2];
    // Shares the key and the clock with service and differs only in its issuer, so its tokens have
    // a correct signature and must be refused for the issuer alone.
    const TokenService otherIssuerService(key, QStringLiteral("http://127.0.0.1:4000/other"),
                                          QStringLiteral("client-1"), clock);

    // Where forge() is given the service's own key, the signature over the altered text is
    // correct, so the refusal must come from the changed claim or header. The remaining cases
    // break the signature or the three-part shape of the token.
    const struct {
        const char *name;
        QString token;
    } cases[] = {
        {"payload swapped under the old signature", swappedPayload},
        {"signature altered", flippedSignature},
        {"signed with another key", forge(header, payload, QByteArray(32, 'x'))},
        {"minted for another issuer",
         otherIssuerService.mint({.sub = QStringLiteral("user-1")}, TokenUse::Id)},
        {"issuer rewritten and re-signed", forge(header, otherIssuer, key)},
        {"unknown token use", forge(header, oddUse, key)},
        {"expiry not a whole number", forge(header, realExpiry, key)},
        {"another algorithm named", forge(hs384, payload, key)},
        {"no signature", QString(forge(none, payload, key).section(u'.', 0, 1) + u'.')},
        {"padded parts", QString(valid + u"==")},
        {"empty", QString()},
        {"one part", QStringLiteral("abc")},
        {"four parts", QString(valid + u".abc")},
        {"not base64", QStringLiteral("###.$$$.%%%")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(service.verify(entry.token).has_value());
    }
    // The counterpart to the table: an unaltered header and payload signed by forge() are
    // accepted, so the refusals above are due to the alterations and not to the way forge() builds
    // a token.
    EXPECT_TRUE(service.verify(forge(header, payload, key)).has_value());
}

// ---------------------------------------------------------------------------------------------
// The GraphQL endpoint

class LocalCloudHttpTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so operations, hooks and faults added
    // in one test do not reach the next.
    LocalCloudFixture lc;

    // A guest's call to Echo with the valid API key. It doubles as a probe that the server still
    // answers normally after a fault or a bad request.
    RawHttpAnswer callEcho(const QJsonObject &variables = {}) {
        return lc.post(QStringLiteral("/graphql"),
                       graphqlBodyLocalCloud(QStringLiteral("Echo"), variables),
                       lc.apiKeyHeaders());
    }
    // Sends no credentials; the test hooks are expected to answer without them.
    RawHttpAnswer postJson(const QString &path, const QJsonObject &body) {
        return lc.post(path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
};

TEST_F(LocalCloudHttpTest, RefusesCallsWithoutValidCredentials) {
    // The server mints this token itself with an expiry ten seconds in the past, so its signature
    // and issuer are right and only its age is wrong.
    const RawHttpAnswer expiredPair =
        postJson(QStringLiteral("/__test/token"),
                 {{QStringLiteral("sub"), u"user-1"_s}, {QStringLiteral("expiresInSeconds"), -10}});
    ASSERT_EQ(expiredPair.status, 200);
    const QByteArray expired = expiredPair.json().value(u"idToken").toString().toUtf8();
    // Changes only the last digit: "0" becomes "1" and anything else becomes "0", so the result
    // always differs from the real key while keeping its length and form.
    QByteArray nearKey = lc.cloud().apiKey().toUtf8();
    nearKey[nearKey.size() - 1] = nearKey.back() == '0' ? '1' : '0';

    // The last case sends a good API key along with a bad token. The token decides, so a failed
    // login does not quietly turn into guest access.
    const struct {
        const char *name;
        HttpHeaders headers;
    } cases[] = {
        {"no credentials", {}},
        {"unknown API key", {{"x-api-key", "lc-00000000000000000000000000000000"}}},
        {"API key off by one character", {{"x-api-key", nearKey}}},
        {"API key with a suffix", {{"x-api-key", lc.cloud().apiKey().toUtf8() + "x"}}},
        {"garbage token", {{"Authorization", "not-a-token"}}},
        {"expired token", {{"Authorization", expired}}},
        {"bad token beside a good API key",
         {{"Authorization", "not-a-token"}, {"x-api-key", lc.cloud().apiKey().toUtf8()}}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const RawHttpAnswer answer =
            lc.post(QStringLiteral("/graphql"), graphqlBodyLocalCloud(QStringLiteral("Echo")),
                    entry.headers);
        EXPECT_EQ(answer.status, 401);
        // One body for all the reasons, so the answer does not reveal whether a key was unknown,
        // nearly right or a token had expired.
        EXPECT_EQ(
            compactLocalCloud(answer.json()),
            uR"({"errors":[{"errorType":"UnauthorizedException","message":"Unauthorized"}]})");
    }
}

TEST_F(LocalCloudHttpTest, TakesTheCallerFromTheTokenNeverFromTheVariables) {
    const RawHttpAnswer pair = postJson(QStringLiteral("/__test/token"),
                                        {{QStringLiteral("sub"), u"user-7"_s},
                                         {QStringLiteral("groups"), QJsonArray{u"admins"_s}},
                                         {QStringLiteral("email"), u"seven@example.com"_s}});
    ASSERT_EQ(pair.status, 200);
    // Variables that claim another identity. They must come back untouched as plain data while sub
    // and groups are still taken from the token.
    const QJsonObject spoof{{QStringLiteral("sub"), u"intruder"_s},
                            {QStringLiteral("owner"), u"intruder"_s}};

    // Both tokens of a pair are accepted, and the Authorization header may hold the token alone or
    // after "Bearer ".
    const struct {
        const char *name;
        QByteArray authorization;
    } cases[] = {
        {"ID token", pair.json().value(u"idToken").toString().toUtf8()},
        {"access token", pair.json().value(u"accessToken").toString().toUtf8()},
        {"ID token as a bearer", "Bearer " + pair.json().value(u"idToken").toString().toUtf8()},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const RawHttpAnswer answer = lc.post(QStringLiteral("/graphql"),
                                             graphqlBodyLocalCloud(QStringLiteral("Echo"), spoof),
                                             {{"Authorization", entry.authorization}});
        ASSERT_EQ(answer.status, 200);
        const QJsonObject echo = echoOf(answer);
        EXPECT_EQ(echo.value(u"authMode").toString(), u"userPool");
        EXPECT_EQ(echo.value(u"sub").toString(), u"user-7");
        EXPECT_EQ(echo.value(u"groups").toArray(), QJsonArray{u"admins"_s});
        EXPECT_EQ(echo.value(u"variables").toObject(), spoof);
    }
}

TEST_F(LocalCloudHttpTest, EnforcesEachOperationsPolicy) {
    // A call made with the API key has no identity, so "guest" in an answer shows that the handler
    // ran without a user.
    const auto whoAmI = [](const GraphQLCall &call) {
        return OperationResult::ok(QStringLiteral("whoAmI"),
                                   call.identity ? call.identity->sub : QStringLiteral("guest"));
    };
    lc.cloud().dispatcher().extendSchema(u"extend type Query { whoAmI: String }"_s);
    // The empty policy admits signed-in members and refuses the API key. The next registration
    // states the reverse, so the four cases cover each pairing of caller and policy.
    lc.cloud().dispatcher().registerOperation(QStringLiteral("MembersOnly"), {}, whoAmI);
    lc.cloud().dispatcher().registerOperation(
        QStringLiteral("GuestsOnly"), {.allowUserPool = false, .allowApiKey = true}, whoAmI);

    const struct {
        const char *name;
        QString operation;
        HttpHeaders headers;
        QString expected;
    } cases[] = {
        {"member calls a members' operation", QStringLiteral("MembersOnly"),
         lc.tokenHeaders(QStringLiteral("user-3")),
         QStringLiteral(R"({"data":{"whoAmI":"user-3"}})")},
        {"guest calls a members' operation", QStringLiteral("MembersOnly"), lc.apiKeyHeaders(),
         QStringLiteral(R"({"data":null,"errors":[{"errorType":"Unauthorized",)"
                        R"("message":"Not Authorized to access MembersOnly on type Query"}]})")},
        {"guest calls a guests' operation", QStringLiteral("GuestsOnly"), lc.apiKeyHeaders(),
         QStringLiteral(R"({"data":{"whoAmI":"guest"}})")},
        {"member calls a guests' operation", QStringLiteral("GuestsOnly"),
         lc.tokenHeaders(QStringLiteral("user-3")),
         QStringLiteral(R"({"data":null,"errors":[{"errorType":"Unauthorized",)"
                        R"("message":"Not Authorized to access GuestsOnly on type Query"}]})")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const RawHttpAnswer answer =
            lc.post(QStringLiteral("/graphql"),
                    graphqlBodyLocalCloud(entry.operation, {}, u"whoAmI"_s), entry.headers);
        // A refusal by policy is a GraphQL error inside a 200 answer with null data, unlike the
        // 401 given for bad credentials.
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(compactLocalCloud(answer.json()), entry.expected);
    }
}

TEST_F(LocalCloudHttpTest, NamesTheOperationFromTheDocumentWhenTheBodyDoesNot) {
    // There is no operationName here, so the name has to come from the query text: "mutation
    // Echo($x: Int)" yields "Echo", with the variable list cut off.
    const QByteArray body = R"({"query":"mutation Echo($x: Int) { echo }","variables":{"x":1}})";
    const RawHttpAnswer answer = lc.post(QStringLiteral("/graphql"), body, lc.apiKeyHeaders());
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(echoOf(answer).value(u"operationName").toString(), u"Echo");

    lc.cloud().dispatcher().extendSchema(u"extend type Mutation { members: String }"_s);
    // The default policy turns the API key away, so this handler's empty result does not matter;
    // only the refusal is examined.
    lc.cloud().dispatcher().registerOperation(
        QStringLiteral("Members"), {}, [](const GraphQLCall &) { return OperationResult(); });
    const RawHttpAnswer refused =
        lc.post(QStringLiteral("/graphql"),
                R"({"query":"mutation Members { members }","variables":null})", lc.apiKeyHeaders());
    // The type in the message follows the kind of operation in the document: a mutation is
    // reported as "type Mutation", where the queries above gave "type Query".
    EXPECT_EQ(firstError(refused).value(u"message").toString(),
              u"Not Authorized to access Members on type Mutation");
}

TEST_F(LocalCloudHttpTest, SurvivesBadCallsAndKeepsAnswering) {
    // An ordinary exception must be caught and reported as InternalFailure with its own message,
    // here "boom".
    lc.cloud().dispatcher().registerOperation(
        QStringLiteral("Throws"), {},
        [](const GraphQLCall &) -> OperationResult { throw std::runtime_error("boom"); });
    // A handler can also refuse by throwing OperationFailure. The answer then names the field and
    // type given here, not the operation that was called.
    lc.cloud().dispatcher().registerOperation(
        QStringLiteral("Forbidden"), {}, [](const GraphQLCall &) -> OperationResult {
            throw OperationFailure::unauthorized(u"secretField", u"Query");
        });
    // A member's token is needed because both operations use the default policy; with the API key
    // the calls would be refused before their handlers could throw.
    const HttpHeaders member = lc.tokenHeaders(QStringLiteral("user-1"));
    // One byte over the limit. The expected 413, rather than the 400 that malformed JSON gets,
    // shows that the size is judged before the content.
    const QByteArray oversize = QByteArray(GraphQLDispatcher::kMaxBodyBytes + 1, ' ');

    // Requests that cannot be read as a GraphQL call get an HTTP error status, while readable
    // calls that fail get 200 with an error entry. An empty errorType means that only the status
    // is compared.
    const struct {
        const char *name;
        QByteArray method;
        QString path;
        QByteArray body;
        int status;
        QString errorType;  // of the first error, when there is a body with errors
        QString message;
    } cases[] = {
        {"unknown operation", "POST", QStringLiteral("/graphql"),
         graphqlBodyLocalCloud(QStringLiteral("Nope")), 200, QStringLiteral("ValidationError"),
         QStringLiteral("Unknown operation Nope")},
        {"anonymous document", "POST", QStringLiteral("/graphql"), R"({"query":"{ echo }"})", 200,
         QStringLiteral("ValidationError"), QStringLiteral("The request names no operation")},
        {"handler throws", "POST", QStringLiteral("/graphql"),
         graphqlBodyLocalCloud(QStringLiteral("Throws")), 200, QStringLiteral("InternalFailure"),
         QStringLiteral("boom")},
        {"handler refuses", "POST", QStringLiteral("/graphql"),
         graphqlBodyLocalCloud(QStringLiteral("Forbidden")), 200, QStringLiteral("Unauthorized"),
         QStringLiteral("Not Authorized to access secretField on type Query")},
        {"malformed JSON", "POST", QStringLiteral("/graphql"), R"({"query": )", 400, {}, {}},
        {"JSON list", "POST", QStringLiteral("/graphql"), "[1,2]", 400, {}, {}},
        {"query not text", "POST", QStringLiteral("/graphql"), R"({"query":7})", 400, {}, {}},
        {"variables a list",
         "POST",
         QStringLiteral("/graphql"),
         R"({"query":"query Echo { echo }","variables":[1]})",
         400,
         {},
         {}},
        {"empty body", "POST", QStringLiteral("/graphql"), {}, 400, {}, {}},
        {"body over 1 MiB", "POST", QStringLiteral("/graphql"), oversize, 413, {}, {}},
        {"GET", "GET", QStringLiteral("/graphql"), {}, 405, {}, {}},
        {"PUT",
         "PUT",
         QStringLiteral("/graphql"),
         graphqlBodyLocalCloud(QStringLiteral("Echo")),
         405,
         {},
         {}},
        {"unknown path", "POST", QStringLiteral("/nowhere"), {}, 404, {}, {}},
        {"user pool call without a target", "POST", QStringLiteral("/userpool"), {}, 400, {}, {}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const RawHttpAnswer answer =
            sendRawHttp(lc.network(), lc.url(entry.path), entry.method, entry.body, member);
        EXPECT_EQ(answer.status, entry.status);
        if (!entry.errorType.isEmpty()) {
            EXPECT_TRUE(answer.json().value(u"data").isNull());
            EXPECT_EQ(firstError(answer).value(u"errorType").toString(), entry.errorType);
            EXPECT_EQ(firstError(answer).value(u"message").toString(), entry.message);
        }
        // A normal call after every bad one shows that the server neither stopped nor kept
        // anything over from the failure.
        const RawHttpAnswer after = callEcho();
        EXPECT_EQ(after.status, 200);
        EXPECT_EQ(echoOf(after).value(u"operationName").toString(), u"Echo");
    }
}

TEST_F(LocalCloudHttpTest, AcceptsABodyOfExactlyTheLimit) {
    // Measures the body with an empty pad, then fills up the rest with "x", which takes one byte
    // in JSON. The empty body is 77 bytes long, so a limit of 1048576 bytes would give a pad of
    // 1048499.
    const QByteArray empty =
        graphqlBodyLocalCloud(QStringLiteral("Echo"), {{QStringLiteral("pad"), u""_s}});
    const QJsonObject padded{
        {QStringLiteral("pad"), QString(GraphQLDispatcher::kMaxBodyBytes - empty.size(), u'x')}};
    const QByteArray body = graphqlBodyLocalCloud(QStringLiteral("Echo"), padded);
    // Confirms the sum before sending; a body of any other length would not test the boundary.
    ASSERT_EQ(body.size(), GraphQLDispatcher::kMaxBodyBytes);
    const RawHttpAnswer answer = lc.post(QStringLiteral("/graphql"), body, lc.apiKeyHeaders());
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(echoOf(answer).value(u"variables").toObject(), padded);
}

TEST_F(LocalCloudHttpTest, LogsOneLineNamingTheOperationAndTheModeOnly) {
    const QString marker = QStringLiteral("visible-variable-value");
    // Prepared before the capture opens, so that only the two calls below can add lines to it.
    const HttpHeaders member = lc.tokenHeaders(QStringLiteral("user-1"));
    diag::ScopedCapture capture;
    EXPECT_EQ(callEcho({{QStringLiteral("note"), marker}}).status, 200);
    EXPECT_EQ(
        lc.post(QStringLiteral("/graphql"),
                graphqlBodyLocalCloud(QStringLiteral("Echo"), {{QStringLiteral("note"), marker}}),
                member)
            .status,
        200);
    // The whole list is compared, so an extra line, the marker value or the user's name would each
    // make this fail.
    EXPECT_EQ(capture.lines(), (QStringList{QStringLiteral("[localcloud] Echo apiKey"),
                                            QStringLiteral("[localcloud] Echo userPool")}));
}

TEST_F(LocalCloudHttpTest, AnInjectedFaultHitsExactlyTheNextNCallsOfItsOperation) {
    // Each fault kind has its own injection body and its own check. The loop adds the operation
    // and the count, so the entries hold only what is particular to the kind.
    const struct {
        const char *name;
        QJsonObject injection;
        std::function<void(const RawHttpAnswer &, qint64 elapsedMs)> checkFaulted;
    } cases[] = {
        {"errors",
         {{QStringLiteral("kind"), u"errors"_s},
          {QStringLiteral("errors"),
           QJsonArray{QJsonObject{{QStringLiteral("message"), u"A"_s},
                                  {QStringLiteral("errorType"), u"Throttled"_s}}}}},
         [](const RawHttpAnswer &answer, qint64) {
             EXPECT_EQ(answer.status, 200);
             EXPECT_EQ(compactLocalCloud(answer.json()),
                       uR"({"data":null,"errors":[{"errorType":"Throttled","message":"A"}]})");
         }},
        {"nullData",
         {{QStringLiteral("kind"), u"nullData"_s}},
         [](const RawHttpAnswer &answer, qint64) {
             EXPECT_EQ(answer.status, 200);
             EXPECT_EQ(compactLocalCloud(answer.json()), uR"({"data":null})");
         }},
        {"httpStatus",
         {{QStringLiteral("kind"), u"httpStatus"_s},
          {QStringLiteral("status"), 429},
          {QStringLiteral("body"), u"slow down"_s}},
         [](const RawHttpAnswer &answer, qint64) {
             EXPECT_EQ(answer.status, 429);
             EXPECT_EQ(answer.body, "slow down");
         }},
        {"delay",
         {{QStringLiteral("kind"), u"delay"_s}, {QStringLiteral("delayMs"), kInjectedDelayMs}},
         [](const RawHttpAnswer &answer, qint64 elapsedMs) {
             // A delay does not replace the answer: the call still reaches Echo and is only late.
             EXPECT_EQ(answer.status, 200);
             EXPECT_EQ(echoOf(answer).value(u"operationName").toString(), u"Echo");
             EXPECT_GE(elapsedMs, kInjectedDelayMs);
         }},
        {"drop",
         {{QStringLiteral("kind"), u"drop"_s}},
         [](const RawHttpAnswer &answer, qint64) {
             // A dropped connection brings no HTTP answer at all, so the status reads 0 and the
             // failure appears as a network error.
             EXPECT_EQ(answer.status, 0);
             EXPECT_NE(answer.error, QNetworkReply::NoError);
         }},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        // A copy, because the table entries are const and the shared fields are added here.
        QJsonObject injection = entry.injection;
        injection.insert(QStringLiteral("operation"), u"Echo"_s);
        injection.insert(QStringLiteral("count"), 2);
        const RawHttpAnswer injected = postJson(QStringLiteral("/__test/inject"), injection);
        ASSERT_EQ(injected.status, 200) << injected.body.toStdString();
        EXPECT_EQ(injected.json().value(u"pendingCalls").toInt(), 2);

        for (int call = 1; call <= 2; ++call) {
            SCOPED_TRACE(call);
            QElapsedTimer timer;
            // Started just before the request, so the time covers the full round trip and must be
            // at least as long as the injected delay.
            timer.start();
            const RawHttpAnswer answer = callEcho();
            entry.checkFaulted(answer, timer.elapsed());
            // Each call uses up one: 1 is left after the first call and 0 after the second, so the
            // third call below must be answered normally.
            EXPECT_EQ(lc.cloud().faults().pendingCalls(QStringLiteral("Echo")), 2 - call);
        }
        const RawHttpAnswer normal = callEcho();
        EXPECT_EQ(normal.status, 200);
        EXPECT_EQ(echoOf(normal).value(u"authMode").toString(), u"apiKey");
    }
}

TEST_F(LocalCloudHttpTest, FaultsStayWithTheirOperationAndResetClearsThem) {
    // Faults are counted by operation name. The Echo call below leaves all three waiting for
    // Other.
    lc.inject({.operation = QStringLiteral("Other"), .count = 3, .kind = FaultKind::NullData});
    EXPECT_EQ(echoOf(callEcho()).value(u"operationName").toString(), u"Echo");
    EXPECT_EQ(lc.cloud().faults().pendingCalls(QStringLiteral("Other")), 3);

    // Two faults for one operation queue up in the order they were injected: the first call gets
    // null data and the second gets 503.
    lc.inject({.operation = QStringLiteral("Echo"), .count = 1, .kind = FaultKind::NullData});
    lc.inject({.operation = QStringLiteral("Echo"),
               .count = 1,
               .kind = FaultKind::HttpStatus,
               .status = 503});
    EXPECT_EQ(compactLocalCloud(callEcho().json()), uR"({"data":null})");
    EXPECT_EQ(callEcho().status, 503);

    // Five drops are waiting, yet the call after the reset succeeds. The reset also clears the
    // three left for Other, so it is not limited to one operation.
    lc.inject({.operation = QStringLiteral("Echo"), .count = 5, .kind = FaultKind::Drop});
    EXPECT_EQ(lc.post(QStringLiteral("/__test/reset"), {}).status, 200);
    EXPECT_EQ(callEcho().status, 200);
    EXPECT_EQ(lc.cloud().faults().pendingCalls(QStringLiteral("Other")), 0);
}

TEST_F(LocalCloudHttpTest, RefusesMalformedTestHookBodies) {
    // Each body breaks one rule of its hook, such as a count below 1, a status of 99 or a negative
    // delay.
    const struct {
        const char *name;
        QString path;
        QByteArray body;
    } cases[] = {
        {"inject: unknown kind", QStringLiteral("/__test/inject"),
         R"({"operation":"Echo","kind":"explode"})"},
        {"inject: no operation", QStringLiteral("/__test/inject"), R"({"kind":"drop"})"},
        {"inject: zero count", QStringLiteral("/__test/inject"),
         R"({"operation":"Echo","kind":"drop","count":0})"},
        {"inject: status out of range", QStringLiteral("/__test/inject"),
         R"({"operation":"Echo","kind":"httpStatus","status":99})"},
        {"inject: negative delay", QStringLiteral("/__test/inject"),
         R"({"operation":"Echo","kind":"delay","delayMs":-1})"},
        {"inject: errors not objects", QStringLiteral("/__test/inject"),
         R"({"operation":"Echo","kind":"errors","errors":["A"]})"},
        {"inject: not JSON", QStringLiteral("/__test/inject"), "kind=drop"},
        {"token: no sub", QStringLiteral("/__test/token"), R"({"groups":[]})"},
        {"token: groups not texts", QStringLiteral("/__test/token"), R"({"sub":"u","groups":[1]})"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const RawHttpAnswer answer = lc.post(entry.path, entry.body);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(firstError(answer).value(u"errorType").toString(), u"BadRequest");
    }
    // A refused injection must leave nothing behind; a fault stored before its body was checked
    // would still be counted here.
    EXPECT_EQ(lc.cloud().faults().pendingCalls(QStringLiteral("Echo")), 0);
}

TEST_F(LocalCloudHttpTest, ServesTestHooksOfOperationGroups) {
    int calls = 0;
    // The hook adds "by" to the counter, or 1 when the field is absent. A first call with 2 gives
    // 2, and a call with an empty body then gives 3.
    lc.cloud().registerTestHook(QStringLiteral("count"), [&calls](const QJsonObject &body) {
        calls += body.value(u"by").toInt(1);
        return QJsonObject{{QStringLiteral("calls"), calls}};
    });
    EXPECT_EQ(compactLocalCloud(
                  postJson(QStringLiteral("/__test/count"), {{QStringLiteral("by"), 2}}).json()),
              uR"({"calls":2})");
    EXPECT_EQ(compactLocalCloud(lc.post(QStringLiteral("/__test/count"), {}).json()),
              uR"({"calls":3})");
    // The hook answers POST only. A GET must be turned away before the handler runs, which is why
    // the counter is still 3 below.
    EXPECT_EQ(sendRawHttp(lc.network(), lc.url(QStringLiteral("/__test/count")), "GET", {}).status,
              405);
    EXPECT_EQ(calls, 3);
}

TEST(LocalCloudWithoutTestHooksTest, AnswersNotFoundOnEveryTestRoute) {
    QTemporaryDir root;
    LocalCloud cloud;
    ASSERT_TRUE(cloud.start({.dataDir = root.path(), .testHooks = false}));
    bool called = false;
    // Registering a hook is still allowed when test hooks are switched off, but its route must not
    // be served.
    cloud.registerTestHook(QStringLiteral("custom"), [&called](const QJsonObject &) {
        called = true;
        return QJsonObject();
    });
    QNetworkAccessManager network;
    const auto url = [&cloud](const QString &path) {
        QUrl url = cloud.baseUrl();
        url.setPath(path);
        return url;
    };
    for (const QString &hook : {QStringLiteral("inject"), QStringLiteral("token"),
                                QStringLiteral("reset"), QStringLiteral("custom")}) {
        SCOPED_TRACE(hook.toStdString());
        // One body holds the fields of both an injection and a token request, so the 404 cannot be
        // blamed on missing input.
        const RawHttpAnswer answer = sendRawHttp(network, url(u"/__test/" + hook), "POST",
                                                 R"({"operation":"Echo","kind":"drop","sub":"u"})");
        EXPECT_EQ(answer.status, 404);
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(cloud.faults().pendingCalls(QStringLiteral("Echo")), 0);

    const RawHttpAnswer echo = sendRawHttp(network, url(QStringLiteral("/graphql")), "POST",
                                           graphqlBodyLocalCloud(QStringLiteral("Echo")),
                                           {{"x-api-key", cloud.apiKey().toUtf8()}});
    EXPECT_EQ(echo.status, 200);
    // This server does not know Echo, so the call ends in a validation error. Getting that far
    // shows that the API key was accepted and that the GraphQL route works without the test hooks.
    EXPECT_EQ(firstError(echo).value(u"errorType").toString(), u"ValidationError");
}

TEST_F(LocalCloudHttpTest, ListensOnLoopbackOnly) {
    EXPECT_EQ(lc.cloud().baseUrl().toString(),
              u"http://127.0.0.1:" + QString::number(lc.cloud().port()));
    // Tries a plain TCP connection and waits up to two seconds, so an address that never replies
    // counts as not listening.
    const auto connects = [this](const QHostAddress &address) {
        QTcpSocket socket;
        socket.connectToHost(address, lc.cloud().port());
        return socket.waitForConnected(2000);
    };
    EXPECT_TRUE(connects(QHostAddress(QHostAddress::LocalHost)));
    EXPECT_FALSE(connects(QHostAddress(QHostAddress::LocalHostIPv6)));
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        // Loopback has been dealt with above; what remains are the addresses by which other
        // machines could reach this one.
        if (address.isLoopback() || address.isLinkLocal()) continue;
        SCOPED_TRACE(address.toString().toStdString());
        EXPECT_FALSE(connects(address));
    }
}

// ---------------------------------------------------------------------------------------------
// Store and configuration

TEST(CloudStoreTest, RunsEachSchemaOnceAndKeepsDataAcrossRestarts) {
    QTemporaryDir root;
    // There is no IF NOT EXISTS, so running this text twice on one database would fail. That makes
    // it a good probe for whether ensureSchema() really skips a name it has already run.
    const char *schema = "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL);";
    {
        LocalCloud cloud;
        ASSERT_TRUE(cloud.start({.dataDir = root.path()}));
        CloudStore &store = cloud.store();
        EXPECT_FALSE(store.hasSchema(u"notes"));
        store.ensureSchema(u"notes", schema);
        store.ensureSchema(u"notes", schema);
        EXPECT_TRUE(store.hasSchema(u"notes"));
        store.database()
            .prepare("INSERT INTO notes (text) VALUES (?)")
            .bind(1, QStringLiteral("kept"))
            .run();
        // The journal mode and the files are checked while the store is open, because SQLite
        // normally removes the -wal file when the last connection closes.
        SqliteStatement mode = store.database().prepare("PRAGMA journal_mode");
        ASSERT_TRUE(mode.step());
        EXPECT_EQ(mode.text(0), u"wal");
        for (const QString &name :
             {QStringLiteral("localcloud.sqlite"), QStringLiteral("localcloud.sqlite-wal")}) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(fileMode(root.path() + u'/' + name), 0600);
        }
    }
    LocalCloud cloud;
    ASSERT_TRUE(cloud.start({.dataDir = root.path()}));
    // The table is already in the file, so this passes only if the record of applied schemas was
    // stored in the database and not just in memory.
    cloud.store().ensureSchema(u"notes", schema);
    SqliteStatement rows = cloud.store().database().prepare("SELECT text FROM notes");
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.text(0), u"kept");
    EXPECT_FALSE(rows.step());

    // A failing schema leaves no trace, so a corrected one can run under the same name.
    EXPECT_THROW(cloud.store().ensureSchema(u"broken", "CREATE TABLE x (a); CREATE TABLE x (a);"),
                 SqliteException);
    // The first CREATE TABLE succeeds and the duplicate fails, so the two must be undone together.
    // If table x had stayed, the corrected schema below would fail as well.
    EXPECT_FALSE(cloud.store().hasSchema(u"broken"));
    cloud.store().ensureSchema(u"broken", "CREATE TABLE x (a);");
    EXPECT_TRUE(cloud.store().hasSchema(u"broken"));
}

TEST_F(LocalCloudHttpTest, WritesAConfigurationTheAppCanRead) {
    const quint16 port = lc.cloud().port();
    const QString host = u"127.0.0.1:" + QString::number(port);
    const QByteArray text = lc.configurationText();
    // Pins the order of the members as well as their values: "version" comes before "auth",
    // whereas a QJsonObject written out directly would sort them the other way round.
    EXPECT_TRUE(text.startsWith(R"({"version":"1","auth":{"user_pool_id":")"))
        << text.toStdString();

    // The rest of the test goes through the parsed form, so the file is checked against the reader
    // and not only against its own text.
    const CloudConfiguration config = lc.configuration();
    EXPECT_EQ(config.graphqlUrl, lc.url(QStringLiteral("/graphql")));
    EXPECT_EQ(config.userPoolEndpoint, lc.url(QStringLiteral("/userpool")));
    EXPECT_EQ(config.tutorUrl.toString(), u"ws://" + host + u"/tutor");
    // Host and port only, with no scheme, unlike the URLs above.
    EXPECT_EQ(config.oauthDomain, host);
    EXPECT_EQ(config.userPoolId, lc.cloud().userPoolId());
    EXPECT_EQ(config.userPoolClientId, lc.cloud().userPoolClientId());
    EXPECT_EQ(config.region, u"local-1");
    EXPECT_EQ(config.apiKey, lc.cloud().apiKey());
    EXPECT_EQ(config.defaultAuthorizationType, u"AMAZON_COGNITO_USER_POOLS");
    EXPECT_EQ(config.oauthScopes, (QStringList{QStringLiteral("openid"), QStringLiteral("email"),
                                               QStringLiteral("profile")}));
    EXPECT_EQ(config.redirectSignIn, QStringList{QStringLiteral("http://127.0.0.1/callback")});
    EXPECT_EQ(config.redirectSignOut, QStringList{QStringLiteral("http://127.0.0.1/signout")});

    // Tokens name this user pool as their issuer.
    const QJsonObject claims = JwtClaims::decodePayload(lc.mintToken(QStringLiteral("user-1")));
    EXPECT_EQ(claims.value(u"iss").toString(),
              lc.cloud().baseUrl().toString() + u'/' + config.userPoolId);
    EXPECT_EQ(claims.value(u"aud").toString(), config.userPoolClientId);

    const QString path = lc.dataDir() + u"/config.json";
    // The file must hold the same bytes as the text the fixture returned, and must be readable by
    // its owner only, since it contains the API key.
    ASSERT_TRUE(lc.cloud().writeConfiguration(path));
    EXPECT_EQ(readFile(path), text);
    EXPECT_EQ(fileMode(path), 0600);
    diag::ScopedCapture capture;
    // The parent folder does not exist, and writing must report failure rather than create it.
    EXPECT_FALSE(lc.cloud().writeConfiguration(lc.dataDir() + u"/missing/config.json"));
}

}  // namespace

}  // namespace local_cloud_test
