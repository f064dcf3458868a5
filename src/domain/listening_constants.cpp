/*
 * Tells from a status text whether a session is still in production; no status, like any unlisted
 * text, gives false.
 */
#include "domain/listening_constants.h"

namespace ListeningConstants {

bool isGeneratingStatus(const std::optional<QString> &status) {
    if (!status) return false;
    return *status == u"PROVISIONING" || *status == u"SCRIPT_GENERATING" ||
           *status == u"SCRIPT_READY" || *status == u"AUDIO_GENERATING";
}

}  // namespace ListeningConstants
