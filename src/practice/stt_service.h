#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

#include "core/lifetime.h"
#include "practice/speech_recognition_service.h"
#include "practice/speech_recognizer.h"

class RaceOutcome;

// The speech recognition of the practice steps over the platform's recogniser: its operations
// run one after another in call order, a start that finds the recogniser busy retries once, and
// the recogniser's failures reach subscribers as texts for the learner.
class SttService final : public ISpeechRecognitionService {
    Q_OBJECT
public:
    enum class Phase { idle, starting, stopping };

    explicit SttService(std::unique_ptr<ISpeechRecognizer> recognizer, QObject *parent = nullptr);
    ~SttService() override;

    [[nodiscard]] QCoro::Task<bool> isAvailable() override;
    QCoro::Task<> start(QString locale) override;
    QCoro::Task<> stop() override;

    [[nodiscard]] Phase phase() const { return _phase; }

private:
    using Operation = std::function<QCoro::Task<>()>;

    // Runs `operation` once every earlier one has finished, whether or not they failed.
    QCoro::Task<> enqueue(Operation operation);
    QCoro::Task<> startNow(QString locale);
    QCoro::Task<> stopNow();
    QCoro::Task<> cancelNow();
    void fail(const std::optional<QString> &error);

    std::unique_ptr<ISpeechRecognizer> _recognizer;
    Phase _phase = Phase::idle;
    std::shared_ptr<RaceOutcome> _tail;
    Lifetime _lifetime;
};
