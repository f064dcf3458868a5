#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "core/exceptions.h"
#include "practice/speech_recognition_service.h"

// A failure the recogniser reports; its text is the recogniser's own message.
class RecognizerError final : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] QString toString() const override { return message(); }
};

// The platform's recogniser, one per process. Its operations raise the recogniser's own error
// when they fail; SttService turns those into texts for the learner.
class ISpeechRecognizer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ISpeechRecognizer() override = default;

    [[nodiscard]] virtual bool isAvailable() const = 0;
    virtual QCoro::Task<> listen(QString locale) = 0;
    // Ends listening and delivers what was heard.
    virtual QCoro::Task<> stop() = 0;
    // Ends listening and discards it.
    virtual QCoro::Task<> cancel() = 0;

Q_SIGNALS:
    void heard(const SpeechResult &result);
};

// This desktop build has no recogniser: it is never available and refuses to listen.
class UnavailableSpeechRecognizer final : public ISpeechRecognizer {
    Q_OBJECT
public:
    using ISpeechRecognizer::ISpeechRecognizer;
    [[nodiscard]] bool isAvailable() const override { return false; }
    QCoro::Task<> listen(QString locale) override;
    QCoro::Task<> stop() override { co_return; }
    QCoro::Task<> cancel() override { co_return; }
};
