#pragma once

#include <QObject>

// A signal to wait on with qCoro(notice, &OneShotNotice::fired): the side that finishes
// something fires it, the waiting sides resume from the event loop.
class OneShotNotice final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] bool hasFired() const { return _fired; }
    // Only the first call emits.
    void fire() {
        if (_fired) return;
        _fired = true;
        Q_EMIT fired();
    }

Q_SIGNALS:
    void fired();

private:
    bool _fired = false;
};
