#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include "core/composition_lifetime.h"

// The network requests one composition (or one client) started. Releasing the composition, or
// closing the scope, aborts every reply still running, so each request ends with its owner
// rather than waiting for ever on a reply its manager deletes unanswered; a reply started
// after that is aborted at once. The callers raise ReleasedError.
class RequestScope final : public QObject {
    Q_OBJECT
public:
    explicit RequestScope(CompositionLifetime &composition, QObject *parent = nullptr);
    // A scope closed only by its owner.
    explicit RequestScope(QObject *parent = nullptr) : QObject(parent) {}
    ~RequestScope() override { close(); }

    void track(QNetworkReply *reply);
    void close();
    [[nodiscard]] bool isClosed() const { return _closed; }
    // Whether a request that was meant to run within a scope must end: its scope closed or
    // went while it waited.
    [[nodiscard]] static bool closedOrGone(bool scoped, const QPointer<RequestScope> &scope) {
        return scoped && (!scope || scope->isClosed());
    }
    [[nodiscard]] qsizetype runningCount() const;

private:
    QList<QPointer<QNetworkReply>> _replies;
    bool _closed = false;
    CompositionLifetime::Subscription _released;
};
