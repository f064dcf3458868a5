#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class AppRouter;
class AuthMessageBox;
class AuthScaffold;
class AuthTextField;
class BrandRow;
class IAuthRepository;
class ProviderButton;
class QAbstractButton;
class VamuButton;

// "/login": e-mail and password, or the hosted Apple and Google sign-in. It never navigates
// after a sign-in: the auth state and the redirect do.
class LoginPage final : public QWidget {
    Q_OBJECT
public:
    LoginPage(IAuthRepository &auth, AppRouter &router, QWidget *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return _isLoading; }
    [[nodiscard]] std::optional<QString> errorMessage() const { return _errorMessage; }
    [[nodiscard]] AuthScaffold *scaffold() const { return _scaffold; }

private:
    QCoro::Task<> signIn();
    QCoro::Task<> continueWithGoogle();
    QCoro::Task<> continueWithApple();
    void setLoading(bool loading);
    void setError(std::optional<QString> message);

    IAuthRepository &_auth;
    AppRouter &_router;
    AuthScaffold *_scaffold = nullptr;
    BrandRow *_brand = nullptr;
    AuthMessageBox *_errorBox = nullptr;
    ProviderButton *_apple = nullptr;
    ProviderButton *_google = nullptr;
    AuthTextField *_email = nullptr;
    AuthTextField *_password = nullptr;
    QAbstractButton *_forgot = nullptr;
    VamuButton *_submit = nullptr;
    QAbstractButton *_signUp = nullptr;
    bool _isLoading = false;
    std::optional<QString> _errorMessage;
};
