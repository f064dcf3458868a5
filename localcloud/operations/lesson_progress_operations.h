#pragma once

namespace localcloud {

class LocalCloud;

// GetUserLessonProgress, CreateUserLessonProgress and UpdateUserLessonProgress: one record
// per owner and lesson, id "<owner>#<scenario id>". A create of an existing id and an update
// of a missing one fail with the conditional-check error the client reacts to.
void registerLessonProgressOperations(LocalCloud &cloud);

}  // namespace localcloud
