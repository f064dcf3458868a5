#pragma once

#include <QString>
#include <optional>

class ITtsService;

// Speaks a practice sentence in the default mode without anyone waiting for it; a failure is
// only logged (the learner can tap again).
void speakPracticeSentence(ITtsService &tts, QString text, QString languageCode,
                           std::optional<QString> voice);
