#pragma once

#include <QJsonObject>
#include <QList>

#include "localcloud/operations/quota_operations.h"

namespace localcloud {

class LocalCloud;

// The usage log as the administrators' summary document: totals, per functionality, per
// user, per UTC day ("yyyy-MM-dd") and per UTC month ("yyyy-MM").
[[nodiscard]] QJsonObject usageSummary(const QList<QuotaMeter::UsageEntry> &log);

// GetUsageSummary, ListCreditRequests and GrantCreditTier: each answers only a caller whose
// verified token carries the "admins" group.
void registerAdminOperations(LocalCloud &cloud);

}  // namespace localcloud
