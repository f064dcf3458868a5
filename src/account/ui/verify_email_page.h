#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class AppRouter;
class AuthMessageBox;
class AuthTextField;
class IAuthRepository;
class QAbstractButton;
class VamuButton;

// "/verify-email": the e-mailed code confirms the account; the learner then signs in by hand.
class VerifyEmailPage final : public QWidget {
    Q_OBJECT
public:
    VerifyEmailPage(IAuthRepository &auth, AppRouter &router, QString email,
                    QWidget *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return _isLoading; }
    [[nodiscard]] bool isResending() const { return _isResending; }

private:
    QCoro::Task<> submit();
    QCoro::Task<> resendCode();
    void refresh();

    IAuthRepository &_auth;
    AppRouter &_router;
    QString _email;
    AuthMessageBox *_errorBox = nullptr;
    AuthMessageBox *_infoBox = nullptr;
    AuthTextField *_code = nullptr;
    VamuButton *_verify = nullptr;
    VamuButton *_resend = nullptr;
    QAbstractButton *_backToSignIn = nullptr;
    bool _isLoading = false;
    bool _isResending = false;
    std::optional<QString> _errorMessage;
    std::optional<QString> _successMessage;
};
