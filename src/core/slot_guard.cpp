#include "core/slot_guard.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/lifetime.h"

void reportEscapedException(QStringView component, const std::exception_ptr &error) noexcept {
    try {
        // A released object's wait ending is how a composition's chains stop; not a fault.
        try {
            std::rethrow_exception(error);
        } catch (const ReleasedError &) {
            return;
        } catch (...) {
            diag::print(component, describeException(error));
        }
    } catch (...) {
        // Logging itself failed (out of memory): nothing more can be said safely.
    }
}
