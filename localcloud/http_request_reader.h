#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <functional>
#include <optional>

#include "localcloud/route_outcome.h"

namespace localcloud {

// Reads HTTP/1.1 requests from a byte stream as it arrives, holding no more than one head and
// one body within its limits: a body declared too large is refused before a byte of it is
// read, a chunked one as soon as it grows past the limit.
class HttpRequestReader final {
public:
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;

    enum class State {
        NeedMore,  // everything fed so far is used up
        Ready,     // takeRequest() holds a whole request
        Failed,    // failure() says how to refuse; the connection must close
    };

    struct Failure {
        int status = 400;
        QByteArray message;
    };

    // The body limit of a request's path, asked once its head is read.
    using BodyLimit = std::function<qsizetype(const QString &path)>;

    explicit HttpRequestReader(BodyLimit bodyLimit);

    // Consumes as much of `bytes` as the next request needs and says how many it used:
    // feeding stops at the end of a request, so data of the next one stays with the caller.
    qsizetype feed(QByteArrayView bytes);
    [[nodiscard]] State state() const { return _state; }
    [[nodiscard]] const Failure &failure() const { return _failure; }
    // The request read so far; valid in Ready. Readies the reader for the next request.
    [[nodiscard]] HttpCall takeRequest();
    // True when the head asked for "100-continue" and the body is still to come.
    [[nodiscard]] bool wantsContinue() const { return _wantsContinue; }
    void continueSent() { _wantsContinue = false; }
    // Whether the connection stays open after the answer to the request just taken.
    [[nodiscard]] bool keepAlive() const { return _keepAlive; }
    // Whether nothing of a next request has arrived yet.
    [[nodiscard]] bool isIdle() const { return _phase == Phase::Head && _head.isEmpty(); }
    // Whether the head of the next request is still to come, whole or in part.
    [[nodiscard]] bool isReadingHead() const {
        return _state == State::NeedMore && _phase == Phase::Head;
    }

private:
    enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailers };

    void fail(int status, QByteArray message);
    void parseHead();
    void finish();

    BodyLimit _bodyLimit;
    State _state = State::NeedMore;
    Failure _failure;
    Phase _phase = Phase::Head;
    QByteArray _head;
    QByteArray _line;
    HttpCall _call;
    qsizetype _limit = 0;
    qsizetype _remaining = 0;
    bool _keepAlive = true;
    bool _wantsContinue = false;
};

}  // namespace localcloud
