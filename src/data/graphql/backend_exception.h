#pragma once

#include "core/exceptions.h"

// A failure of the backend library: set-up, sign-in and transport problems.
class BackendException : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] QString toString() const override { return u"BackendException: " + message(); }
};

// The cloud clients could not be configured at start-up.
class BackendInitializationException : public BackendException {
public:
    using BackendException::BackendException;
};

// The request never got an HTTP answer: refused, dropped, timed out or aborted.
class NetworkException : public BackendException {
public:
    enum class Delivery {
        Unknown,    // it may have reached the backend (dropped, timed out, aborted)
        NeverSent,  // it cannot have: refused, no route to the host, no network
    };

    explicit NetworkException(QString message, Delivery delivery = Delivery::Unknown)
        : BackendException(std::move(message)), _delivery(delivery) {}
    [[nodiscard]] QString toString() const override { return u"NetworkException: " + message(); }
    [[nodiscard]] bool neverSent() const { return _delivery == Delivery::NeverSent; }

private:
    Delivery _delivery;
};

// An HTTP answer other than 2xx; graphQLFailureKind tells what its status means.
class HttpStatusException : public BackendException {
public:
    HttpStatusException(int status, QString reason, QString body)
        : BackendException(u"HTTP " + QString::number(status) + u' ' + reason +
                           (body.isEmpty() ? QString() : u": " + body.left(500))),
          _status(status) {}
    [[nodiscard]] int status() const { return _status; }
    [[nodiscard]] QString toString() const override { return u"HttpStatusException: " + message(); }

private:
    int _status;
};
