#pragma once

#include <QJsonObject>
#include <QString>
#include <chrono>
#include <optional>

#include "core/date_time.h"

namespace localcloud {

class LocalCloud;

// What a live tutor token grants: whose session it is and how it was set up.
struct TutorTokenGrant {
    QString owner;  // the learner's sub, or "guest:" followed by the guest id
    DateTime expiresAt;
    // The session's settings as started, without any credential.
    QJsonObject settings;
};

// The short-lived tokens for the live tutor endpoint. Only a hash of each token is kept.
class TutorSessionTokens final {
public:
    static constexpr std::chrono::seconds kLifetime{10 * 60};

    explicit TutorSessionTokens(LocalCloud &cloud);

    [[nodiscard]] std::pair<QString, DateTime> issue(const QString &owner,
                                                     const QJsonObject &settings);
    // The grant of a token that was issued and has not expired.
    [[nodiscard]] std::optional<TutorTokenGrant> verify(const QString &token) const;

private:
    LocalCloud &_cloud;
};

// The cost of one session start and of the audio tokens a session used, in US dollars.
inline constexpr double kTutorSessionStartUsd = 0.05;
inline constexpr double kTutorInputTokenUsd = 0.000003;
inline constexpr double kTutorOutputTokenUsd = 0.000012;

// StartTutorSession (a learner's user-pool token, or the API key with a guest id and guest
// token that localcloud issued), LogTutorUsage, and the test hook "guestSession".
void registerTutorOperations(LocalCloud &cloud);

}  // namespace localcloud
