/*
 * Builds practice holders that share the recognition service, sleeper and assessor by reference or
 * pointer, so those must outlive every holder made here. The activity callback is copied into each
 * holder, which lets make() be called repeatedly.
 */
#include "practice/practice_cubit_factory.h"

#include "speech/sound_service.h"

PracticeCubitFactory::PracticeCubitFactory(ISpeechRecognitionService &recognition, Sleeper &sleeper,
                                           PracticeCubit::RecordActivity recordActivity,
                                           MakeSounds makeSounds, ISpeechAssessor *assessor)
    : _recognition(recognition),
      _sleeper(sleeper),
      _recordActivity(std::move(recordActivity)),
      _makeSounds(std::move(makeSounds)),
      _assessor(assessor) {}

std::unique_ptr<PracticeCubit> PracticeCubitFactory::make() const {
    // An empty _makeSounds falls back to a default SoundService.
    return std::make_unique<PracticeCubit>(PracticeCubit::Services{
        .recognition = _recognition,
        .sounds = _makeSounds ? _makeSounds() : std::make_unique<SoundService>(),
        .sleeper = _sleeper,
        .recordActivity = _recordActivity,
        .assessor = _assessor,
    });
}
