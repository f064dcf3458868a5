/*
 * The unreachable co_return makes listen() a coroutine, so its error surfaces when awaited.
 */
#include "practice/speech_recognizer.h"

using namespace Qt::StringLiterals;

QCoro::Task<> UnavailableSpeechRecognizer::listen(QString) {
    throw RecognizerError(u"No speech recogniser on this device"_s);
    co_return;
}

#include "moc_speech_recognizer.cpp"
