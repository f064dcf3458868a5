/*
 * Owns the shared network manager and the GraphQL client, and hands out forwarding clients that
 * can exist before either is made. A forwarder looks the real client up at each request, so
 * configure must have run by the time of sending, not by the time of injection.
 */
#include "data/graphql/cloud_clients.h"

#include "data/graphql/backend_exception.h"
#include "data/graphql/http_graphql_client.h"

CloudClients &CloudClients::instance() {
    static CloudClients clients;
    return clients;
}

GraphQLClient &CloudClients::graphql() { return _forwarder; }

std::unique_ptr<GraphQLClient> CloudClients::scopedGraphql(RequestScope &scope) {
    return std::make_unique<ConfiguredClient>(*this, &scope);
}

HttpGraphQLClient &CloudClients::configuredClient() {
    if (!_graphql) throw BackendException(QStringLiteral("The cloud clients are not configured"));
    return *_graphql;
}

QCoro::Task<GraphQLResponse> CloudClients::ConfiguredClient::query(GraphQLRequest request) {
    return send(std::move(request));
}

QCoro::Task<GraphQLResponse> CloudClients::ConfiguredClient::mutate(GraphQLRequest request) {
    return send(std::move(request));
}

// The flag, not the pointer, picks the branch: the QPointer turns null when its scope is
// destroyed, and a request of that composition must not then pass as an unscoped one.
QCoro::Task<GraphQLResponse> CloudClients::ConfiguredClient::send(GraphQLRequest request) {
    HttpGraphQLClient &client = _clients.configuredClient();
    if (!_scoped) co_return co_await client.query(std::move(request));
    co_return co_await client.sendWithin(std::move(request), _scope);
}

NetworkAccess CloudClients::networkAccess() {
    return NetworkAccess([this]() -> QNetworkAccessManager & { return network(); });
}

QNetworkAccessManager &CloudClients::network() {
    // Made on first use, so the manager belongs to the thread that first asks for it.
    if (!_network) _network = std::make_unique<QNetworkAccessManager>();
    return *_network;
}

void CloudClients::addPlugin(QStringView name) {
    if (_configured)
        throw BackendException(QStringLiteral("Plugins cannot be added after configuration"));
    _plugins.append(name.toString());
}

void CloudClients::configure(const QByteArray &configurationText) {
    if (_configured)
        throw BackendException(QStringLiteral("The cloud clients are already configured"));
    // Parsing comes before any member changes, so bad text leaves the clients unconfigured and
    // configure can be called again.
    CloudConfiguration configuration = CloudConfiguration::parse(configurationText);
    // The client gets its own copy here, before the next line moves the configuration away.
    _graphql = std::make_unique<HttpGraphQLClient>(configuration, networkAccess(), _tokens);
    _configuration = std::move(configuration);
    _configured = true;
    ++_configureCount;
}

// Works in either order: before configure the pointer is kept for the new client, afterwards it is
// passed on at once. The source is not owned.
void CloudClients::setUserPoolTokenSource(UserPoolTokenSource *tokens) {
    _tokens = tokens;
    if (_graphql) _graphql->setTokenSource(tokens);
}

// The network manager and the forwarder survive, so references from network() and graphql() stay
// valid.
void CloudClients::resetForTesting() {
    _configured = false;
    _configureCount = 0;
    _plugins.clear();
    _configuration = {};
    _graphql.reset();
    _tokens = nullptr;
}
