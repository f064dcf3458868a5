/*
 * Stands in for analytics and experiments where no backend exists: initializing at most prints a
 * notice, and events are accepted and dropped.
 */
#include "app/analytics_service.h"

#include "core/diagnostics.h"

QCoro::Task<> FirebaseAnalyticsService::initialize() {
    if (!_initialized)
        diag::print(QStringLiteral("[FirebaseAnalytics] Skipped on Windows (no backend)."));
    co_return;
}

// The session and feature helpers both pass their event through here, so this is the one place
// where events are discarded.
QCoro::Task<> FirebaseAnalyticsService::logEvent(AnalyticsEvent) { co_return; }

QCoro::Task<> FirebaseAnalyticsService::logSessionStart() {
    co_await logEvent(SessionStartEvent{});
}

QCoro::Task<> FirebaseAnalyticsService::logFeatureUsed(QString featureName,
                                                       std::optional<qint64> durationSeconds,
                                                       bool completed) {
    co_await logEvent(FeatureUsedEvent{std::move(featureName), durationSeconds, completed});
}

QCoro::Task<> ExperimentService::initialize() {
    if (!_initialized)
        diag::print(QStringLiteral(
            "[ExperimentService] Skipped on Windows (no backend); using control-group defaults."));
    co_return;
}
