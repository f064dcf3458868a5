#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <memory>
#include <utility>

#include "data/graphql/cloud_configuration.h"
#include "data/graphql/http_graphql_client.h"
#include "localcloud/local_cloud.h"

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// What came back from one raw HTTP exchange; status 0 when there was no HTTP answer.
struct RawHttpAnswer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;

    // The body as a JSON object; empty when it is not one.
    [[nodiscard]] QJsonObject json() const;
};

// One HTTP exchange with any method, headers and body, run to completion on the event loop.
// Like the app's client it sends a fresh "x-request-id" unless the headers name one.
[[nodiscard]] RawHttpAnswer sendRawHttp(QNetworkAccessManager &network, const QUrl &url,
                                        const QByteArray &method, const QByteArray &body,
                                        const HttpHeaders &headers = {});

// A LocalCloud running in-process with test hooks, on a free port, in a folder of its own
// that goes away with the fixture. Usable as a member of a gtest fixture.
class LocalCloudFixture final {
public:
    // Little work per password: the stand-in's default would outweigh everything else a window
    // test does under the sanitizers. A test of the stored hash asks for the default.
    static constexpr int kQuickPasswordIterations = 1000;

    // Throws StateError when the stand-in cannot start.
    explicit LocalCloudFixture(int passwordIterations = kQuickPasswordIterations);
    ~LocalCloudFixture();
    LocalCloudFixture(const LocalCloudFixture &) = delete;
    LocalCloudFixture &operator=(const LocalCloudFixture &) = delete;

    [[nodiscard]] localcloud::LocalCloud &cloud() { return *_cloud; }
    [[nodiscard]] QString dataDir() const { return _dir.path(); }
    [[nodiscard]] QByteArray configurationText() const { return _cloud->configurationText(); }
    [[nodiscard]] CloudConfiguration configuration() const;
    [[nodiscard]] QNetworkAccessManager &network() { return _network; }
    // The stand-in's address of `path`, such as "/graphql".
    [[nodiscard]] QUrl url(const QString &path) const;

    [[nodiscard]] QString mintToken(const QString &sub, const QStringList &groups = {});
    void inject(localcloud::FaultInjection injection) { _cloud->inject(std::move(injection)); }

    // A real client of the stand-in. Its user-pool tokens are minted afresh on every call for
    // the current user of this fixture: `sub` here, later whoever setSub names. Every client
    // of one fixture shares that user, as every client of the app shares the signed-in one.
    [[nodiscard]] std::unique_ptr<HttpGraphQLClient> makeClient(
        const QString &sub = QStringLiteral("user-1"),
        std::chrono::milliseconds transferTimeout = HttpGraphQLClient::kDefaultTransferTimeout);
    // An empty sub makes the token source throw StateError, like a signed-out session.
    void setSub(const QString &sub);
    // The groups the current user's tokens carry, such as "admins"; none at first.
    void setGroups(const QStringList &groups);

    // Raw POST to a path of the stand-in.
    [[nodiscard]] RawHttpAnswer post(const QString &path, const QByteArray &body,
                                     const HttpHeaders &headers = {});
    [[nodiscard]] HttpHeaders apiKeyHeaders() const;
    // Posts to a test hook ("/__test/<name>") and answers its JSON; a refusal fails the test.
    QJsonObject hook(const QString &name, const QJsonObject &body);
    // The last code the stand-in e-mailed to `email` for `purpose` ("signUp", ...).
    [[nodiscard]] QString mailedCode(const QString &email, const QString &purpose);
    [[nodiscard]] HttpHeaders tokenHeaders(const QString &sub, const QStringList &groups = {});

private:
    class MintingTokenSource;

    QTemporaryDir _dir;
    std::unique_ptr<localcloud::LocalCloud> _cloud;
    std::unique_ptr<MintingTokenSource> _tokens;
    QNetworkAccessManager _network;
};
