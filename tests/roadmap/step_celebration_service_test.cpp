/*
 * Checks that celebration events are queued by the service and reach its listeners when the event
 * loop runs, not during the call that raises them. Processing events is therefore what separates
 * raising from hearing in both tests.
 */
#include "roadmap/celebration/step_celebration_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "roadmap/celebration_printer.h"

using namespace Qt::StringLiterals;

namespace {

TEST(StepCelebrationService, EventsReachListenersAfterTheCallInTheOrderRaised) {
    StepCelebrationService service;
    QList<CelebrationEvent> heard;
    QObject::connect(&service, &StepCelebrationService::events,
                     [&](const CelebrationEvent &event) { heard.append(event); });

    // The sub-step's name becomes part of the message key, while a satellite's type travels as a
    // parameter beside a fixed key.
    service.celebrateSubStep(u"focusDrill"_s);
    service.celebrateSatellite(u"reading"_s);
    service.celebrateMain();
    service.emit({CelebrationKind::stepDone, u"celebration.step_done"_s, std::nullopt});
    EXPECT_TRUE(heard.isEmpty()) << "producers never wait for the display";
    QCoreApplication::processEvents();

    EXPECT_EQ(heard, (QList<CelebrationEvent>{
                         {CelebrationKind::subStep, u"celebration.sub_step.focusDrill_done"_s, {}},
                         {CelebrationKind::satellite, u"celebration.satellite_done"_s,
                          QMap<QString, QString>{{u"type"_s, u"reading"_s}}},
                         {CelebrationKind::main, u"celebration.main_done"_s, {}},
                         {CelebrationKind::stepDone, u"celebration.step_done"_s, {}}}));
}

TEST(StepCelebrationService, NothingIsRaisedAfterDisposeAndNothingIsReplayed) {
    StepCelebrationService service;
    service.celebrateMain();
    // Delivers the event while nobody listens, so the listener connected below could hear it only
    // if the service kept old events.
    QCoreApplication::processEvents();
    QList<CelebrationEvent> heard;
    QObject::connect(&service, &StepCelebrationService::events,
                     [&](const CelebrationEvent &event) { heard.append(event); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.isEmpty());

    // The listener stays connected, so the silence that follows comes from the service and not
    // from a lost connection.
    service.dispose();
    service.celebrateMain();
    service.celebrateSatellite(u"listening"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.isEmpty());
}

}  // namespace
