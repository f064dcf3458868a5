/*
 * Starts a LocalCloud inside the test process and reaches it in two ways. Raw requests go from
 * hook() through post() and sendRawHttp() to the exchange() coroutine, which runTask drives to its
 * end, so callers get a plain value. Clients from makeClient() instead send through the shared
 * network manager and ask one shared token source for the current user's token. Both need the
 * server that the constructor starts.
 */
#include "support/local_cloud_fixture.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QUuid>

#include "core/exceptions.h"
#include "data/network/network_reply.h"
#include "support/run_task.h"

// Text that does not parse gives a null document, and object() answers an empty object for that as
// it does for an array.
QJsonObject RawHttpAnswer::json() const { return QJsonDocument::fromJson(body).object(); }

namespace {

// The texts and headers are taken by value because the coroutine suspends and its frame must own
// them; the network manager is only referenced and has to outlive the exchange.
QCoro::Task<RawHttpAnswer> exchange(QNetworkAccessManager &network, QUrl url, QByteArray method,
                                    QByteArray body, HttpHeaders headers) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A stalled transfer is aborted after ten seconds, which finishes the reply and lets the await
    // below resume.
    request.setTransferTimeout(10'000);
    request.setRawHeader("x-request-id", QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    // Applied last because setRawHeader replaces a header of the same name: a caller can override
    // the content type and the request id set above.
    for (const auto &[name, value] : headers) request.setRawHeader(name, value);
    NetworkReplyPtr reply(network.sendCustomRequest(request, method, body));
    co_await reply.get();
    RawHttpAnswer answer;
    // Without an HTTP answer the attribute is an invalid variant, which toInt() turns into 0. A
    // status such as 404 does not throw: it is returned along with its body and error.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.error = reply->error();
    co_return answer;
}

}  // namespace

RawHttpAnswer sendRawHttp(QNetworkAccessManager &network, const QUrl &url, const QByteArray &method,
                          const QByteArray &body, const HttpHeaders &headers) {
    auto outcome = runTask(exchange(network, url, method, body, headers));
    if (!outcome.ok()) throw StateError(u"HTTP exchange did not finish: " + outcome.errorText());
    return *outcome.value;
}

// Mints at the moment of each request from the user and groups held then, so a change reaches
// clients that already exist.
class LocalCloudFixture::MintingTokenSource final : public UserPoolTokenSource {
public:
    explicit MintingTokenSource(localcloud::LocalCloud &cloud) : _cloud(cloud) {}

    QCoro::Task<QString> userPoolToken() override {
        if (_sub.isEmpty()) throw StateError(QStringLiteral("No user pool tokens"));
        co_return _cloud.mintToken(_sub, _groups);
    }
    void setSub(const QString &sub) { _sub = sub; }
    void setGroups(const QStringList &groups) { _groups = groups; }

private:
    // Held by reference: the fixture declares its cloud before its token source, so the source is
    // destroyed first.
    localcloud::LocalCloud &_cloud;
    QString _sub;
    QStringList _groups;
};

LocalCloudFixture::LocalCloudFixture(int passwordIterations)
    : _cloud(std::make_unique<localcloud::LocalCloud>()) {
    if (!_dir.isValid()) throw StateError(QStringLiteral("No temporary folder for LocalCloud"));
    const localcloud::LocalCloudOptions options{.port = 0,
                                                .dataDir = _dir.path() + u"/data",
                                                .testHooks = true,
                                                .passwordIterations = passwordIterations};
    if (!_cloud->start(options)) throw StateError(QStringLiteral("LocalCloud did not start"));
    _tokens = std::make_unique<MintingTokenSource>(*_cloud);
}

LocalCloudFixture::~LocalCloudFixture() {
    // A reply that never ends would leave its caller suspended for good, and the stand-in may
    // no longer answer (the test's clock is gone): the running requests are aborted, which
    // resumes their callers with a transport failure now.
    for (QNetworkReply *reply : _network.findChildren<QNetworkReply *>())
        if (!reply->isFinished()) reply->abort();
    // Deletes objects waiting on deleteLater() now, while the network manager still exists,
    // without needing another turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CloudConfiguration LocalCloudFixture::configuration() const {
    return CloudConfiguration::parse(configurationText());
}

QUrl LocalCloudFixture::url(const QString &path) const {
    // Only the path is replaced; scheme, host and port stay. The path needs its leading slash, and
    // a "?" in it would be encoded instead of starting a query.
    QUrl url = _cloud->baseUrl();
    url.setPath(path);
    return url;
}

QString LocalCloudFixture::mintToken(const QString &sub, const QStringList &groups) {
    return _cloud->mintToken(sub, groups);
}

// The client keeps pointers to this fixture's network manager and token source, so it must be
// destroyed before the fixture. After makeClient("a") and makeClient("b") both clients act as "b",
// and a plain makeClient() after setSub("") signs "user-1" in again.
std::unique_ptr<HttpGraphQLClient> LocalCloudFixture::makeClient(
    const QString &sub, std::chrono::milliseconds transferTimeout) {
    _tokens->setSub(sub);
    return std::make_unique<HttpGraphQLClient>(configuration(), &_network, _tokens.get(),
                                               transferTimeout);
}

void LocalCloudFixture::setSub(const QString &sub) { _tokens->setSub(sub); }

void LocalCloudFixture::setGroups(const QStringList &groups) { _tokens->setGroups(groups); }

RawHttpAnswer LocalCloudFixture::post(const QString &path, const QByteArray &body,
                                      const HttpHeaders &headers) {
    return sendRawHttp(_network, url(path), QByteArrayLiteral("POST"), body, headers);
}

QJsonObject LocalCloudFixture::hook(const QString &name, const QJsonObject &body) {
    const RawHttpAnswer answer =
        post(u"/__test/" + name, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // A non-fatal expectation: the test is marked failed but runs on with whatever JSON came back.
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return answer.json();
}

QString LocalCloudFixture::mailedCode(const QString &email, const QString &purpose) {
    QString code;
    const QJsonArray messages = hook(QStringLiteral("outbox"), {{QStringLiteral("email"), email}})
                                    .value(u"messages")
                                    .toArray();
    // No break on a match, so a later message overwrites an earlier one; without a match the code
    // stays a null string.
    for (const QJsonValue &message : messages)
        if (message[u"purpose"] == purpose) code = message[u"code"].toString();
    return code;
}

HttpHeaders LocalCloudFixture::apiKeyHeaders() const {
    return {{QByteArrayLiteral("x-api-key"), _cloud->apiKey().toUtf8()}};
}

// Mints directly, leaving the shared current user untouched, and sends the token bare, without a
// scheme word before it.
HttpHeaders LocalCloudFixture::tokenHeaders(const QString &sub, const QStringList &groups) {
    return {{QByteArrayLiteral("Authorization"), mintToken(sub, groups).toUtf8()}};
}

#include "moc_frame_fakes.cpp"
