#pragma once

#include "app/composition/app_seams.h"

class ServiceRegistry;

// The composition root, one installer per feature. Each makes its feature's long-lived
// services in start-up's order and publishes them, with the feature's lazily made services,
// for lookup by type. Installers find what earlier ones made through the registry, so they
// run in the order below; start-up waits for the store and for the cloud clients between the
// groups.

// Analytics and experiments, made first so start-up can initialise them before anything else.
void installAnalytics(ServiceRegistry &registry);

// Everything made before the cloud clients are configured: storage, preferences and the
// database, learning progress, speech output and sounds (made on first use), listening and
// reading, connectivity and offline content.
void installBeforeCloudClients(ServiceRegistry &registry, const AppSeams &seams);
void installStorage(ServiceRegistry &registry, const AppSeams &seams);
// The interface language, theme and sidebar state on the key-value store.
void installFrameState(ServiceRegistry &registry, const AppSeams &seams);
void installRoadmap(ServiceRegistry &registry, const AppSeams &seams);
void installSpeech(ServiceRegistry &registry, const AppSeams &seams);
// The hub of praise events, right after the sounds that play them.
void installCelebrations(ServiceRegistry &registry);
void installSessions(ServiceRegistry &registry, const AppSeams &seams);
void installConnectivity(ServiceRegistry &registry, const AppSeams &seams);
void installOffline(ServiceRegistry &registry, const AppSeams &seams);

// Everything made on the configured cloud clients: settings, the account and sign-in state,
// then the features whose services are all made on first use.
void installOnCloudClients(ServiceRegistry &registry, const AppSeams &seams);
void installSettings(ServiceRegistry &registry, const AppSeams &seams);
void installAccount(ServiceRegistry &registry, const AppSeams &seams);
void installLesson(ServiceRegistry &registry, const AppSeams &seams);
void installTutor(ServiceRegistry &registry, const AppSeams &seams);
void installVocabulary(ServiceRegistry &registry, const AppSeams &seams);
// The roadmap state holder, published after the learner profile it follows.
void installRoadmapState(ServiceRegistry &registry, const AppSeams &seams);
// The router on the sign-in state and the learner profile, and the active languages.
void installFrame(ServiceRegistry &registry, const AppSeams &seams);

// The whole composition at once, for a process whose store is loaded and whose cloud clients
// are configured already.
void installApplication(ServiceRegistry &registry, const AppSeams &seams);
