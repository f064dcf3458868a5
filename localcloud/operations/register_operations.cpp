#include "localcloud/operations/register_operations.h"

#include "localcloud/local_cloud.h"
#include "localcloud/operations/history_operations.h"
#include "localcloud/operations/progress_operations.h"
#include "localcloud/operations/quota_operations.h"
#include "localcloud/operations/tutor_operations.h"

namespace localcloud {

void registerAllOperations(LocalCloud &cloud) {
    registerProgressOperations(cloud);
    registerHistoryOperations(cloud);
    registerTutorOperations(cloud);
    registerQuotaOperations(cloud);
}

}  // namespace localcloud
