#pragma once

#include <QObject>
#include <QString>
#include <optional>

// Keeps the display from going dark while a conversation runs, where the platform lets it.
class IScreenWakeLock {
public:
    virtual ~IScreenWakeLock() = default;
    // Asks for the display to stay on (true) or lets it sleep again (false); asking for what
    // is already in force changes nothing.
    virtual void setKeepAwake(bool keepAwake) = 0;
};

// Where nothing can keep the display on.
class NoScreenWakeLock final : public IScreenWakeLock {
public:
    void setKeepAwake(bool) override {}
};

// The desktop's screen saver inhibition over the session bus (org.freedesktop.ScreenSaver).
// Without a bus or the service it does nothing; it never waits for the bus on the UI thread.
// What it holds is let go when it goes.
class FreedesktopScreenWakeLock final : public QObject, public IScreenWakeLock {
    Q_OBJECT
public:
    explicit FreedesktopScreenWakeLock(QString applicationName, QObject *parent = nullptr);
    ~FreedesktopScreenWakeLock() override;

    void setKeepAwake(bool keepAwake) override;

private:
    void inhibit();
    void release(uint cookie);

    QString _applicationName;
    bool _wanted = false;
    bool _pending = false;
    std::optional<uint> _cookie;
};
