#pragma once

#include <QByteArray>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace localcloud {

// Runs the slow password work (about 0.2 s of PBKDF2 each) on worker threads, so that ten
// sign-ins at once hold up nothing else the stand-in serves.
class PasswordWorkers final {
public:
    PasswordWorkers();
    // Waits for work that is running; results not yet delivered are dropped.
    ~PasswordWorkers();
    PasswordWorkers(const PasswordWorkers &) = delete;
    PasswordWorkers &operator=(const PasswordWorkers &) = delete;

    // Runs `work` on a worker (it must touch nothing shared), then `done` with its result on
    // the thread that made this object.
    void run(std::function<QByteArray()> work, std::function<void(QByteArray)> done);

    // Runs before every piece of work, on its worker; tests hold the work back with it.
    void setGate(std::function<void()> gate);

private:
    QThreadPool _threads;
    std::unique_ptr<QObject> _home;
    std::shared_ptr<std::function<void()>> _gate;
};

}  // namespace localcloud
