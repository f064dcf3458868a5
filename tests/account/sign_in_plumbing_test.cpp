/*
 * Exercises the parts a browser sign-in rests on: the PKCE values, the local server that catches
 * the redirect, and the store that keeps the session in the system keychain. The redirect tests
 * send real HTTP requests to the receiver, and coroutines are driven to their result by runTask.
 * Keychain tests point the session bus at an address that does not exist, or replace the probe
 * with one that gives a fixed answer and counts questions. The probe itself is tried against a
 * private bus where the sought name can be registered at will.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroNetworkReply>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>

#include "account/keychain_secure_store.h"
#include "account/secret_service_probe.h"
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
    // PKCE requires at least 43 characters, which is also what 32 bytes give in unpadded Base64:
    // 256 bits / 6, rounded up.
    EXPECT_EQ(verifier.size(), 43);
    EXPECT_NE(verifier, OAuthPkce::makeVerifier());
    EXPECT_NE(OAuthPkce::makeState(), OAuthPkce::makeState());
}

TEST(LoopbackRedirectReceiver, TakesTheFirstCallbackAndIgnoresOtherPaths) {
    LoopbackRedirectReceiver receiver;
    ASSERT_TRUE(receiver.listen());
    EXPECT_EQ(receiver.redirectUri().host(), u"127.0.0.1"_s);
    QNetworkAccessManager network;
    // Keeps the scheme, host and port of the redirect address and swaps only path and query. The
    // string is taken by reference into a coroutine, so the task has to be run within the
    // expression that creates the string.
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
    // The callback arrives before anyone waits for it, so the receiver has to hold on to it until
    // waitForRedirect is called. The 404 before it must not use up that one result.
    EXPECT_EQ(runTask(get(u"/callback?code=abc&state=s%201"_s)).value, 200);
    const auto redirect = runTask(receiver.waitForRedirect(std::chrono::milliseconds(100)));
    ASSERT_TRUE(redirect.ok());
    ASSERT_TRUE(redirect.value->has_value());
    // The escaped %20 must come back as a blank; a state that is not decoded would not match the
    // one sent out.
    EXPECT_EQ((*redirect.value)->queryItemValue(u"state"_s, QUrl::FullyDecoded), u"s 1"_s);

    LoopbackRedirectReceiver silent;
    ASSERT_TRUE(silent.listen());
    // Running out of time is an ordinary result without a value, not an exception.
    EXPECT_FALSE(runTask(silent.waitForRedirect(std::chrono::milliseconds(10))).value->has_value());
}

// This machine has no secret service: the real keychain must say so and keep nothing.
TEST(KeychainSecureStore, WithoutASecretServiceNothingIsKept) {
    // The variable applies to the whole process and is not restored, so later tests in the same
    // program see it too.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    KeychainSecureStore store(u"vamu-test"_s);
    const auto written = runTask(store.write(u"probe"_s, u"value"_s));
    ASSERT_TRUE(written.finished);
    // A write that reports true found a working service, and then the remaining expectations do
    // not apply. Otherwise the write must finish normally with false rather than throw.
    if (written.ok() && *written.value) GTEST_SKIP() << "a keychain service is available here";
    EXPECT_TRUE(written.ok()) << written.errorText().toStdString();
    EXPECT_TRUE(store.isKnownUnavailable());
    EXPECT_FALSE(runTask(store.read(u"probe"_s)).value->has_value());
    EXPECT_TRUE(runTask(store.remove(u"probe"_s)).ok());
}

namespace {

class FakeSecretServiceProbe final : public SecretServiceProbe {
public:
    explicit FakeSecretServiceProbe(bool present) : _present(present) {}
    QCoro::Task<bool> isPresent() override {
        ++asked;
        co_return _present;
    }
    int asked = 0;

private:
    bool _present;
};

// A private session bus of its own, gone with the object; no address when it cannot start.
class PrivateBus final {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        if (daemon.isEmpty()) return;
        // Without forking, the daemon stays a child of this process, so terminating it really ends
        // the bus. The address is printed to descriptor 1, which QProcess reads.
        _process.start(daemon, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        if (!_process.waitForStarted(5000)) return;
        // Skips blank lines and stops at the first one with text. If nothing arrives for five
        // seconds the loop ends and the address stays empty, which callers use to skip the test.
        while (_process.canReadLine() || _process.waitForReadyRead(5000)) {
            address = QString::fromUtf8(_process.readLine()).trimmed();
            if (!address.isEmpty()) break;
        }
    }
    ~PrivateBus() {
        _process.terminate();
        // Waits for the exit, since a QProcess destroyed while still running kills its child and
        // warns.
        _process.waitForFinished(5000);
    }
    QString address;

private:
    QProcess _process;
};

}  // namespace

// Without a Secret Service the store answers at once and never reaches the keychain, whose
// calls would wait for the bus's time-out.
TEST(KeychainSecureStore, WithoutASecretServiceItAnswersAtOnceAndAsksTheBusOnce) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    const auto probe = std::make_shared<FakeSecretServiceProbe>(false);
    KeychainSecureStore store(u"vamu-test"_s, probe);
    QElapsedTimer timer;
    timer.start();
    const auto read = runTask(store.read(u"session"_s));
    ASSERT_TRUE(read.ok()) << read.errorText().toStdString();
    EXPECT_FALSE(read.value->has_value());
    const auto written = runTask(store.write(u"session"_s, u"secret"_s));
    ASSERT_TRUE(written.ok()) << written.errorText().toStdString();
    EXPECT_FALSE(*written.value);
    EXPECT_TRUE(runTask(store.remove(u"session"_s)).ok());
    EXPECT_LT(timer.elapsed(), 1000);
    // Read, write and remove make three calls but only one question: the first answer is
    // remembered.
    EXPECT_EQ(probe->asked, 1);
    EXPECT_TRUE(store.isKnownUnavailable());
}

TEST(DBusSecretServiceProbe, SeesWhetherAnyoneOwnsTheSecretsNameOnTheBus) {
    EXPECT_FALSE(
        *runTask(DBusSecretServiceProbe(u"unix:path=/nonexistent/bus"_s).isPresent()).value);
    PrivateBus bus;
    if (bus.address.isEmpty()) GTEST_SKIP() << "no dbus-daemon here";
    DBusSecretServiceProbe probe(bus.address);
    QElapsedTimer timer;
    timer.start();
    // The bus is reachable here but nobody owns the name, a different path to false than the
    // missing bus above.
    EXPECT_FALSE(*runTask(probe.isPresent()).value);
    EXPECT_LT(timer.elapsed(), 1000);

    // The inner block drops the connection object before disconnectFromBus is called, because Qt
    // closes a named connection only once no object refers to it.
    const QString keyringName = u"fake-keyring"_s;
    {
        QDBusConnection keyring = QDBusConnection::connectToBus(bus.address, keyringName);
        ASSERT_TRUE(keyring.isConnected());
        ASSERT_TRUE(keyring.registerService(u"org.freedesktop.secrets"_s));
        EXPECT_TRUE(*runTask(probe.isPresent()).value);
    }
    QDBusConnection::disconnectFromBus(keyringName);
}
