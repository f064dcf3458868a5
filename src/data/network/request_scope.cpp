/*
 * Keeps weak pointers to started replies and aborts the unfinished ones on closing, which happens
 * once and is never undone.
 */
#include "data/network/request_scope.h"

RequestScope::RequestScope(CompositionLifetime &composition, QObject *parent)
    : QObject(parent), _released(composition.onRelease([this] { close(); })) {
    // Covers a composition released before the scope existed, so its first tracked reply is
    // aborted.
    if (composition.isReleased()) close();
}

void RequestScope::track(QNetworkReply *reply) {
    if (!reply) return;
    if (_closed) {
        reply->abort();
        return;
    }
    // Pruned on each call, so finished replies do not pile up in a long-lived scope.
    _replies.removeIf(
        [](const QPointer<QNetworkReply> &kept) { return kept.isNull() || kept->isFinished(); });
    _replies.append(reply);
}

void RequestScope::close() {
    if (_closed) return;
    _closed = true;
    // Aborting resumes the callers at once, and they may start (refused) requests of their own.
    const QList<QPointer<QNetworkReply>> running = std::exchange(_replies, {});
    for (const QPointer<QNetworkReply> &reply : running)
        if (reply && !reply->isFinished()) reply->abort();
}

qsizetype RequestScope::runningCount() const {
    qsizetype count = 0;
    for (const QPointer<QNetworkReply> &reply : _replies)
        if (reply && !reply->isFinished()) ++count;
    return count;
}

#include "moc_request_scope.cpp"
