#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <deque>
#include <optional>

#include "localcloud/graphql_call.h"

namespace localcloud {

enum class FaultKind {
    Errors,      // {"data": null, "errors": [...]}
    NullData,    // {"data": null}
    HttpStatus,  // that status with that body
    Delay,       // a pause, then the normal answer
    Drop,        // the connection closes without an answer
};

// A fault for the next `count` calls of one operation.
struct FaultInjection {
    static constexpr std::chrono::milliseconds kMaxDelay{60'000};

    QString operation;
    int count = 1;
    FaultKind kind = FaultKind::Errors;
    QList<OperationError> errors;
    int status = 500;
    QByteArray body;
    std::chrono::milliseconds delay{0};

    // {"operation", "count", "kind", "errors", "status", "body", "delayMs"}.
    // Throws FormatException for a missing operation, an unknown kind or values out of range.
    [[nodiscard]] static FaultInjection fromJson(const QJsonObject &object);
};

// The injected faults waiting for their calls, first in first out per operation.
class FaultPlan final {
public:
    static constexpr qsizetype kRememberedDrops = 64;

    void add(FaultInjection injection);
    // Consumes one call of the oldest fault of the operation, if there is one. The network
    // stack of a client resends a request whose connection closed unanswered; such a resend
    // (the same request id) is dropped again without counting as another call.
    [[nodiscard]] std::optional<FaultInjection> take(const QString &operation,
                                                     const QString &requestId = {});
    [[nodiscard]] int pendingCalls(const QString &operation) const;
    void clear();

private:
    QHash<QString, std::deque<FaultInjection>> _pending;
    std::deque<QString> _droppedRequestIds;
};

}  // namespace localcloud
