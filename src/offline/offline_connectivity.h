#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

// What offline downloads need of the connection: whether the device is online, whether it is
// on Wi-Fi (a wired link does not count), and the announcements of a change. The application's
// connectivity service stands behind it.
class OfflineConnectivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] virtual bool isOnline() const = 0;
    virtual QCoro::Task<bool> isWifiConnected() = 0;
    // Starts the announcements of `onlineChanged`; calling it again does nothing more.
    virtual void follow() = 0;

Q_SIGNALS:
    void onlineChanged(bool online);
};
