#include "localcloud/operations/register_operations.h"

#include "localcloud/local_cloud.h"
#include "localcloud/operations/lesson_content_operations.h"

namespace localcloud {

void registerAllOperations(LocalCloud &cloud) {
    registerLessonContentOperations(cloud);
}

}  // namespace localcloud
