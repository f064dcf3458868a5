#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/lifetime.h"

class LocalPreferencesService;
class UserProfileCubit;

// Settles a pending placement by the learner's own choice: the level is set, the pending
// mark and the collected placement signals go.
class PlacementLevelService final {
public:
    PlacementLevelService(UserProfileCubit &profile, LocalPreferencesService &preferences);

    // "A1" to "C1": the bands an easier level is picked from.
    [[nodiscard]] static const QStringList &easierBands();
    // The band one below the level (upper-cased); "A1" for A1, for none and for any text
    // outside the bands, "C1" for C2.
    [[nodiscard]] static QString easierBand(const std::optional<QString> &level);

    // Raises the failure of the first write that fails; the writes before it stay done.
    // Raises ReleasedError when this service goes while a write is on its way.
    QCoro::Task<> applyManualLevel(QString band);
    // The stored placement signals record, as written; none when absent or unreadable.
    // Raises ReleasedError when the store is released while it reads.
    QCoro::Task<std::optional<QString>> placementSignals();

private:
    UserProfileCubit &_profile;
    LocalPreferencesService &_preferences;
    Lifetime _lifetime;
};
