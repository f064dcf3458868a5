/*
 * Makes the speech repository at once and leaves the text-to-speech service and the sound service
 * to be built when first looked up.
 */
#include "app/composition/installers.h"
#include "data/speech/amplify_speech_repository.h"
#include "frame/service_registry.h"
#include "speech/backend_tts_service.h"
#include "speech/qt_audio_player.h"
#include "speech/sound_service.h"

void installSpeech(ServiceRegistry &registry, const AppSeams &seams) {
    ISpeechRepository &speech =
        registry.keep(std::make_unique<AmplifySpeechRepository>(*seams.graphql));
    // The factory runs after this call has returned, so seams is copied into it; the repository
    // can be held by reference because the registry keeps it.
    registry.publishLazy<ITtsService>([seams, &speech](ServiceRegistry &) {
        return std::make_unique<BackendTtsService>(speech, *seams.documents,
                                                   std::make_unique<QtAudioPlayer>(),
                                                   *seams.sleeper, *seams.clock);
    });
    registry.publishLazy<SoundService>(
        [](ServiceRegistry &) { return std::make_unique<SoundService>(); });
}
