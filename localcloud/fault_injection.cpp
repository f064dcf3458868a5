/*
 * Turns a JSON description of a fault into a checked FaultInjection, and keeps such faults queued
 * per operation until calls use them up. fromJson throws at the first bad value, so what it
 * returns has a known kind and numbers in range. take spends one call of the oldest fault and
 * remembers the request ids it dropped, which it looks at before the queue; clear forgets both.
 */
#include "localcloud/fault_injection.h"

#include <QJsonArray>
#include <algorithm>

#include "core/json_read.h"

namespace localcloud {
namespace {

FaultKind parseKind(const QString &text) {
    if (text == u"errors") return FaultKind::Errors;
    if (text == u"nullData") return FaultKind::NullData;
    if (text == u"httpStatus") return FaultKind::HttpStatus;
    if (text == u"delay") return FaultKind::Delay;
    if (text == u"drop") return FaultKind::Drop;
    throw FormatException(u"Unknown fault kind \"" + text + u'"');
}

void check(bool condition, const QString &message) {
    if (!condition) throw FormatException(message);
}

}  // namespace

FaultInjection FaultInjection::fromJson(const QJsonObject &object) {
    FaultInjection injection;
    injection.operation = JsonRead::requiredString(object, u"operation");
    check(!injection.operation.isEmpty(), QStringLiteral("The operation is empty"));
    // Read as 64 bits and checked before the cast below, so a huge number is refused instead of
    // wrapping into a valid int.
    const qint64 count = JsonRead::integer(object, u"count", 1);
    check(count >= 1 && count <= 1'000'000, QStringLiteral("The count must be positive"));
    injection.count = static_cast<int>(count);
    injection.kind = parseKind(JsonRead::requiredString(object, u"kind"));
    if (const auto errors = JsonRead::optionalObjectArray(object, u"errors")) {
        for (const QJsonValue &entry : *errors) {
            check(entry.isObject(), QStringLiteral("Each error must be an object"));
            const QJsonObject error = entry.toObject();
            injection.errors.append({JsonRead::string(error, u"message", QString()),
                                     JsonRead::string(error, u"errorType", QString())});
        }
    }
    const qint64 status = JsonRead::integer(object, u"status", 500);
    check(status >= 100 && status <= 599, QStringLiteral("The status must be 100 to 599"));
    injection.status = static_cast<int>(status);
    injection.body = JsonRead::string(object, u"body", QString()).toUtf8();
    const qint64 delayMs = JsonRead::integer(object, u"delayMs", 0);
    check(delayMs >= 0 && delayMs <= kMaxDelay.count(),
          QStringLiteral("The delay must be 0 to 60000 ms"));
    injection.delay = std::chrono::milliseconds(delayMs);
    return injection;
}

void FaultPlan::add(FaultInjection injection) {
    // take removes a fault when its count reaches exactly 0; one queued with 0 would go to -1 and
    // stay at the front.
    if (injection.count <= 0) return;
    _pending[injection.operation].push_back(std::move(injection));
}

std::optional<FaultInjection> FaultPlan::take(const QString &operation, const QString &requestId) {
    if (!requestId.isEmpty() && std::find(_droppedRequestIds.begin(), _droppedRequestIds.end(),
                                          requestId) != _droppedRequestIds.end())
        return FaultInjection{.operation = operation, .count = 1, .kind = FaultKind::Drop};

    const auto found = _pending.find(operation);
    if (found == _pending.end() || found->empty()) return std::nullopt;
    std::deque<FaultInjection> &queue = found.value();
    // Copied first, because pop_front and erase destroy the original. A fault with count 2 is
    // returned with 2, then with 1, and the second call removes it.
    FaultInjection fault = queue.front();
    if (--queue.front().count == 0) queue.pop_front();
    if (queue.empty()) _pending.erase(found);
    if (fault.kind == FaultKind::Drop && !requestId.isEmpty()) {
        _droppedRequestIds.push_back(requestId);
        // The 65th drop pushes out the oldest id; a resend with that id then counts as a new call.
        if (static_cast<qsizetype>(_droppedRequestIds.size()) > kRememberedDrops)
            _droppedRequestIds.pop_front();
    }
    return fault;
}

void FaultPlan::clear() {
    _pending.clear();
    _droppedRequestIds.clear();
}

int FaultPlan::pendingCalls(const QString &operation) const {
    int calls = 0;
    // An operation without faults yields an empty queue here, so the sum is 0.
    for (const FaultInjection &fault : _pending.value(operation)) calls += fault.count;
    return calls;
}

}  // namespace localcloud
