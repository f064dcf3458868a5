/*
 * Sets up a LocalCloud by running the registration of the operation groups on it, one after
 * another. Handlers registered this way can keep a reference to the cloud, so it must outlive its
 * dispatcher's use of them.
 */
#include "localcloud/operations/register_operations.h"

#include "localcloud/live/live_tutor_endpoint.h"
#include "localcloud/local_cloud.h"
#include "localcloud/operations/account_operations.h"
#include "localcloud/operations/admin_operations.h"
#include "localcloud/operations/history_operations.h"
#include "localcloud/operations/lesson_content_operations.h"
#include "localcloud/operations/lesson_progress_operations.h"
#include "localcloud/operations/listening_operations.h"
#include "localcloud/operations/notification_operations.h"
#include "localcloud/operations/progress_operations.h"
#include "localcloud/operations/quota_operations.h"
#include "localcloud/operations/reading_operations.h"
#include "localcloud/operations/roadmap_generation_operations.h"
#include "localcloud/operations/roadmap_operations.h"
#include "localcloud/operations/speech_operations.h"
#include "localcloud/operations/tutor_operations.h"
#include "localcloud/operations/vocabulary_operations.h"

namespace localcloud {

void registerAllOperations(LocalCloud &cloud) {
    registerNotificationOperations(cloud);
    registerLessonContentOperations(cloud);
    registerLessonProgressOperations(cloud);
    // Reading handlers look up these roadmap tables only while answering a call, so their own
    // registration further down does not depend on this line.
    registerRoadmapOperations(cloud);
    // This group builds its own QuotaMeter at once, before registerQuotaOperations has run.
    registerRoadmapGenerationOperations(cloud);
    registerListeningOperations(cloud);
    registerReadingOperations(cloud);
    registerProgressOperations(cloud);
    registerHistoryOperations(cloud);
    registerTutorOperations(cloud);
    registerLiveTutorEndpoint(cloud);
    registerQuotaOperations(cloud);
    registerVocabularyOperations(cloud);
    registerAccountOperations(cloud);
    registerSpeechOperations(cloud);
    registerAdminOperations(cloud);
}

}  // namespace localcloud
