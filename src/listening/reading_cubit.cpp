/*
 * Drives a reading session through its states: loading, ready, timed reading, questions and
 * feedback, with an error state for a failed load. Each step first checks that the current state
 * is the one it starts from, and otherwise does nothing. The countdown is a chain of one-second
 * calls that ends in the questions, either at zero or by skipping. Submitting shows the grade
 * first and then saves it, working from copies so that the saving can go on after the page is
 * gone. The lifetime watch tells a resumed coroutine whether the holder still exists.
 */
#include "listening/reading_cubit.h"

#include <QJsonObject>
#include <chrono>
#include <cmath>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "data/reading/reading_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "frame/analytics_service.h"
#include "listening/session_rules.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kReadingCubitComponent = u"ReadingCubit";

}  // namespace

ReadingCubit::ReadingCubit(Services services, SessionArgs args, QObject *parent)
    : QObject(parent),
      _services(services),
      _args(std::move(args)),
      _state(ReadingState{ReadingInitial{}}) {
    // Runs in the body, when all members exist, because the coroutine uses the state cell and the
    // lifetime before its first wait.
    if (_args.sessionId)
        SessionRules::unattended(kReadingCubitComponent, loadSessionById(*_args.sessionId));
}

ReadingCubit::~ReadingCubit() { _lifetime.release(); }

