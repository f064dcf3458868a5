#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "localcloud/cloud_store.h"
#include "localcloud/fault_injection.h"
#include "localcloud/graphql_dispatcher.h"
#include "localcloud/mailbox.h"
#include "localcloud/route_outcome.h"
#include "localcloud/secrets.h"
#include "localcloud/test_hooks.h"
#include "localcloud/token_service.h"
#include "localcloud/user_pool/password_hasher.h"
#include "localcloud/user_pool/password_workers.h"

class QTcpSocket;

namespace localcloud {

class LocalCloudServer;

struct LocalCloudOptions {
    quint16 port = 0;  // 0: any free port
    QString dataDir;
    bool testHooks = false;
    // The work of hashing each new password. Stored hashes keep the count they were made with,
    // so a change never locks anyone out; in-process tests lower it, since hashing would
    // otherwise outweigh everything else a window test does under the sanitizers.
    int passwordIterations = PasswordHasher::kIterations;
};

// The local stand-in for the cloud: a GraphQL endpoint, the user pool's tokens and, on
// request, hooks for tests, all on 127.0.0.1 and nowhere else. Operation groups register
// themselves from registerAllOperations while start() runs.
class LocalCloud final {
public:
    static constexpr QStringView kGraphQLPath = u"/graphql";
    static constexpr QStringView kTestHookPrefix = u"/__test/";
    static constexpr QStringView kUserPoolIdFile = u"user-pool-id";
    static constexpr QStringView kUserPoolClientIdFile = u"user-pool-client-id";
    static constexpr qsizetype kDefaultMaxBodyBytes = 1024 * 1024;

    LocalCloud();
    ~LocalCloud();
    LocalCloud(const LocalCloud &) = delete;
    LocalCloud &operator=(const LocalCloud &) = delete;

    // Prepares the data folder, loads or makes the secrets, opens the store, binds the port
    // and registers the operations. False (with a diagnostic line) on any failure.
    [[nodiscard]] bool start(const LocalCloudOptions &options);
    [[nodiscard]] bool isRunning() const { return _port != 0; }

    [[nodiscard]] quint16 port() const { return _port; }
    // "http://127.0.0.1:<port>"
    [[nodiscard]] QUrl baseUrl() const;
    [[nodiscard]] const QString &dataDir() const { return _dataDir; }
    [[nodiscard]] bool testHooksEnabled() const { return _testHooks; }
    [[nodiscard]] int passwordIterations() const { return _passwordIterations; }
    [[nodiscard]] const QString &userPoolId() const { return _userPoolId; }
    [[nodiscard]] const QString &userPoolClientId() const { return _userPoolClientId; }
    [[nodiscard]] const QString &apiKey() const;
    // The secret behind the stand-in's signatures (tokens, media addresses); never sent.
    [[nodiscard]] const QByteArray &signingKey() const;

    // The configuration asset for the app (it holds the API key).
    [[nodiscard]] QByteArray configurationText() const;
    // Writes the asset readable by the owner only; false (with a diagnostic line) on failure.
    [[nodiscard]] bool writeConfiguration(const QString &path) const;

    // Valid once started.
    [[nodiscard]] CloudStore &store();
    [[nodiscard]] TokenService &tokens();
    [[nodiscard]] GraphQLDispatcher &dispatcher();
    // Where the user pool hashes passwords, off the event loop.
    [[nodiscard]] PasswordWorkers &passwordWorkers();
    // Where the e-mails the cloud would send arrive: "mailbox" in the data folder.
    [[nodiscard]] Mailbox &mailbox();
    // Serves an exact path with a route of its own (the user-pool protocol, the tutor); a
    // request whose body passes `maxBodyBytes` is refused with 413 before it is read.
    void addRoute(const QString &path, RouteHandler handler,
                  qsizetype maxBodyBytes = kDefaultMaxBodyBytes);

    // Hands a connection whose first request is a GET of `path` to `handler` (the live tutor
    // socket); see LocalCloudServer::addSocketRoute.
    void addSocketRoute(const QString &path, std::function<void(QTcpSocket *socket)> handler);

    // The time every rule of the stand-in reads; the clock must outlive this object.
    void setClock(const Clock &clock);
    [[nodiscard]] const Clock &clock() const { return *_clock; }

    // In-process counterparts of the test-hook routes.
    void inject(FaultInjection injection) { _faults.add(std::move(injection)); }
    void resetInjections() { _faults.clear(); }
    [[nodiscard]] FaultPlan &faults() { return _faults; }
    // An ID token for the user.
    [[nodiscard]] QString mintToken(const QString &sub, const QStringList &groups = {},
                                    std::chrono::seconds lifetime = TokenService::kDefaultLifetime);
    // Serves POST /__test/<name> when test hooks are on and does nothing otherwise.
    // Valid once started (operation groups call it from their registration).
    void registerTestHook(const QString &name, TestHookHandler handler);

private:
    void prepareDataDir(const QString &dataDir);
    void stop();

    QString _dataDir;
    bool _testHooks = false;
    int _passwordIterations = PasswordHasher::kIterations;
    quint16 _port = 0;
    const Clock *_clock = &SystemClock::instance();
    QString _userPoolId;
    QString _userPoolClientId;
    std::optional<Secrets> _secrets;
    FaultPlan _faults;
    std::unique_ptr<CloudStore> _store;
    std::unique_ptr<Mailbox> _mailbox;
    std::unique_ptr<TokenService> _tokens;
    std::unique_ptr<GraphQLDispatcher> _dispatcher;
    // After the store and before the server: its pending answers use both.
    std::unique_ptr<PasswordWorkers> _passwordWorkers;
    // Last, so it goes first: its pending deferred answers refer to everything above.
    std::unique_ptr<LocalCloudServer> _server;
};

}  // namespace localcloud
