#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "domain/auth_user.h"

// The sign-in operations the account screens and state holders use. Every failure is an
// AuthFailure. The status stream is the authStatusChanged signal: it has no replay, and an
// announcement reaches listeners from the event loop, after the announcing call returned.
class IAuthRepository : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<AuthUser> getCurrentUser() = 0;
    virtual QCoro::Task<void> signIn(QString email, QString password) = 0;
    virtual QCoro::Task<void> signInWithGoogleNative() = 0;
    virtual QCoro::Task<void> signInWithApple() = 0;
    virtual QCoro::Task<void> signUp(QString email, QString firstName, QString lastName,
                                     QString password) = 0;
    virtual QCoro::Task<void> confirmSignUp(QString email, QString code) = 0;
    virtual QCoro::Task<void> resendSignUpCode(QString email) = 0;
    virtual QCoro::Task<void> resetPassword(QString email) = 0;
    virtual QCoro::Task<void> confirmResetPassword(QString email, QString newPassword,
                                                   QString code) = 0;
    virtual QCoro::Task<void> signOut() = 0;

Q_SIGNALS:
    void authStatusChanged(AuthStatus status);
    // The sign-in lasts for this run only: there is no secure store to keep it in.
    void sessionNotKept();
};
