#pragma once

#include <QUrl>
#include <chrono>

#include "localcloud/media/media_signer.h"
#include "localcloud/media/speech_synthesizer.h"
#include "localcloud/route_outcome.h"

namespace localcloud {

class LocalCloud;

// The media route: GET /media with a signed, expiring key answers the section audio that
// key names, spoken by espeak-ng, or the stored speech of a "speech/" key. A bad or expired
// signature answers 403 and an unknown key 404, each with an XML error body like a storage
// service's. Faults injected for the operation name "Media" (status, body, delay, drop) replace the
// answer, so tests can make it answer 403, 404, 500 or an XML error with status 200.
class MediaService final {
public:
    static constexpr QStringView kPath = u"/media";
    static constexpr QStringView kFaultName = u"Media";
    static constexpr std::chrono::seconds kUrlLifetime{3600};

    explicit MediaService(LocalCloud &cloud);

    // The address of the audio of a key, valid for kUrlLifetime.
    [[nodiscard]] QUrl signedUrl(const QString &key) const;
    [[nodiscard]] RouteOutcome handle(const HttpCall &call);

private:
    LocalCloud &_cloud;
    MediaSigner _signer;
    SpeechSynthesizer _synthesizer;
};

}  // namespace localcloud
