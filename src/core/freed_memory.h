#pragma once

// The C library's allocator keeps the pages of freed blocks for later requests; it gives back
// only what lies at the very end of its heap. After reading a large document (a roadmap of
// thousands of steps) and drawing it, megabytes of the reading's buffers stay in the process,
// scattered between blocks still in use. This hands such pages back to the system.

// A quarter of a second after the first request, once the burst of work that asked for it has
// painted what it built: later requests join it. Where the allocator cannot give pages back,
// nothing happens.
void releaseFreedMemorySoon();

// How many times freed memory was handed back in this process; for tests.
[[nodiscard]] int freedMemoryReleasesForTesting();
