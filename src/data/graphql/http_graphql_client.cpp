/*
 * Sends GraphQL requests as HTTP POSTs and turns the outcome into a response or a typed exception.
 * Queries and mutations, scoped or not, share one coroutine, send, which checks the link, adds the
 * credentials, posts, waits and then sorts the answer by status. GraphQL errors inside a 2xx
 * answer are returned, not thrown. The client keeps a plain pointer to the token source, which
 * must outlive the requests that use it.
 */
#include "data/graphql/http_graphql_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

#include "core/diagnostics.h"
#include "core/lifetime.h"
#include "data/graphql/backend_exception.h"
#include "data/network/network_reply.h"

HttpGraphQLClient::HttpGraphQLClient(CloudConfiguration config, NetworkAccess network,
                                     UserPoolTokenSource *tokens,
                                     std::chrono::milliseconds transferTimeout)
    : _config(std::move(config)),
      _network(std::move(network)),
      _tokens(tokens),
      _transferTimeout(transferTimeout) {
    diag::registerSecret(_config.apiKey);
}

namespace {

// The errors Qt raises before a byte of the request can have left: whoever retries such a
// request cannot make the backend act twice. A lost session or network may have come after
// the request was written, so they are not among them.
NetworkException::Delivery deliveryOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
            return NetworkException::Delivery::NeverSent;
        // An unlisted error counts as Unknown, the cautious answer: a timed-out mutation may have
        // taken effect, so a caller must not take it for unsent.
        default:
            return NetworkException::Delivery::Unknown;
    }
}

}  // namespace

QCoro::Task<GraphQLResponse> HttpGraphQLClient::query(GraphQLRequest request) {
    return send(std::move(request), nullptr, false);
}

QCoro::Task<GraphQLResponse> HttpGraphQLClient::mutate(GraphQLRequest request) {
    return send(std::move(request), nullptr, false);
}

// Passes true even when the pointer is already null, so that send can tell a destroyed scope from
// a request that never had one.
QCoro::Task<GraphQLResponse> HttpGraphQLClient::sendWithin(GraphQLRequest request,
                                                           QPointer<RequestScope> scope) {
    return send(std::move(request), std::move(scope), true);
}

// The parameters are taken by value so that they live in the coroutine across its suspensions. The
// scope is tested at the start and again after each wait, because it can close or vanish in
// between.
QCoro::Task<GraphQLResponse> HttpGraphQLClient::send(GraphQLRequest request,
                                                     QPointer<RequestScope> scope, bool scoped) {
    if (RequestScope::closedOrGone(scoped, scope)) throw ReleasedError();
    // Tested again here because this class accepts any CloudConfiguration, not just one that came
    // from parse.
    if (!isTransportAllowed(_config.graphqlUrl))
        throw BackendException(QStringLiteral("Refusing to send GraphQL over an unencrypted link"));

    QNetworkRequest http(_config.graphqlUrl);
    http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    http.setRawHeader("x-request-id", request.requestId().toLatin1());
    http.setTransferTimeout(static_cast<int>(_transferTimeout.count()));
    // Redirects are not followed: a 3xx answer ends as HttpStatusException below, and the
    // credentials go to the checked address alone.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);

    AuthorizationMode mode = request.authorizationMode();
    // Only the exact text "API_KEY" selects the key; any other default, even an empty one, means
    // the user-pool token.
    if (mode == AuthorizationMode::EndpointDefault)
        mode = _config.defaultAuthorizationType == u"API_KEY" ? AuthorizationMode::ApiKey
                                                              : AuthorizationMode::UserPool;
    if (mode == AuthorizationMode::ApiKey) {
        http.setRawHeader("x-api-key", _config.apiKey.toUtf8());
    } else {
        if (_tokens == nullptr)
            throw BackendException(QStringLiteral("No signed-in user for a user-pool request"));
        const QString token = co_await _tokens->userPoolToken();
        if (RequestScope::closedOrGone(scoped, scope)) throw ReleasedError();
        http.setRawHeader("Authorization", token.toUtf8());
    }

    NetworkReplyPtr reply(_network->post(http, request.toBody()));
    // Tracked before the wait, so the scope knows of the reply while it is still running.
    if (scope) scope->track(reply.get());
    co_await reply.get();
    // Comes before the reply is examined, so a request whose scope has closed ends as released and
    // not as a network failure.
    if (RequestScope::closedOrGone(scoped, scope)) throw ReleasedError();

    // Without an HTTP answer the attribute is an invalid QVariant, which toInt turns into 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        // No HTTP answer at all: refused, dropped or timed out. The URL stays out of the text.
        const QString reason =
            reply->error() == QNetworkReply::OperationCanceledError
                ? QStringLiteral("request timed out")
                : QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(
                      reply->error()));
        // The text reads like "GetPlan: ConnectionRefusedError", and the delivery tells the caller
        // whether the backend can have seen the request.
        throw NetworkException(request.operationName() + u": " + reason,
                               deliveryOf(reply->error()));
    }
    // A longer body is cut at the limit, and a JSON object cut short then fails to parse below.
    const QByteArray body = reply->read(kMaxAnswerBytes);
    if (status < 200 || status >= 300) {
        throw HttpStatusException(
            status, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
            QString::fromUtf8(body));
    }
    try {
        co_return GraphQLResponse::fromBody(body);
    } catch (const FormatException &error) {
        throw BackendException(request.operationName() + u": malformed answer: " + error.message());
    }
}
