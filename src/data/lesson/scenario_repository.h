#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "domain/scenario.h"

// The source of lesson content.
class IScenarioRepository {
public:
    virtual ~IScenarioRepository() = default;
    // Null when no usable scenario could be had, whatever the cause; never raises.
    virtual QCoro::Task<std::optional<Scenario>> getScenario(QString id) = 0;
};
