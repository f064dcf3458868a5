/*
 * Wraps usage facts in one event variant and hands them to an analytics service; the
 * implementation here finishes at once and sends nothing. The convenience methods build their
 * event and pass it to logEvent, so that is the one place where events arrive. Activation steps
 * instead start a coroutine of their own, which the caller does not wait for.
 */
#include "frame/analytics_service.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"

namespace {

// Takes the event by value, so the coroutine frame owns it across suspensions. The service is a
// bare pointer and must live until logEvent has finished.
QCoro::Task<> logQuietly(IAnalyticsService *analytics, AnalyticsEvent event) {
    try {
        co_await analytics->logEvent(std::move(event));
    } catch (const std::exception &error) {
        diag::print(u"Analytics", QStringLiteral("Event not logged: ") + describeException(error));
    }
}

}  // namespace

void logActivationStep(IAnalyticsService *analytics, qint64 stepNumber, QString stepName) {
    if (!analytics) return;
    AnalyticsEvent event =
        FunnelStepEvent{QStringLiteral("activation"), stepNumber, std::move(stepName), true};
    // The returned task is dropped: a QCoro task starts at once and keeps running without its
    // handle.
    logQuietly(analytics, std::move(event));
}

QCoro::Task<> FirebaseAnalyticsService::initialize() {
    if (!_initialized)
        diag::print(QStringLiteral("[FirebaseAnalytics] Skipped on Windows (no backend)."));
    co_return;
}

QCoro::Task<> FirebaseAnalyticsService::logEvent(AnalyticsEvent) { co_return; }

QCoro::Task<> FirebaseAnalyticsService::logSessionStart() {
    AnalyticsEvent event = SessionStartEvent{};
    co_await logEvent(std::move(event));
}

QCoro::Task<> FirebaseAnalyticsService::logFeatureUsed(QString featureName,
                                                       std::optional<qint64> durationSeconds,
                                                       bool completed) {
    AnalyticsEvent event = FeatureUsedEvent{std::move(featureName), durationSeconds, completed};
    co_await logEvent(std::move(event));
}

QCoro::Task<> ExperimentService::initialize() {
    if (!_initialized)
        diag::print(QStringLiteral(
            "[ExperimentService] Skipped on Windows (no backend); using control-group defaults."));
    co_return;
}
