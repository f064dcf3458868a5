#pragma once

#include <QJsonObject>
#include <functional>

#include "core/lifetime.h"
#include "core/random_source.h"
#include "core/sleeper.h"
#include "data/lesson/scenario_repository.h"

class GraphQLClient;
struct GraphQLResponse;

// Reads scenarios with GetScenario. The backend stores the lesson as JSON text in one of two
// shapes ("sentences" or "segments"); throttled sends are retried twice with back-off.
class AmplifyScenarioRepository final : public IScenarioRepository {
public:
    static constexpr int kMaxRetries = 2;

    // The sleeper spends the back-off waits; the random source draws their jitter.
    explicit AmplifyScenarioRepository(GraphQLClient &client,
                                       Sleeper &sleeper = TimerSleeper::instance(),
                                       RandomSource *jitter = nullptr);

    QCoro::Task<std::optional<Scenario>> getScenario(QString id) override;

    // Turns the stored record (the object under "getScenario") into a Scenario; raises
    // FormatException or Exception when it cannot.
    [[nodiscard]] static Scenario mapScenarioData(const QJsonObject &record);

    static const QString kGetScenarioDocument;

private:
    QCoro::Task<GraphQLResponse> withExponentialBackoff(
        std::function<QCoro::Task<GraphQLResponse>()> request);

    GraphQLClient &_client;
    Sleeper &_sleeper;
    RandomSource *_jitter;
    Lifetime _lifetime;
};
