#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "core/date_time.h"

namespace localcloud {

class LocalCloud;

// A visitor's session without an account: an id and a secret token with an expiry.
struct GuestSession {
    QString guestId;
    QString token;
    DateTime expiresAt;
};

// The guest sessions localcloud issued. Only a hash of each token is kept, and every state
// lives in the store, so any number of instances over one cloud agree.
class GuestSessions final {
public:
    static constexpr std::chrono::seconds kDefaultLifetime{24 * 60 * 60};

    explicit GuestSessions(LocalCloud &cloud);

    [[nodiscard]] GuestSession issue(std::chrono::seconds lifetime = kDefaultLifetime);
    // True when the id names a session whose token matches and which has not expired.
    [[nodiscard]] bool check(const QString &guestId, const QString &token) const;

private:
    LocalCloud &_cloud;
};

}  // namespace localcloud
