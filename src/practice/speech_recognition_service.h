#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

// What a recogniser heard of one attempt.
struct SpeechResult {
    QString recognizedWords;
    bool isFinal = false;

    bool operator==(const SpeechResult &) const = default;
};

// Speech recognition for the practice steps. Results and failures arrive on the signals, which
// every subscriber receives; no operation raises to its caller.
class ISpeechRecognitionService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ISpeechRecognitionService() override = default;

    [[nodiscard]] virtual QCoro::Task<bool> isAvailable() = 0;
    // Completes once the start has run; a failure arrives as `failed`.
    virtual QCoro::Task<> start(QString locale) = 0;
    // Completes once the stop has run.
    virtual QCoro::Task<> stop() = 0;

Q_SIGNALS:
    void result(const SpeechResult &result);
    // A learner-facing text.
    void failed(const QString &message);
};
