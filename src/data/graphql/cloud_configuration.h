#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The cloud configuration asset: the user pool ("auth") and the GraphQL endpoint ("data"),
// plus the addresses of the user-pool service and the live tutor socket.
struct CloudConfiguration {
    QString userPoolId;
    QString userPoolClientId;
    QString region;
    QUrl userPoolEndpoint;  // where the user-pool JSON protocol is spoken
    QString oauthDomain;
    QStringList oauthScopes;
    QStringList redirectSignIn;
    QStringList redirectSignOut;
    QUrl graphqlUrl;
    QString apiKey;
    QString defaultAuthorizationType;  // "AMAZON_COGNITO_USER_POOLS" or "API_KEY"
    QUrl tutorUrl;

    // Reads the asset text. Throws BackendException on malformed text, a missing endpoint,
    // or an endpoint that would travel unencrypted off this machine.
    [[nodiscard]] static CloudConfiguration parse(const QByteArray &text);
};

// Plain http/ws is only acceptable to a loopback host; anything else must be https/wss.
[[nodiscard]] bool isTransportAllowed(const QUrl &url);
