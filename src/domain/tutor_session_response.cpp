/*
 * Reads the answer of a session start and picks the token to use.
 */
#include "domain/tutor_session_response.h"

#include "core/json_read.h"

TutorSessionResponse TutorSessionResponse::fromJson(const QJsonObject &json) {
    TutorSessionResponse response;
    // A missing token becomes empty text here, while the next two stay absent.
    response.geminiClientToken = JsonRead::string(json, u"geminiClientToken", {});
    response.clientToken = JsonRead::optionalString(json, u"clientToken");
    response.ephemeralToken = JsonRead::optionalString(json, u"ephemeralToken");
    // The results are dropped; the reads serve only to reject expiry values of a wrong type.
    for (QStringView key :
         {u"geminiClientTokenExpiresAt", u"clientTokenExpiresAt", u"expireTime", u"expiresAt"}) {
        (void)JsonRead::optionalString(json, key);
    }
    return response;
}

QString TutorSessionResponse::token() const {
    if (!geminiClientToken.isEmpty()) return geminiClientToken;
    if (clientToken && !clientToken->isEmpty()) return *clientToken;
    if (ephemeralToken && !ephemeralToken->isEmpty()) return *ephemeralToken;
    return {};
}
