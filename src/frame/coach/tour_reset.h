#pragma once

#include <QStringList>
#include <functional>

class ICoachMarks;

// Makes the guided tours show again, then runs done; a flag that cannot be removed is logged
// and done does not run. The marks must outlive the reset.
void resetGuidedTours(ICoachMarks &marks, QStringList tourIds, std::function<void()> done);

// Every guided tour of the application.
[[nodiscard]] QStringList allGuidedTours();
