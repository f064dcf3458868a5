/*
 * Runs the feature installers in a fixed order, in two groups so that a caller can configure the
 * cloud clients between them.
 */
#include "app/composition/installers.h"

void installBeforeCloudClients(ServiceRegistry &registry, const AppSeams &seams) {
    installStorage(registry, seams);
    installFrameState(registry, seams);
    installRoadmap(registry, seams);
    installSpeech(registry, seams);
    installCelebrations(registry);
    installSessions(registry, seams);
    installConnectivity(registry, seams);
    installOffline(registry, seams);
}

// Needs the same registry the first group filled: the local vocabulary repository, for example,
// looks up the database that installStorage published there.
void installOnCloudClients(ServiceRegistry &registry, const AppSeams &seams) {
    installSettings(registry, seams);
    installAccount(registry, seams);
    installLesson(registry, seams);
    installTutor(registry, seams);
    installVocabulary(registry, seams);
    installRoadmapState(registry, seams);
    installFrame(registry, seams);
}

void installApplication(ServiceRegistry &registry, const AppSeams &seams) {
    installAnalytics(registry);
    installBeforeCloudClients(registry, seams);
    installOnCloudClients(registry, seams);
}
