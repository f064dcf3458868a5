#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/state_cell.h"
#include "core/timer_source.h"
#include "frame/router/routes.h"
#include "listening/reading_state.h"
#include "listening/session_rules.h"

class IAnalyticsService;
class ILearningProgressService;
class IReadingRepository;
class IRoadmapRepository;
class RoadmapCubit;
class StepCelebrationService;

// One reading session: load, a timed reading phase with a countdown, the questions, the
// graded result, then the result saved, the roadmap step or satellite completed, the activity
// recorded and the feature use logged. Lives as long as its page.
class ReadingCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kWordsPerMinute = 200;
    static constexpr qint64 kMinReadingSeconds = 30;
    static constexpr qint64 kMaxReadingSeconds = 600;
    static constexpr qint64 kPassPercent = SessionRules::kPassPercent;
    static constexpr qint64 kPartialPercent = SessionRules::kPartialPercent;

    // The application's services it works with.
    struct Services {
        IReadingRepository &repository;
        IRoadmapRepository &roadmapRepository;
        // The app-wide roadmap holder, only when the page was opened from a roadmap.
        RoadmapCubit *roadmapCubit = nullptr;
        ILearningProgressService &learningProgress;
        IAnalyticsService &analytics;
        StepCelebrationService &celebrations;
        const Clock &clock = SystemClock::instance();
        TimerSource &timers = QtTimerSource::instance();
    };

    // Starts loading the session at once when the arguments name one.
    ReadingCubit(Services services, SessionArgs args, QObject *parent = nullptr);
    ~ReadingCubit() override;

    [[nodiscard]] const ReadingState &state() const { return _state.get(); }

    QCoro::Task<> loadSessionById(QString sessionId);
    void startReading();
    void skipToQuestions();
    // Back to the text with a fresh countdown; the answers are dropped.
    void backToReading();
    // The text again with a fresh countdown; the graded result is dropped.
    void retryFromFeedback();
    void selectAnswer(qint64 questionIndex, qint64 optionIndex);
    // Grades and shows the result first, then saves and records; completes when all is done,
    // also when the holder was closed meanwhile.
    QCoro::Task<> submitAnswers();
    void close();

    // The full reading time of a run, in seconds.
    [[nodiscard]] static qint64 readingSeconds(const ReadingSession &session);

Q_SIGNALS:
    void stateChanged(const ReadingState &state);

private:
    void emitState(ReadingState next);
    void startPhase(const ReadingSession &session);
    void scheduleTick();
    void tick();
    void transitionToQuestions();

    Services _services;
    SessionArgs _args;
    std::unique_ptr<ScheduledCall> _timer;
    qint64 _countdown = 0;
    std::optional<DateTime> _startTime;
    StateCell<ReadingState> _state;
    Lifetime _lifetime;
};
