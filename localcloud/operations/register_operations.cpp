#include "localcloud/operations/register_operations.h"

#include "localcloud/local_cloud.h"

namespace localcloud {

void registerAllOperations(LocalCloud &) {}

}  // namespace localcloud