void ReadingCubit::emitState(ReadingState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

QCoro::Task<> ReadingCubit::loadSessionById(QString sessionId) {
    if (_state.isClosed()) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    // Time counts from the start of loading, not from the start of reading; submitAnswers reads
    // it.
    _startTime = _services.clock.now();
    emitState({ReadingLoading{u"Loading..."_s}});
    try {
        std::optional<ReadingSession> session =
            co_await _services.repository.getSessionById(sessionId);
        // The holder may have been destroyed during the wait, so this comes before the first use
        // of a member.
        alive.check();
        if (!session) {
            emitState({ReadingError{u"Session not found"_s}});
        } else if (session->status == u"READY") {
            emitState({ReadingReady{std::move(*session)}});
        } else {
            emitState({ReadingError{u"Content is not ready yet. Please try again."_s}});
        }
    } catch (const ReleasedError &) {
        // Passed on, so that the general handler below does not publish an error through a
        // released holder.
        throw;
    } catch (...) {
        emitState({ReadingError{u"Error loading session: "_s +
                                describeException(std::current_exception())}});
    }
}

// A positive estimate is used as it is, without the limits. Otherwise the time comes from the word
// count at 200 words a minute, rounded up and held within 30 to 600: 250 words give 75 seconds, 50
// words give 15 and so 30, 3000 words give 900 and so 600.
qint64 ReadingCubit::readingSeconds(const ReadingSession &session) {
    if (session.estimatedDurationSeconds > 0) return session.estimatedDurationSeconds;
    const auto seconds = static_cast<qint64>(std::ceil(
        static_cast<double>(session.wordCount) / static_cast<double>(kWordsPerMinute) * 60.0));
    return std::clamp(seconds, kMinReadingSeconds, kMaxReadingSeconds);
}

void ReadingCubit::startPhase(const ReadingSession &session) {
    const qint64 total = readingSeconds(session);
    if (_state.isClosed()) return;
    emitState({ReadingReading{session, total, total}});
    // Drops a call left from an earlier run, so that one chain of ticks works on the new count.
    _timer.reset();
    _countdown = total;
    scheduleTick();
}

void ReadingCubit::scheduleTick() {
    _timer = _services.timers.callAfter(
        std::chrono::seconds(1), [this] { guardSlot(kReadingCubitComponent, [&] { tick(); }); });
}

// From a total of 3 the states show 2 and then 1; the third tick reaches 0 and moves to the
// questions without publishing a zero.
void ReadingCubit::tick() {
    --_countdown;
    if (_countdown <= 0) {
        _timer.reset();
        if (!_state.isClosed()) transitionToQuestions();
        return;
    }
    // The handle of the call running now is replaced here; nothing of it is touched after.
    scheduleTick();
    const auto *reading = state().as<ReadingReading>();
    if (!reading || _state.isClosed()) return;
    ReadingReading next = *reading;
    next.remainingSeconds = _countdown;
    emitState({std::move(next)});
}

void ReadingCubit::transitionToQuestions() {
    const auto *reading = state().as<ReadingReading>();
    if (!reading) return;
    // One empty slot per question; selectAnswer takes its valid index range from this list.
    const qsizetype count = reading->session.questions.size();
    emitState(
        {ReadingQuestions{reading->session, QList<std::optional<qint64>>(count, std::nullopt)}});
}

void ReadingCubit::startReading() {
    if (const auto *ready = state().as<ReadingReady>()) {
        // Copied because startPhase replaces the state that holds this session.
        const ReadingSession session = ready->session;
        startPhase(session);
    }
}

void ReadingCubit::skipToQuestions() {
    // Dropped first, so that no pending tick carries the countdown on behind the questions.
    _timer.reset();
    transitionToQuestions();
}

void ReadingCubit::backToReading() {
    if (const auto *questions = state().as<ReadingQuestions>()) {
        const ReadingSession session = questions->session;
        startPhase(session);
    }
}

void ReadingCubit::retryFromFeedback() {
    if (const auto *feedback = state().as<ReadingFeedback>()) {
        const ReadingSession session = feedback->session;
        startPhase(session);
    }
}

void ReadingCubit::selectAnswer(qint64 questionIndex, qint64 optionIndex) {
    const auto *questions = state().as<ReadingQuestions>();
    if (!questions || questionIndex < 0 || questionIndex >= questions->answers.size()) return;
    ReadingQuestions next = *questions;
    next.answers[questionIndex] = optionIndex;
    emitState({std::move(next)});
}

QCoro::Task<> ReadingCubit::submitAnswers() {
    const auto *questions = state().as<ReadingQuestions>();
    if (!questions) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    // The submission outlives a closed or destroyed holder: what it needs is taken now.
    const Services services = _services;
    const SessionArgs args = _args;
    const ReadingSession session = questions->session;

    QList<ReadingQuestionAnswer> answers;
    qint64 correct = 0;
    for (qsizetype i = 0; i < session.questions.size(); ++i) {
        // A question with no slot or no choice counts as wrong and keeps an empty selection.
        const std::optional<qint64> chosen =
            i < questions->answers.size() ? questions->answers.at(i) : std::nullopt;
        const bool isCorrect = chosen && *chosen == session.questions.at(i).correctIndex;
        if (isCorrect) ++correct;
        answers.append({i, chosen, isCorrect});
    }
    const qint64 total = session.questions.size();
    // Two of three correct give 67, a partial result; three of four give 75, a pass; one of three
    // gives 33, neither. A text without questions scores 0.
    const qint64 score = SessionRules::wholePercent(correct, total);
    if (!_state.isClosed()) emitState({ReadingFeedback{session, std::move(answers), score}});
    const bool passed = score >= kPassPercent;
    const bool partial = !passed && score >= kPartialPercent;

    // The steps share one handler: if the save fails, the roadmap update and the celebration are
    // skipped too. The activity below has its own handler and is still recorded.
    try {
        co_await services.repository.submitAnswers(session.id, score, session.targetLanguage);
        if (passed && args.roadmapId && args.stepIndex) {
            const QString status = u"completed"_s;
            if (!args.satelliteIndex) {
                NodeProgressOptions options;
                options.accuracy = score;
                co_await services.roadmapRepository.updateNodeProgress(
                    *args.roadmapId, *args.stepIndex, status, std::move(options));
                if (services.roadmapCubit)
                    services.roadmapCubit->markMainStepCompletedOptimistically(*args.stepIndex);
                services.celebrations.celebrateMain();
            } else {
                SatelliteProgressOptions options;
                co_await services.roadmapRepository.updateSatelliteProgress(
                    *args.roadmapId, *args.stepIndex, *args.satelliteIndex, status,
                    std::move(options));
                if (services.roadmapCubit)
                    services.roadmapCubit->markSatelliteCompletedOptimistically(
                        *args.stepIndex, *args.satelliteIndex);
                services.celebrations.celebrateSatellite(u"reading"_s);
            }
        }
    } catch (...) {
        diag::print(u"Error submitting reading results: "_s +
                    describeException(std::current_exception()));
    }

    try {
        if (passed || partial) {
            QJsonObject metadata{{u"score"_s, score}, {u"contentId"_s, session.id}};
            if (partial) metadata.insert(u"feature"_s, u"reading"_s);
            const QString activity = passed ? u"reading_complete"_s : u"partial_session"_s;
            co_await services.learningProgress.recordActivity(activity, std::move(metadata));
        }
    } catch (...) {
        diag::print(u"Error awarding XP: "_s + describeException(std::current_exception()));
    }

    std::optional<qint64> duration;
    // _startTime belongs to the holder, so it is read only while that is alive. Whole seconds are
    // kept: 125900 ms give 125. After the reset, a second submission without a new load logs no
    // duration.
    if (alive.alive() && _startTime) {
        duration =
            (services.clock.now().millisecondsSinceEpoch() - _startTime->millisecondsSinceEpoch()) /
            1000;
        _startTime.reset();
    }
    SessionRules::unattended(kReadingCubitComponent,
                             services.analytics.logFeatureUsed(u"reading"_s, duration, true));
}

void ReadingCubit::close() {
    _timer.reset();
    _state.close();
}

#include "moc_reading_cubit.cpp"
