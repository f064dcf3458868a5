/*
 * Exceptions for account operations, each pairing a category with the text shown to the user. All
 * the concrete classes but the last fix both in a constructor without arguments; the last takes
 * its text from the caller. A handler can catch the base class once, then branch on the category
 * or show the message.
 */
#pragma once

#include "data/graphql/backend_exception.h"

// The one failure kind of the sign-in back end: a message that the account screens show
// unchanged. Its text form is "BackendException: " and the message.
class AuthFailure : public BackendException {
public:
    // A new failure class needs its own value here, because kind() lets a handler that holds only
    // the base type tell failures apart without a cast.
    enum class Kind {
        InvalidCredentials,
        UserNotFound,
        UserAlreadyExists,
        Network,
        Unauthorized,
        UserNotConfirmed,
        Unknown,
        Server,
    };

    [[nodiscard]] Kind kind() const { return _kind; }

protected:
    // Protected, so a failure is created through a derived class, which keeps each kind paired
    // with its own text. The message goes to BackendException; only the kind is stored here.
    AuthFailure(Kind kind, QString message) : BackendException(std::move(message)), _kind(kind) {}

private:
    Kind _kind;
};

class InvalidCredentialsFailure final : public AuthFailure {
public:
    InvalidCredentialsFailure()
        : AuthFailure(Kind::InvalidCredentials, QStringLiteral("Incorrect email or password.")) {}
};

class UserNotFoundFailure final : public AuthFailure {
public:
    UserNotFoundFailure() : AuthFailure(Kind::UserNotFound, QStringLiteral("User not found.")) {}
};

class UserAlreadyExistsFailure final : public AuthFailure {
public:
    UserAlreadyExistsFailure()
        : AuthFailure(Kind::UserAlreadyExists,
                      QStringLiteral("An account with this email already exists.")) {}
};

class NetworkFailure final : public AuthFailure {
public:
    NetworkFailure()
        : AuthFailure(Kind::Network, QStringLiteral("Please check your internet connection.")) {}
};

class UnauthorizedFailure final : public AuthFailure {
public:
    UnauthorizedFailure()
        : AuthFailure(Kind::Unauthorized,
                      QStringLiteral("You are not authorized to perform this action.")) {}
};

class UserNotConfirmedFailure final : public AuthFailure {
public:
    UserNotConfirmedFailure()
        : AuthFailure(Kind::UserNotConfirmed,
                      QStringLiteral("User is not confirmed. Please verify your email.")) {}
};

class UnknownAuthFailure final : public AuthFailure {
public:
    UnknownAuthFailure()
        : AuthFailure(Kind::Unknown, QStringLiteral("An unknown error occurred.")) {}
};

// The client's own message, or one of the messages of an unfinished sign-in.
class ServerFailure final : public AuthFailure {
public:
    explicit ServerFailure(QString message) : AuthFailure(Kind::Server, std::move(message)) {}
};
