#include "app/composition/installers.h"
#include "frame/service_registry.h"
#include "practice/practice_cubit_factory.h"
#include "practice/qt_audio_input.h"
#include "practice/stt_service.h"
#include "roadmap/learning/learning_progress_service.h"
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
    // This desktop build has no speech recogniser.
    registry.publishLazy<ISpeechRecognitionService>([](ServiceRegistry &) {
        return std::make_unique<SttService>(std::make_unique<UnavailableSpeechRecognizer>());
    });
    registry.publishLazy<PracticeCubitFactory>([seams](ServiceRegistry &r) {
        ILearningProgressService *progress = &r.get<ILearningProgressService>();
        auto record = [progress](QString type, QJsonObject metadata) {
            progress->recordActivity(std::move(type), std::move(metadata));
        };
        return std::make_unique<PracticeCubitFactory>(
            r.get<ISpeechRecognitionService>(), *seams.sleeper, std::move(record),
            [] { return std::make_unique<SoundService>(); });
    });
    registry.publishLazy<AudioInputSource>([](ServiceRegistry &) {
        return std::make_unique<AudioInputSource>(
            AudioInputSource{[] { return std::make_unique<QtAudioInput>(); }});
    });
}
