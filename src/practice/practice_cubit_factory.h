#pragma once

#include <functional>
#include <memory>

#include "practice/audio_input.h"
#include "practice/practice_cubit.h"

// What a page needs to make its practice holders: one per lesson page, each with a sound
// service of its own.
class PracticeCubitFactory final {
public:
    using MakeSounds = std::function<std::unique_ptr<SoundService>()>;

    PracticeCubitFactory(ISpeechRecognitionService &recognition, Sleeper &sleeper,
                         PracticeCubit::RecordActivity recordActivity, MakeSounds makeSounds,
                         ISpeechAssessor *assessor = nullptr);

    [[nodiscard]] std::unique_ptr<PracticeCubit> make() const;

private:
    ISpeechRecognitionService &_recognition;
    Sleeper &_sleeper;
    PracticeCubit::RecordActivity _recordActivity;
    MakeSounds _makeSounds;
    ISpeechAssessor *_assessor;
};

// Where the microphone check gets its microphone: the platform's in the program, a fake in
// tests.
struct AudioInputSource {
    std::function<std::unique_ptr<IAudioInput>()> make;
};
