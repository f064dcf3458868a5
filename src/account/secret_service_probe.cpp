/*
 * Asks the bus daemon whether the keyring's name has an owner and turns the outcome into a plain
 * yes or no. No connection, an error reply and a time-out all count as no.
 */
#include "account/secret_service_probe.h"

#include <QCoro/QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

QDBusConnection connectionTo(const QString &address) {
    if (address.isEmpty()) return QDBusConnection::sessionBus();
    // Qt hands back an existing connection when a name is reused, so the random part gives each
    // probe its own to close.
    return QDBusConnection::connectToBus(
        address, u"vamu-secret-probe-"_s + QUuid::createUuid().toString(QUuid::Id128));
}

}  // namespace

DBusSecretServiceProbe::DBusSecretServiceProbe(QString busAddress)
    : _busAddress(std::move(busAddress)) {}

QCoro::Task<bool> DBusSecretServiceProbe::isPresent() {
    const QString address = _busAddress;
    const QDBusConnection bus = connectionTo(address);
    if (!bus.isConnected()) co_return false;
    QDBusMessage question =
        QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                       u"org.freedesktop.DBus"_s, u"NameHasOwner"_s);
    question << u"org.freedesktop.secrets"_s;
    const QDBusPendingCall pending = bus.asyncCall(question, static_cast<int>(kTimeout.count()));
    QDBusPendingCallWatcher watcher(pending);
    // A reply that is already in needs no wait.
    if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher.reply();
    // Only the probe's own connection is closed; the session bus is shared by the whole process.
    if (!address.isEmpty()) QDBusConnection::disconnectFromBus(bus.name());
    // An error message fails the type test, and the emptiness test must precede constFirst.
    co_return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        reply.arguments().constFirst().toBool();
}
