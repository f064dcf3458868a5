#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "core/ordered_json.h"
#include "domain/cloud_user_profile.h"

// The cloud copy of the learner profile, one record per user.
class IUserProfileRepository {
public:
    virtual ~IUserProfileRepository() = default;
    // The user's record, nothing when there is none. A daily goal written with a fraction or
    // an exponent is left out. Raises the backend's errors, a record it cannot read and every
    // transport failure.
    virtual QCoro::Task<std::optional<CloudUserProfile>> fetchProfile(QString userId) = 0;
    // The id of the user's record, nothing when there is none. Raises like fetchProfile.
    virtual QCoro::Task<std::optional<QString>> existingProfileId(QString userId) = 0;
    // Writes the record's fields (the mutations' "input"): an update when the record exists, a
    // creation otherwise. True when the backend answered without errors; raises a transport
    // failure.
    virtual QCoro::Task<bool> saveProfile(OrderedJson input, bool exists) = 0;
};
