#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "practice/practice_state.h"

class ISpeechAssessor;
class ISpeechRecognitionService;
class Sleeper;
class SoundService;

// The holder behind one spoken-practice sentence: three phases of the same sentence (imprint,
// fade, mastery), the microphone through the recognition service, the practice sounds, stars
// for each phase and XP at the end of mastery. One phase advance runs at a time; a new sentence
// ends the one in flight. After close() nothing is published and no sound plays.
class PracticeCubit final : public QObject {
    Q_OBJECT
public:
    using RecordActivity = std::function<void(QString activityType, QJsonObject metadata)>;
    using OnComplete = std::function<void(std::optional<SpeechAssessment>)>;

    struct Services {
        ISpeechRecognitionService &recognition;
        // This holder's own; released when it closes.
        std::unique_ptr<SoundService> sounds;
        Sleeper &sleeper;
        // Starts recording an activity; nothing waits for it.
        RecordActivity recordActivity;
        // None: nothing turns an attempt into an assessment.
        ISpeechAssessor *assessor = nullptr;
    };

    static inline const QString kNotAvailable =
        QStringLiteral("Speech practice is not available on this device yet.");
    static inline const QString kNoSpeech = QStringLiteral("No speech detected");
    static inline const QString kStartFailed = QStringLiteral("Failed to start recording");
    static inline const QString kPracticeActivity = QStringLiteral("practice_step");
    static constexpr int kDefaultScore = 80;
    static constexpr int kXpFlown = 3;
    static constexpr std::chrono::milliseconds kStarFlight{400};
    static constexpr std::chrono::milliseconds kStarLanding{500};
    static constexpr std::chrono::milliseconds kXpFlight{600};

    explicit PracticeCubit(Services services, QObject *parent = nullptr);
    ~PracticeCubit() override;

    [[nodiscard]] const PracticeState &state() const { return _state.get(); }
    [[nodiscard]] bool isClosed() const { return _state.isClosed(); }
    // A phase advance is running.
    [[nodiscard]] bool isAdvancing() const { return _advancing; }

    void setSentence(QString targetText);
    void resetForNewSentence();
    QCoro::Task<> startRecordingWithDelay(QString locale);
    QCoro::Task<> startRecording(QString locale);
    QCoro::Task<> stopRecording(QString languageCode, QString targetText);
    // Ignored while an advance runs. At mastery `onComplete` gets the assessment instead of the
    // sentence starting over.
    QCoro::Task<> advancePhase(OnComplete onComplete = {});
    void setAiEvaluation(bool enabled);
    // Stops listening; the recording state returns to idle.
    QCoro::Task<> endSession();
    void close();

Q_SIGNALS:
    void stateChanged(const PracticeState &state);

private:
    void emitState(PracticeState next) {
        if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
    }
    void subscribe();
    void unsubscribe();
    QCoro::Task<> runStart(QString locale);
    QCoro::Task<> runStop(QString languageCode, QString targetText);
    QCoro::Task<> runAdvance(OnComplete onComplete);
    // Raises ReleasedError when the holder closed or another sentence began meanwhile; only
    // after the holder's watch was checked.
    void checkSequence(quint64 sentence) const;
    void transitionToNextPhase(const OnComplete &onComplete);
    static QCoro::Task<> finishClosing(ISpeechRecognitionService *recognition,
                                       std::unique_ptr<SoundService> sounds);

    ISpeechRecognitionService &_recognition;
    std::unique_ptr<SoundService> _sounds;
    Sleeper &_sleeper;
    RecordActivity _recordActivity;
    ISpeechAssessor *_assessor;
    StateCell<PracticeState> _state;
    std::optional<QString> _targetText;
    QString _heard;
    QMetaObject::Connection _resultConnection;
    QMetaObject::Connection _failureConnection;
    bool _advancing = false;
    quint64 _sentence = 0;
    Lifetime _lifetime;
};
