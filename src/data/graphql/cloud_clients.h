#pragma once

#include "data/graphql/cloud_configuration.h"
#include "data/graphql/graphql_client.h"

#include <QNetworkAccessManager>
#include <QStringList>

#include <memory>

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
    // Valid once configured.
    [[nodiscard]] GraphQLClient &graphql();
    [[nodiscard]] QNetworkAccessManager &network();

    void addPlugin(QStringView name);
    // Throws BackendException when the configuration cannot be used.
    void configure(const QByteArray &configurationText);
    // The sign-in client hands its token source over when it exists.
    void setUserPoolTokenSource(UserPoolTokenSource *tokens);

    void resetForTesting();

private:
    CloudClients() = default;

    bool _configured = false;
    int _configureCount = 0;
    QStringList _plugins;
    CloudConfiguration _configuration;
    std::unique_ptr<QNetworkAccessManager> _network;
    std::unique_ptr<GraphQLClient> _graphql;
    UserPoolTokenSource *_tokens = nullptr;
};
