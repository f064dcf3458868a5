#pragma once

#include "domain/scenario.h"

#include <QCoro/QCoroTask>

#include <optional>

// The source of lesson content.
class IScenarioRepository {
public:
    virtual ~IScenarioRepository() = default;
    // Null when no usable scenario could be had, whatever the cause; never raises.
    virtual QCoro::Task<std::optional<Scenario>> getScenario(QString id) = 0;
};
