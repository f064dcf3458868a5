#include "core/freed_memory.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

std::atomic<int> releases{0};
std::atomic<bool> scheduled{false};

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
    QTimer::singleShot(0, application, releaseNow);
}

int freedMemoryReleasesForTesting() { return releases; }
