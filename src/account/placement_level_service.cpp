/*
 * Works out easier bands and settles a placement through three writes in a fixed order: level,
 * pending mark, stored signals. Reading the signals back treats an unreadable record as none.
 */
#include "account/placement_level_service.h"

#include <algorithm>

#include "account/user_profile_cubit.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/storage/local_preferences_service.h"

using namespace Qt::StringLiterals;

PlacementLevelService::PlacementLevelService(UserProfileCubit &profile,
                                             LocalPreferencesService &preferences)
    : _profile(profile), _preferences(preferences) {}

const QStringList &PlacementLevelService::easierBands() {
    static const QStringList bands{u"A1"_s, u"A2"_s, u"B1"_s, u"B2"_s, u"C1"_s};
    return bands;
}

QString PlacementLevelService::easierBand(const std::optional<QString> &level) {
    const QString upper = level.value_or(u"A1"_s).toUpper();
    // C2 is not in the list, so without this branch it would be taken for unknown text and give
    // "A1".
    if (upper == u"C2") return easierBands().last();
    const auto position = easierBands().indexOf(upper);
    // "B2" is at 3 and gives 2, "B1". "A1" gives -1 and unknown text, found at -1, gives -2; both
    // are clamped to 0, "A1".
    const qsizetype easier = std::clamp<qsizetype>(position - 1, 0, easierBands().size() - 1);
    return easierBands().at(easier);
}

QCoro::Task<> PlacementLevelService::applyManualLevel(QString band) {
    const Lifetime::Watch alive = _lifetime.watch();
    UserProfileCubit *profile = &_profile;
    LocalPreferencesService *preferences = &_preferences;
    // The level goes first, so a failure here leaves the placement pending. Each check stops the
    // next write once the service has gone.
    co_await profile->setCefrLevel(band);
    alive.check();
    co_await profile->clearPlacementPending();
    alive.check();
    co_await preferences->clearPlacementSignals();
}

QCoro::Task<std::optional<QString>> PlacementLevelService::placementSignals() {
    LocalPreferencesService *preferences = &_preferences;
    try {
        co_return co_await preferences->getPlacementSignals();
    } catch (const ReleasedError &) {
        throw;
    } catch (const std::exception &error) {
        diag::print(u"[Placement] Stored signals unreadable: "_s + describeException(error));
        co_return std::nullopt;
    }
}
