#pragma once

#include <QNetworkReply>
#include <memory>

// Owns a reply and releases it with deleteLater: a coroutine awaiting a reply resumes inside
// the reply's own finished signal, where deleting it at once would free the sender mid-emit.
struct DeleteReplyLater {
    void operator()(QNetworkReply *reply) const {
        if (reply) reply->deleteLater();
    }
};

using NetworkReplyPtr = std::unique_ptr<QNetworkReply, DeleteReplyLater>;
