/*
 * Starts speech and returns without waiting: the public function launches a coroutine and drops
 * its task, so the coroutine must handle its own failures.
 */
#include "practice/practice_speech.h"

#include <QCoro/QCoroTask>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "speech/tts_service.h"

using namespace Qt::StringLiterals;

namespace {

// Text arguments are taken by value because the coroutine may outlive the caller's strings; tts is
// only pointed to and must live until speaking ends.
QCoro::Task<> speak(ITtsService *tts, QString text, QString languageCode,
                    std::optional<QString> voice) {
    try {
        co_await tts->speak(std::move(text), std::move(languageCode), std::move(voice),
                            TtsMode::defaultMode);
    } catch (...) {
        diag::print(u"PracticeCubit", u"Could not speak the sentence: "_s +
                                          describeException(std::current_exception()));
    }
}

}  // namespace

void speakPracticeSentence(ITtsService &tts, QString text, QString languageCode,
                           std::optional<QString> voice) {
    speak(&tts, std::move(text), std::move(languageCode), std::move(voice));
}
