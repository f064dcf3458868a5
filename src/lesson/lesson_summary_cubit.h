#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"

class IAnalyticsService;
class LessonFlowCubit;
class LocalPreferencesService;
class NotificationSync;

struct LessonSummaryState {
    // The one-time question about a daily reminder: `due` while the page should ask it,
    // `settled` once it was asked before, answered now, or cannot be read.
    enum class ReminderOptIn { unknown, checking, due, settled };
    ReminderOptIn reminderOptIn = ReminderOptIn::unknown;
    // Leaving the lesson: `finishing` while its completion is saved, then `ready` to go to
    // `destination`.
    enum class Exit { none, finishing, ready };
    Exit exit = Exit::none;
    QUrl destination;

    bool operator==(const LessonSummaryState &) const = default;
    [[nodiscard]] QString toString() const;
};

// What a lesson's summary asks of the learner's device beyond the lesson itself: the one-time
// reminder opt-in, the activation funnel and the way out, which finishes the lesson first.
// Lives as long as its page.
class LessonSummaryCubit final : public QObject {
    Q_OBJECT
public:
    // The application's services it works with; the composition publishes them.
    struct Services {
        LocalPreferencesService &preferences;
        IAnalyticsService *analytics = nullptr;
        // Brings the device's reminder in step with the setting; none while nothing does.
        NotificationSync *notifications = nullptr;
    };

    LessonSummaryCubit(Services services, LessonFlowCubit &lesson, QObject *parent = nullptr);

    [[nodiscard]] const LessonSummaryState &state() const { return _state.get(); }

    // Whether this learner was never asked about a daily reminder, read once; `targetLanguage`
    // is the reminder's language should they accept.
    QCoro::Task<> checkReminderOptIn(std::optional<QString> targetLanguage);
    // Remembers that the learner was asked and turns the daily reminder on exactly when they
    // accepted; failures are logged.
    QCoro::Task<> answerReminderOptIn(bool accepted);

    // Finishes the lesson if its core is complete (a failure is logged), then `ready` to leave
    // for `destination`. Ignored while finishing.
    QCoro::Task<> finishThenLeave(QUrl destination);

    // The funnel's "lesson completed" step; never fails.
    void logLessonCompleted();

    void close() { _state.close(); }

Q_SIGNALS:
    void stateChanged(const LessonSummaryState &state);

private:
    void emitState(LessonSummaryState next) {
        if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
    }

    Services _services;
    LessonFlowCubit &_lesson;
    std::optional<QString> _targetLanguage;
    StateCell<LessonSummaryState> _state;
    Lifetime _lifetime;
};
