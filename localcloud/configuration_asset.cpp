/*
 * Builds the JSON text that tells the app where this server listens and which pool, client and key
 * to use. The service addresses are derived from the one port field, and the sign-in, auth and
 * data objects are built first and then nested in the root.
 */
#include "localcloud/configuration_asset.h"

#include "core/ordered_json.h"

namespace localcloud {

// The fields are written unchecked, so the port must be set beforehand; its default of 0 would
// appear in each service address.
QByteArray ConfigurationAsset::toJsonText() const {
    const QString host = u"127.0.0.1:" + QString::number(port);
    const QString http = u"http://" + host;
    const QString region = kRegion.toString();
    // The domain carries host and port without a scheme, unlike the endpoint and url values below.
    // The redirect addresses do not contain the server's port.
    const OrderedJson oauth = OrderedJson::object({
        {QStringLiteral("domain"), host},
        {QStringLiteral("scopes"), OrderedJson::array({u"openid", u"email", u"profile"})},
        {QStringLiteral("redirect_sign_in_uri"),
         OrderedJson::array({u"http://127.0.0.1/callback"})},
        {QStringLiteral("redirect_sign_out_uri"),
         OrderedJson::array({u"http://127.0.0.1/signout"})},
        {QStringLiteral("response_type"), u"code"},
    });
    const OrderedJson auth = OrderedJson::object({
        {QStringLiteral("user_pool_id"), userPoolId},
        {QStringLiteral("user_pool_client_id"), userPoolClientId},
        {QStringLiteral("aws_region"), region},
        {QStringLiteral("endpoint"), QString(http + u"/userpool")},
        {QStringLiteral("oauth"), oauth},
    });
    // The user pool is the default way to authorize, and the API key is listed as an additional
    // one.
    const OrderedJson data = OrderedJson::object({
        {QStringLiteral("url"), QString(http + u"/graphql")},
        {QStringLiteral("aws_region"), region},
        {QStringLiteral("api_key"), apiKey},
        {QStringLiteral("default_authorization_type"), u"AMAZON_COGNITO_USER_POOLS"},
        {QStringLiteral("authorization_types"), OrderedJson::array({u"API_KEY"})},
    });
    // The version is a string, not a number, and the tutor address uses the WebSocket scheme on
    // the same host and port.
    return OrderedJson::object({
                                   {QStringLiteral("version"), u"1"},
                                   {QStringLiteral("auth"), auth},
                                   {QStringLiteral("data"), data},
                                   {QStringLiteral("tutor"),
                                    OrderedJson::object({{QStringLiteral("url"),
                                                          QString(u"ws://" + host + u"/tutor")}})},
                               })
        .toJsonText();
}

}  // namespace localcloud
