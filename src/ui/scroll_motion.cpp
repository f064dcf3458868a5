/*
 * Runs a 0-to-1 tween as a named child of the scroll bar and maps its progress onto the distance
 * to travel.
 */
#include "ui/scroll_motion.h"

#include <QAbstractSlider>

#include "core/slot_guard.h"
#include "ui/tween.h"

namespace {

constexpr auto kMoveName = "scrollMotion";

}  // namespace

void animateScrollTo(QAbstractSlider &bar, int target, std::chrono::milliseconds nominal) {
    // Deleting the earlier tween at once also drops its connections, so two moves never write to
    // the bar together; deleting null does nothing.
    delete bar.findChild<Tween *>(QLatin1StringView(kMoveName), Qt::FindDirectChildrenOnly);
    const int from = bar.value();
    auto *move = new Tween(0, QEasingCurve::OutCubic, &bar);
    move->setObjectName(QLatin1StringView(kMoveName));
    QObject::connect(move, &Tween::valueChanged, &bar, [&bar, from, target](qreal progress) {
        guardSlot(u"ScrollMotion",
                  [&] { bar.setValue(from + qRound((target - from) * progress)); });
    });
    QObject::connect(move, &Tween::finished, move, &QObject::deleteLater);
    move->animateTo(1, nominal);
}
