/*
 * Turns the configuration text into a CloudConfiguration and decides which addresses may be used.
 * Each address passes through checkedUrl, which applies isTransportAllowed, so a configuration
 * that parses holds no plain http or ws address to a remote host. The other fields are copied
 * without a check, and an error in the JSON itself is reported as BackendException like the rest.
 */
#include "data/graphql/cloud_configuration.h"

#include <QHostAddress>
#include <QJsonArray>

#include "core/json_read.h"
#include "data/graphql/backend_exception.h"

namespace {

// Entries that are not strings are dropped without an error: ["a", 1, "b"] gives a and b.
QStringList stringList(const QJsonObject &object, QStringView key) {
    QStringList list;
    for (const QJsonValue &value : JsonLoose::array(object, key))
        if (value.isString()) list.append(value.toString());
    return list;
}

QUrl checkedUrl(const QJsonObject &object, QStringView key, bool required) {
    const QString text = JsonLoose::string(object, key);
    // An empty text counts as absent: an error for a required address, an empty QUrl for an
    // optional one.
    if (text.isEmpty()) {
        if (required) throw BackendException(u"Cloud configuration has no " + key);
        return {};
    }
    const QUrl url(text, QUrl::StrictMode);
    // The host test is needed as well, because a relative text such as "api/graphql" is a valid
    // QUrl without a host.
    if (!url.isValid() || url.host().isEmpty())
        throw BackendException(u"Cloud configuration has an invalid " + key);
    if (!isTransportAllowed(url))
        throw BackendException(u"Cloud configuration " + key +
                               u" must use TLS for a host that is not loopback");
    return url;
}

}  // namespace

bool isTransportAllowed(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || scheme == u"wss") return true;
    if (scheme != u"http" && scheme != u"ws") return false;
    const QString host = url.host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

CloudConfiguration CloudConfiguration::parse(const QByteArray &text) {
    QJsonObject root;
    try {
        root = JsonRead::parseObject(text);
    } catch (const FormatException &error) {
        throw BackendException(u"Cloud configuration is not valid JSON: " + error.message());
    }
    const QJsonObject auth = JsonLoose::object(root, u"auth");
    const QJsonObject oauth = JsonLoose::object(auth, u"oauth");
    const QJsonObject data = JsonLoose::object(root, u"data");
    const QJsonObject tutor = JsonLoose::object(root, u"tutor");

    CloudConfiguration config;
    config.userPoolId = JsonLoose::string(auth, u"user_pool_id");
    config.userPoolClientId = JsonLoose::string(auth, u"user_pool_client_id");
    config.region = JsonLoose::string(auth, u"aws_region");
    config.userPoolEndpoint = checkedUrl(auth, u"endpoint", false);
    config.oauthDomain = JsonLoose::string(oauth, u"domain");
    config.oauthScopes = stringList(oauth, u"scopes");
    config.redirectSignIn = stringList(oauth, u"redirect_sign_in_uri");
    config.redirectSignOut = stringList(oauth, u"redirect_sign_out_uri");
    // The one required address; without it parse throws, whereas the user-pool and tutor addresses
    // may be left out.
    config.graphqlUrl = checkedUrl(data, u"url", true);
    config.apiKey = JsonLoose::string(data, u"api_key");
    config.defaultAuthorizationType = JsonLoose::string(
        data, u"default_authorization_type", QStringLiteral("AMAZON_COGNITO_USER_POOLS"));
    config.tutorUrl = checkedUrl(tutor, u"url", false);
    return config;
}
