#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "domain/roadmap.h"

// Small roadmap parts for rule tests: only the fields the progress rules read.
inline RoadmapSatelliteStep satellite(bool mandatory, const QString &status) {
    RoadmapSatelliteStep s;
    s.isMandatory = mandatory;
    s.status = status;
    return s;
}

inline RoadmapStep step(const QString &status,
                        std::optional<QList<RoadmapSatelliteStep>> satellites = {}) {
    RoadmapStep s;
    s.status = status;
    s.satelliteSteps = std::move(satellites);
    return s;
}
