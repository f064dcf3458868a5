#pragma once

#include <QNetworkAccessManager>
#include <QStringList>
#include <memory>

#include "data/graphql/cloud_configuration.h"
#include "data/graphql/graphql_client.h"
#include "data/network/network_access.h"
#include "data/network/request_scope.h"

class HttpGraphQLClient;

// The process-wide cloud clients (sign-in and GraphQL), configured once by the backend
// initializer. Repositories get the GraphQL client injected; the composition root takes
// it from here.
class CloudClients final {
public:
    static constexpr QStringView kAuthPlugin = u"AmplifyAuthCognito";
    static constexpr QStringView kApiPlugin = u"AmplifyAPI";

    [[nodiscard]] static CloudClients &instance();

    [[nodiscard]] bool isConfigured() const { return _configured; }
    [[nodiscard]] const QStringList &registeredPlugins() const { return _plugins; }
    [[nodiscard]] int configureCount() const { return _configureCount; }
    [[nodiscard]] const CloudConfiguration &configuration() const { return _configuration; }
    // The process-wide GraphQL client. It exists before configuration, so services can be
    // made first; a request sent before configuration raises BackendException.
    [[nodiscard]] GraphQLClient &graphql();
    // The same client for one composition: its requests end when the scope closes.
    [[nodiscard]] std::unique_ptr<GraphQLClient> scopedGraphql(RequestScope &scope);
    [[nodiscard]] QNetworkAccessManager &network();
    // The same manager, made by the first request sent through it.
    [[nodiscard]] NetworkAccess networkAccess();

    void addPlugin(QStringView name);
    // Throws BackendException when the configuration cannot be used.
    void configure(const QByteArray &configurationText);
    // The sign-in client hands its token source over when it exists.
    void setUserPoolTokenSource(UserPoolTokenSource *tokens);

    void resetForTesting();

private:
    class ConfiguredClient final : public GraphQLClient {
    public:
        ConfiguredClient(CloudClients &clients, RequestScope *scope)
            : _clients(clients), _scope(scope), _scoped(scope != nullptr) {}
        QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override;
        QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override;

    private:
        QCoro::Task<GraphQLResponse> send(GraphQLRequest request);

        CloudClients &_clients;
        QPointer<RequestScope> _scope;
        bool _scoped;
    };

    CloudClients() = default;
    [[nodiscard]] HttpGraphQLClient &configuredClient();

    bool _configured = false;
    int _configureCount = 0;
    QStringList _plugins;
    CloudConfiguration _configuration;
    std::unique_ptr<QNetworkAccessManager> _network;
    std::unique_ptr<HttpGraphQLClient> _graphql;
    ConfiguredClient _forwarder{*this, nullptr};
    UserPoolTokenSource *_tokens = nullptr;
};
