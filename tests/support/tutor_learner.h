#pragma once

#include "domain/tutor_session_arguments.h"

// The arguments of a signed-in learner's free tutor session.
inline TutorSessionArguments::Fields learner() {
    return {.mode = QStringLiteral("free"),
            .correctionMode = true,
            .targetLanguage = QStringLiteral("de"),
            .sourceLanguage = QStringLiteral("en"),
            .cefrLevel = QStringLiteral("A2"),
            .voiceName = QStringLiteral("Puck")};
}
