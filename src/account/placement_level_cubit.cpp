/*
 * Runs one manual level change at a time and publishes its progress as applying, then applied or
 * failed. The work itself is the service's; this side turns its exceptions into state.
 */
#include "account/placement_level_cubit.h"

#include "account/placement_level_service.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"

using namespace Qt::StringLiterals;

QString PlacementLevelState::toString() const {
    // Indexed by the value of Phase, so the order must follow the enum.
    static const char *const names[] = {"idle", "applying", "applied", "failed"};
    QString text = u"PlacementLevelState("_s + QLatin1StringView(names[static_cast<int>(phase)]);
    if (!failure.isEmpty()) text += u", failure: "_s + failure;
    return text + u')';
}

PlacementLevelCubit::PlacementLevelCubit(PlacementLevelService &placement, QObject *parent)
    : QObject(parent), _placement(placement) {}

QCoro::Task<> PlacementLevelCubit::applyManualLevel(QString band) {
    // A failed or applied phase passes this guard, so the learner can try again.
    if (state().phase == PlacementLevelState::Phase::applying) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    PlacementLevelService *placement = &_placement;
    emitState({PlacementLevelState::Phase::applying, {}});
    try {
        co_await placement->applyManualLevel(band);
    } catch (const ReleasedError &) {
        co_return;
    } catch (const std::exception &error) {
        // The text is built and printed before the lifetime check, so the failure is logged even
        // when the cubit has gone.
        const QString text = describeException(error);
        diag::print(u"PlacementLifesaver", text);
        if (!alive.alive()) co_return;
        emitState({PlacementLevelState::Phase::failed, text});
        co_return;
    }
    if (!alive.alive()) co_return;
    emitState({PlacementLevelState::Phase::applied, {}});
}

#include "moc_placement_level_cubit.cpp"
