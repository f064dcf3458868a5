#include "localcloud/operations/register_operations.h"

#include "localcloud/local_cloud.h"
#include "localcloud/operations/account_operations.h"
#include "localcloud/operations/notification_operations.h"

namespace localcloud {

void registerAllOperations(LocalCloud &cloud) {
    registerNotificationOperations(cloud);
    registerAccountOperations(cloud);
}

}  // namespace localcloud
