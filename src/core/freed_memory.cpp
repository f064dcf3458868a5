#include "core/freed_memory.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

std::atomic<int> releases{0};
std::atomic<bool> scheduled{false};

// Handing pages back walks every arena and asks the system to drop each free page: a millisecond
// or more, which inside a start or a screen's open would hold up its first frames. By this time
// after the first request the learner looks at what the burst of work built.
constexpr std::chrono::milliseconds kAfterTheBurst{250};

void releaseNow() {
    scheduled = false;
#if defined(__GLIBC__)
    // Walks every arena once: about a millisecond after a 2,000-step roadmap.
    malloc_trim(0);
#endif
    ++releases;
}

}  // namespace

void releaseFreedMemorySoon() {
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr || scheduled.exchange(true)) return;
    QTimer::singleShot(kAfterTheBurst, application, releaseNow);
}

int freedMemoryReleasesForTesting() { return releases; }
