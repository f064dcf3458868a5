#pragma once

#include <exception>
#include <optional>

#include "core/clock.h"
#include "core/lifetime.h"
#include "data/auth/auth_repository.h"
#include "data/auth/user_pool_client.h"

// The sign-in back end over the cloud user-pool client. Each instance hears the client's
// events itself, keeps its own user cache (300 s) and runs one initial status check,
// started from the event loop so the owner can connect to authStatusChanged first.
class AmplifyAuthRepository final : public IAuthRepository {
    Q_OBJECT

public:
    static constexpr std::int64_t kUserCacheSeconds = 300;

    explicit AmplifyAuthRepository(IUserPoolClient &client,
                                   const Clock &clock = SystemClock::instance(),
                                   QObject *parent = nullptr);

    QCoro::Task<AuthUser> getCurrentUser() override;
    QCoro::Task<void> signIn(QString email, QString password) override;
    QCoro::Task<void> signInWithGoogleNative() override;
    QCoro::Task<void> signInWithApple() override;
    QCoro::Task<void> signUp(QString email, QString firstName, QString lastName,
                             QString password) override;
    QCoro::Task<void> confirmSignUp(QString email, QString code) override;
    QCoro::Task<void> resendSignUpCode(QString email) override;
    QCoro::Task<void> resetPassword(QString email) override;
    QCoro::Task<void> confirmResetPassword(QString email, QString newPassword,
                                           QString code) override;
    QCoro::Task<void> signOut() override;

    // The AuthFailure a client failure stands for (first matching rule wins).
    [[nodiscard]] static std::exception_ptr mapClientFailure(const UserPoolException &failure);

private:
    void handleEvent(const QString &name);
    void announce(AuthStatus status);
    QCoro::Task<> initialCheck();
    QCoro::Task<void> signInAttempt(QString email, QString password);
    QCoro::Task<void> webSignIn(WebSignInProvider provider);
    [[nodiscard]] QStringList groupsOf(const UserPoolSession &session) const;

    IUserPoolClient &_client;
    const Clock &_clock;
    std::optional<AuthUser> _cachedUser;
    DateTime _cachedAt;
    Lifetime _lifetime;
};
