#include "app/composition/installers.h"
#include "frame/service_registry.h"
#include "speech/backend_tts_service.h"
#include "speech/qt_audio_player.h"
#include "speech/sound_service.h"

void installSpeech(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishLazy<ITtsService>([seams](ServiceRegistry &) {
        return std::make_unique<BackendTtsService>(*seams.graphql, *seams.documents,
                                                   std::make_unique<QtAudioPlayer>(),
                                                   *seams.sleeper, *seams.clock);
    });
    registry.publishLazy<SoundService>(
        [](ServiceRegistry &) { return std::make_unique<SoundService>(); });
}
