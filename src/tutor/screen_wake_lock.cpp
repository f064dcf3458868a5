/*
 * Keeps the screen from blanking by asking the desktop's screen saver service over the D-Bus
 * session bus. The service answers a request with a cookie, and the same cookie must be handed
 * back to end the hold. Because the answer comes later, the class tracks separately what is
 * wanted, whether a request is under way and which cookie it holds.
 */
#include "tutor/screen_wake_lock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "core/diagnostics.h"
#include "core/slot_guard.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kScreenWakeLockComponent = u"TutorPage";

QDBusMessage screenSaverCall(const QString &method) {
    return QDBusMessage::createMethodCall(u"org.freedesktop.ScreenSaver"_s,
                                          u"/org/freedesktop/ScreenSaver"_s,
                                          u"org.freedesktop.ScreenSaver"_s, method);
}

}  // namespace

FreedesktopScreenWakeLock::FreedesktopScreenWakeLock(QString applicationName, QObject *parent)
    : QObject(parent), _applicationName(std::move(applicationName)) {}

FreedesktopScreenWakeLock::~FreedesktopScreenWakeLock() {
    if (_cookie) release(*_cookie);
}

void FreedesktopScreenWakeLock::setKeepAwake(bool keepAwake) {
    if (keepAwake == _wanted) return;
    _wanted = keepAwake;
    if (keepAwake) {
        // One request at a time: if the wish goes on, off and on again before the answer, the
        // first request still serves and its cookie is kept.
        if (!_cookie && !_pending) inhibit();
        return;
    }
    // Without a cookie there is nothing to hand back yet; a request still under way is settled
    // when its answer arrives.
    if (_cookie) {
        release(*_cookie);
        _cookie.reset();
    }
}

void FreedesktopScreenWakeLock::inhibit() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = screenSaverCall(u"Inhibit"_s);
    call << _applicationName << u"A tutor conversation is running"_s;
    _pending = true;
    // The watcher is a child of this object and dies with it, so the handler cannot run on a
    // destroyed lock.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                guardSlot(kScreenWakeLockComponent, [&] {
                    // Cleared before the answer is read, so that a refused request does not block
                    // a later one.
                    _pending = false;
                    const QDBusPendingReply<uint> reply = *finished;
                    if (reply.isError()) {
                        diag::print(kScreenWakeLockComponent,
                                    u"Screen wake lock unavailable: "_s + reply.error().message());
                        return;
                    }
                    // Let go at once of what was asked for but is no longer wanted.
                    if (_wanted)
                        _cookie = reply.value();
                    else
                        release(reply.value());
                });
            });
}

void FreedesktopScreenWakeLock::release(uint cookie) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = screenSaverCall(u"UnInhibit"_s);
    call << cookie;
    // Sent without waiting for an answer, which also lets the destructor use it.
    bus.send(call);
}

#include "moc_screen_wake_lock.cpp"
