#include <gtest/gtest.h>

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "account/keychain_secure_store.h"
#include "data/auth/loopback_redirect_receiver.h"
#include "data/auth/oauth_pkce.h"
#include "data/network/network_reply.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

TEST(OAuthPkce, ChallengeIsTheUnpaddedBase64UrlOfTheVerifiersSha256) {
    // Computed independently (Python hashlib and base64.urlsafe_b64encode).
    EXPECT_EQ(OAuthPkce::challengeFor(u"dBjftJeZ4CVP-mJ0kzwnuWzBSd1sLZqMNAnkK7gBEyo"_s),
              u"JlnCaZ86lhlcNYh5L6pF1Q0jN33xIhxdwxBhVkW3Dls"_s);
    const QString verifier = OAuthPkce::makeVerifier();
    EXPECT_EQ(verifier.size(), 43);
    EXPECT_NE(verifier, OAuthPkce::makeVerifier());
    EXPECT_NE(OAuthPkce::makeState(), OAuthPkce::makeState());
}

TEST(LoopbackRedirectReceiver, TakesTheFirstCallbackAndIgnoresOtherPaths) {
    LoopbackRedirectReceiver receiver;
    ASSERT_TRUE(receiver.listen());
    EXPECT_EQ(receiver.redirectUri().host(), u"127.0.0.1"_s);
    QNetworkAccessManager network;
    const auto get = [&](const QString &pathAndQuery) -> QCoro::Task<int> {
        QUrl url = receiver.redirectUri();
        const QUrl relative(pathAndQuery);
        url.setPath(relative.path());
        url.setQuery(relative.query());
        NetworkReplyPtr reply(network.get(QNetworkRequest(url)));
        co_await reply.get();
        co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    EXPECT_EQ(runTask(get(u"/favicon.ico"_s)).value, 404);
    EXPECT_EQ(runTask(get(u"/callback?code=abc&state=s%201"_s)).value, 200);
    const auto redirect = runTask(receiver.waitForRedirect(std::chrono::milliseconds(100)));
    ASSERT_TRUE(redirect.ok());
    ASSERT_TRUE(redirect.value->has_value());
    EXPECT_EQ((*redirect.value)->queryItemValue(u"state"_s, QUrl::FullyDecoded), u"s 1"_s);

    LoopbackRedirectReceiver silent;
    ASSERT_TRUE(silent.listen());
    EXPECT_FALSE(runTask(silent.waitForRedirect(std::chrono::milliseconds(10))).value->has_value());
}

// This machine has no secret service: the real keychain must say so and keep nothing.
TEST(KeychainSecureStore, WithoutASecretServiceNothingIsKept) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    KeychainSecureStore store(u"vamu-test"_s);
    const auto written = runTask(store.write(u"probe"_s, u"value"_s));
    ASSERT_TRUE(written.finished);
    if (written.ok() && *written.value) GTEST_SKIP() << "a keychain service is available here";
    EXPECT_TRUE(written.ok()) << written.errorText().toStdString();
    EXPECT_TRUE(store.isKnownUnavailable());
    EXPECT_FALSE(runTask(store.read(u"probe"_s)).value->has_value());
    EXPECT_TRUE(runTask(store.remove(u"probe"_s)).ok());
}
