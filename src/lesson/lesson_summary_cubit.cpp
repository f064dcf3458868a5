/*
 * Runs the summary page's two small state machines, the reminder question and the exit, which
 * share one state value. checkReminderOptIn has to find the question due before
 * answerReminderOptIn does anything, and it stores the language the answer uses. Each coroutine
 * publishes its busy or settled state before its first wait, which turns repeated calls away.
 * After a wait it checks that the page still lives before it touches the cubit again.
 */
#include "lesson/lesson_summary_cubit.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/storage/local_preferences_service.h"
#include "frame/analytics_service.h"
#include "frame/notification_sync.h"
#include "lesson/lesson_flow_cubit.h"

using namespace Qt::StringLiterals;

QString LessonSummaryState::toString() const {
    // The names must stay in the order of the enumerators, whose values index both arrays.
    static const char *const asks[] = {"unknown", "checking", "due", "settled"};
    static const char *const exits[] = {"none", "finishing", "ready"};
    return u"LessonSummaryState(reminderOptIn: "_s +
           QLatin1StringView(asks[static_cast<int>(reminderOptIn)]) + u", exit: "_s +
           QLatin1StringView(exits[static_cast<int>(exit)]) + u' ' + destination.toString() + u')';
}

LessonSummaryCubit::LessonSummaryCubit(Services services, LessonFlowCubit &lesson, QObject *parent)
    : QObject(parent), _services(services), _lesson(lesson) {}

QCoro::Task<> LessonSummaryCubit::checkReminderOptIn(std::optional<QString> targetLanguage) {
    using Ask = LessonSummaryState::ReminderOptIn;
    if (state().reminderOptIn != Ask::unknown) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    // Taken before the wait, so the coroutine need not reach through the cubit, which may be gone
    // when it resumes.
    LocalPreferencesService *preferences = &_services.preferences;
    _targetLanguage = targetLanguage;
    LessonSummaryState next = state();
    next.reminderOptIn = Ask::checking;
    emitState(next);
    // Stays false when the read throws, so an unreadable setting ends as settled and nothing is
    // asked.
    bool due = false;
    try {
        const bool prompted = co_await preferences->hasPromptedReminderOptIn();
        due = !prompted;
    } catch (const std::exception &error) {
        diag::print(u"LessonFlow",
                    u"Reminder prompt state unreadable: "_s + describeException(error));
    }
    if (!alive.alive()) co_return;
    // Read afresh after the wait, because finishThenLeave may have changed the exit meanwhile;
    // reusing the earlier copy would undo that.
    LessonSummaryState answered = state();
    answered.reminderOptIn = due ? Ask::due : Ask::settled;
    emitState(answered);
}

QCoro::Task<> LessonSummaryCubit::answerReminderOptIn(bool accepted) {
    using Ask = LessonSummaryState::ReminderOptIn;
    if (state().reminderOptIn != Ask::due) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    LocalPreferencesService *preferences = &_services.preferences;
    NotificationSync *notifications = _services.notifications;
    const std::optional<QString> targetLanguage = _targetLanguage;
    LessonSummaryState next = state();
    // Settled before anything is saved, so the question goes at once and stays gone even if saving
    // fails.
    next.reminderOptIn = Ask::settled;
    emitState(next);
    try {
        // Written first, so a failure in a later write still leaves the learner marked as asked.
        co_await preferences->markReminderOptInPrompted();
        // Throws ReleasedError once the page is gone, which skips the remaining steps.
        alive.check();
        co_await preferences->setLocalReminderEnabled(accepted);
        alive.check();
        // The choice is already stored here; only bringing the device in step needs a language. A
        // refusal passes through as well.
        if (!notifications || !targetLanguage || targetLanguage->isEmpty()) co_return;
        const bool push = co_await preferences->getPushNotificationsEnabled();
        alive.check();
        const QString target = *targetLanguage;
        if (push)
            co_await notifications->syncNotificationDevice(target);
        else
            co_await notifications->syncLocalReminder(target);
    } catch (const ReleasedError &) {
        // The page went meanwhile; what was written stays written.
    } catch (const std::exception &error) {
        diag::print(u"LessonFlow", u"Reminder opt-in not saved: "_s + describeException(error));
    }
}

QCoro::Task<> LessonSummaryCubit::finishThenLeave(QUrl destination) {
    using Exit = LessonSummaryState::Exit;
    // A second call while finishing is dropped along with its destination; once ready, a new call
    // runs again.
    if (state().exit == Exit::finishing) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    LessonFlowCubit *lesson = &_lesson;
    LessonSummaryState finishing = state();
    finishing.exit = Exit::finishing;
    finishing.destination = destination;
    emitState(finishing);
    try {
        co_await lesson->finishLessonIfCoreComplete();
    } catch (const std::exception &error) {
        // Only logged, so a failed save does not keep the learner on the page.
        diag::print(u"LessonFlow", u"Finishing the lesson failed: "_s + describeException(error));
    }
    if (!alive.alive()) co_return;
    LessonSummaryState ready = state();
    ready.exit = Exit::ready;
    emitState(ready);
}

void LessonSummaryCubit::logLessonCompleted() {
    logActivationStep(_services.analytics, 6, u"lesson_completed"_s);
}

#include "moc_lesson_summary_cubit.cpp"
