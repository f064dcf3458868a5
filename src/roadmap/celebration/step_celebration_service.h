#pragma once

#include <QObject>
#include <QString>

#include "roadmap/celebration/celebration_event.h"

// The app-wide hub of praise events. Producers never wait for the display: `events` is
// delivered after the producing call has returned, to the listeners connected by then (no
// replay). After dispose() every emit is dropped.
class StepCelebrationService final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // "celebration.main_done".
    void celebrateMain();
    // "celebration.sub_step." + stepName + "_done".
    void celebrateSubStep(const QString &stepName);
    // "celebration.satellite_done" with {"type": type}.
    void celebrateSatellite(const QString &type);
    void emit(CelebrationEvent event);

    void dispose() { _closed = true; }
    [[nodiscard]] bool isClosed() const { return _closed; }

Q_SIGNALS:
    void events(const CelebrationEvent &event);

private:
    bool _closed = false;
};
