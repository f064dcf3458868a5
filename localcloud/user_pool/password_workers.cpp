#include "localcloud/user_pool/password_workers.h"

#include <QThread>

#include "core/exceptions.h"
#include "localcloud/log_line.h"

namespace localcloud {

PasswordWorkers::PasswordWorkers()
    : _home(std::make_unique<QObject>()), _gate(std::make_shared<std::function<void()>>()) {
    _threads.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
}

PasswordWorkers::~PasswordWorkers() {
    _threads.clear();
    _threads.waitForDone();
}

void PasswordWorkers::setGate(std::function<void()> gate) {
    _threads.waitForDone();
    *_gate = std::move(gate);
}

void PasswordWorkers::run(std::function<QByteArray()> work, std::function<void(QByteArray)> done) {
    // Still there when the result is posted: the destructor waits for every worker first.
    QObject *home = _home.get();
    _threads.start([home, gate = _gate, work = std::move(work), done = std::move(done)]() mutable {
        QByteArray result;
        try {
            if (*gate) (*gate)();
            result = work();
        } catch (const std::exception &error) {
            logLine(u"password work failed: " + describeException(error));
        }
        QMetaObject::invokeMethod(
            home,
            [done = std::move(done), result = std::move(result)] {
                try {
                    done(result);
                } catch (const std::exception &error) {
                    logLine(u"password answer failed: " + describeException(error));
                } catch (...) {
                    logLine(QStringLiteral("password answer failed"));
                }
            },
            Qt::QueuedConnection);
    });
}

}  // namespace localcloud
