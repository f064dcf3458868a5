/*
 * Builds praise events and publishes them through the Qt event queue; the celebrate methods all go
 * through emit().
 */
#include "roadmap/celebration/step_celebration_service.h"

#include <QMetaObject>

void StepCelebrationService::celebrateMain() {
    emit({CelebrationKind::main, QStringLiteral("celebration.main_done"), std::nullopt});
}

void StepCelebrationService::celebrateSubStep(const QString &stepName) {
    emit({CelebrationKind::subStep, u"celebration.sub_step." + stepName + u"_done", std::nullopt});
}

void StepCelebrationService::celebrateSatellite(const QString &type) {
    emit({CelebrationKind::satellite, QStringLiteral("celebration.satellite_done"),
          QMap<QString, QString>{{QStringLiteral("type"), type}}});
}

void StepCelebrationService::emit(CelebrationEvent event) {
    // Tested when an event is queued, not when it is delivered, so one queued before dispose()
    // still reaches the listeners.
    if (_closed) return;
    QMetaObject::invokeMethod(
        this, [this, event = std::move(event)] { Q_EMIT events(event); }, Qt::QueuedConnection);
}

#include "moc_step_celebration_service.cpp"
