#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <variant>

struct SessionStartEvent {
    QString platform = QStringLiteral("unknown");
    QString appVersion = QStringLiteral("1.0.0");
};

struct FeatureUsedEvent {
    QString featureName;
    std::optional<qint64> durationSeconds;
    bool completed = false;
};

struct FunnelStepEvent {
    QString funnelName;
    qint64 stepNumber = 0;
    QString stepName;
    bool completed = false;
};

using AnalyticsEvent = std::variant<SessionStartEvent, FeatureUsedEvent, FunnelStepEvent>;

class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;
    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<> logEvent(AnalyticsEvent event) = 0;
    virtual QCoro::Task<> logSessionStart() = 0;
    virtual QCoro::Task<> logFeatureUsed(QString featureName, std::optional<qint64> durationSeconds,
                                         bool completed) = 0;
};

// One step of the "activation" funnel, sent on its own: nothing waits for it, and a failure
// ends there. Nothing is sent without a service.
void logActivationStep(IAnalyticsService *analytics, qint64 stepNumber, QString stepName);

// The desktop build has no analytics backend: nothing ever leaves the machine.
class FirebaseAnalyticsService final : public IAnalyticsService {
public:
    QCoro::Task<> initialize() override;
    QCoro::Task<> logEvent(AnalyticsEvent event) override;
    QCoro::Task<> logSessionStart() override;
    QCoro::Task<> logFeatureUsed(QString featureName, std::optional<qint64> durationSeconds,
                                 bool completed) override;

private:
    bool _initialized = false;
};

// No experiments are evaluated on the desktop build; everyone is in the control group.
class ExperimentService final {
public:
    QCoro::Task<> initialize();

private:
    bool _initialized = false;
};
