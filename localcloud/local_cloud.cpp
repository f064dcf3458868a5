/*
 * Brings the local cloud up in one call and hands its parts to the operation groups that register
 * on it. Starting fixes the data folder, secrets and pool ids first, then opens the store, binds
 * the port, and only then builds the token service and dispatcher, which need the port and the
 * ids. Any exception on the way is logged and unwinds whatever was built. The accessors throw
 * StateError while their part doesn't exist, so routes and hooks can be added only once the server
 * has been created.
 */
#include "localcloud/local_cloud.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

#include "core/diagnostics.h"
#include "localcloud/configuration_asset.h"
#include "localcloud/local_cloud_server.h"
#include "localcloud/log_line.h"
#include "localcloud/operations/register_operations.h"
#include "localcloud/owner_only_file.h"

namespace localcloud {
namespace {

// Draws each character independently from the system's random source. `bounded` stays below the
// alphabet's size, so the index is in range as long as the alphabet isn't empty.
QString randomText(QStringView alphabet, int length) {
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(
            alphabet[QRandomGenerator::system()->bounded(static_cast<int>(alphabet.size()))]);
    return text;
}

// The expression is built once and kept in the returned check. `match` also finds partial hits, so
// a pattern must carry its own ^ and $ to test the whole text.
std::function<bool(const QString &)> matches(const QString &pattern) {
    return [expression = QRegularExpression(pattern)](const QString &text) {
        return expression.match(text).hasMatch();
    };
}

// Turns a use before start, or after a failed one, into a StateError instead of a null
// dereference.
template <typename T>
T &started(const std::unique_ptr<T> &part) {
    if (!part) throw StateError(QStringLiteral("LocalCloud is not started"));
    return *part;
}

}  // namespace

// Defined here because the header only forward-declares LocalCloudServer, and the unique_ptr to it
// needs the complete type.
LocalCloud::LocalCloud() = default;

LocalCloud::~LocalCloud() { stop(); }

// The server goes first because its route handlers reach the dispatcher through `this`. Resetting
// an empty pointer does nothing, so this also serves a half-finished start. The secrets and pool
// ids stay in memory.
void LocalCloud::stop() {
    _server.reset();
    _passwordWorkers.reset();
    _dispatcher.reset();
    _tokens.reset();
    _store.reset();
    _mailbox.reset();
    _port = 0;
}

void LocalCloud::prepareDataDir(const QString &dataDir) {
    if (dataDir.isEmpty()) throw Exception(QStringLiteral("No data folder given"));
    _dataDir = QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath());
    if (QFileInfo::exists(_dataDir)) return;
    if (!QDir().mkpath(_dataDir)) throw Exception(u"Cannot create the data folder " + _dataDir);
    // Only a folder made here is ours to close; the user's existing folders stay as they are.
    QFile::setPermissions(_dataDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool LocalCloud::start(const LocalCloudOptions &options) {
    if (isRunning()) {
        logLine(QStringLiteral("already started"));
        return false;
    }
    try {
        prepareDataDir(options.dataDir);
        _secrets = Secrets::loadOrCreate(_dataDir);
        _userPoolId = OwnerOnlyFile::readOrCreate(
            _dataDir + u'/' + kUserPoolIdFile,
            [] {
                // Must keep producing what the pattern below accepts: the region, an underscore
                // and nine letters or digits.
                return QString(ConfigurationAsset::kRegion + u'_' +
                               randomText(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          u"0123456789",
                                          9));
            },
            matches(QStringLiteral("^local-1_[A-Za-z0-9]{9}$")));
        _userPoolClientId = OwnerOnlyFile::readOrCreate(
            _dataDir + u'/' + kUserPoolClientIdFile,
            [] { return randomText(u"abcdefghijklmnopqrstuvwxyz0123456789", 26); },
            matches(QStringLiteral("^[a-z0-9]{26}$")));
        _store = std::make_unique<CloudStore>(_dataDir);
        _mailbox = std::make_unique<Mailbox>(_dataDir + u'/' + Mailbox::kFolderName);
        _passwordWorkers = std::make_unique<PasswordWorkers>();

        _server = std::make_unique<LocalCloudServer>();
        // With port 0 requested, the real number is known only from this result, and `baseUrl`
        // reads it when the token service is built below.
        _port = _server->listenOnLoopback(options.port);
        if (_port == 0)
            throw Exception(u"Cannot listen on 127.0.0.1:" + QString::number(options.port));

        _testHooks = options.testHooks;
        // Zero or a negative count becomes 1.
        _passwordIterations = std::max(1, options.passwordIterations);
        _tokens = std::make_unique<TokenService>(_secrets->signingKey(),
                                                 baseUrl().toString() + u'/' + _userPoolId,
                                                 _userPoolClientId, *_clock);
        _dispatcher = std::make_unique<GraphQLDispatcher>(*_tokens, _secrets->apiKey(), _faults);
        _server->addRoute(
            kGraphQLPath.toString(),
            [this](const HttpCall &http) { return _dispatcher->handle(http); },
            GraphQLDispatcher::kMaxBodyBytes);
        // `_testHooks` is already set here, since `registerTestHook` reads it while the groups
        // register.
        if (_testHooks) TestHooks::install(*this);
        registerAllOperations(*this);
        return true;
    } catch (const std::exception &error) {
        logLine(u"cannot start: " + describeException(error));
        // Also sets the port back to 0, so `isRunning` is false and start can be tried again.
        stop();
        return false;
    }
}

QUrl LocalCloud::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(_port);
    return url;
}

const QString &LocalCloud::apiKey() const {
    // Checks the secrets, not the server, so the key stays readable after `stop`.
    if (!_secrets) throw StateError(QStringLiteral("LocalCloud is not started"));
    return _secrets->apiKey();
}

const QByteArray &LocalCloud::signingKey() const {
    if (!_secrets) throw StateError(QStringLiteral("LocalCloud is not started"));
    return _secrets->signingKey();
}

QByteArray LocalCloud::configurationText() const {
    // `apiKey` throws before the first start; `writeConfiguration` turns that into a logged false.
    return ConfigurationAsset{.port = _port,
                              .userPoolId = _userPoolId,
                              .userPoolClientId = _userPoolClientId,
                              .apiKey = apiKey()}
        .toJsonText();
}

bool LocalCloud::writeConfiguration(const QString &path) const {
    try {
        OwnerOnlyFile::write(path, configurationText());
        return true;
    } catch (const std::exception &error) {
        logLine(u"cannot write the configuration: " + describeException(error));
        return false;
    }
}

CloudStore &LocalCloud::store() { return started(_store); }

TokenService &LocalCloud::tokens() { return started(_tokens); }

GraphQLDispatcher &LocalCloud::dispatcher() { return started(_dispatcher); }

PasswordWorkers &LocalCloud::passwordWorkers() { return started(_passwordWorkers); }

Mailbox &LocalCloud::mailbox() { return started(_mailbox); }

void LocalCloud::addRoute(const QString &path, RouteHandler handler, qsizetype maxBodyBytes) {
    started(_server).addRoute(path, std::move(handler), maxBodyBytes);
}

void LocalCloud::addSocketRoute(const QString &path,
                                std::function<void(QTcpSocket *socket)> handler) {
    started(_server).addSocketRoute(path, std::move(handler));
}

void LocalCloud::setClock(const Clock &clock) {
    _clock = &clock;
    // Before start, only the pointer is kept, and `start` passes it to the new token service.
    if (_tokens) _tokens->setClock(clock);
}

QString LocalCloud::mintToken(const QString &sub, const QStringList &groups,
                              std::chrono::seconds lifetime) {
    return tokens().mint(TokenClaims{.sub = sub, .groups = groups}, TokenUse::Id, lifetime);
}

void LocalCloud::registerTestHook(const QString &name, TestHookHandler handler) {
    // Looked up before the hooks check, so a call before start throws even with hooks off.
    LocalCloudServer &server = started(_server);
    if (!_testHooks) return;
    server.addRoute(kTestHookPrefix + name, TestHooks::route(std::move(handler)));
}

}  // namespace localcloud
