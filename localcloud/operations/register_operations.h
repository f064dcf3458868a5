#pragma once

namespace localcloud {

class LocalCloud;

// The one list of operation groups. Each group lives in operations/<area>_operations.cpp,
// exposes `void register<Area>Operations(LocalCloud &)`, creates its tables with
// store().ensureSchema and registers its operations and test hooks; add its call here.
void registerAllOperations(LocalCloud &cloud);

}  // namespace localcloud
