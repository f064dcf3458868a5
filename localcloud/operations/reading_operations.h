#pragma once

#include <QString>

#include "core/ordered_json.h"

namespace localcloud {

class CloudStore;
class LocalCloud;

// Reading sessions of localcloud, generated from the id like the listening ones.
namespace LocalReading {

// The session as `getReadingContentById` answers it ("questions" as JSON text).
[[nodiscard]] OrderedJson sessionFor(const QString &id, CloudStore *store = nullptr);

}  // namespace LocalReading

// GetReadingContentById and CreateUserActivityHistory.
void registerReadingOperations(LocalCloud &cloud);

}  // namespace localcloud
