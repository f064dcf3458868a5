#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class AiConsentService;
class AppRouter;
class AuthMessageBox;
class ConsentRow;
class IAuthRepository;
class ProviderButton;
class QAbstractButton;

// "/signup": the provider choice. Every provider waits for the consent box; the consent is
// recorded before any account call.
class SignupPage final : public QWidget {
    Q_OBJECT
public:
    SignupPage(IAuthRepository &auth, AiConsentService *consent, AppRouter &router,
               bool fromWelcome, std::function<void()> openPrivacyPage, QWidget *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return _isLoading; }
    [[nodiscard]] std::optional<QString> errorMessage() const { return _errorMessage; }

private:
    QCoro::Task<> continueWithGoogle();
    QCoro::Task<> continueWithApple();
    void continueWithEmail();
    void refresh();

    IAuthRepository &_auth;
    AiConsentService *_consent;
    AppRouter &_router;
    bool _fromWelcome;
    AuthMessageBox *_errorBox = nullptr;
    ProviderButton *_apple = nullptr;
    ProviderButton *_google = nullptr;
    ProviderButton *_email = nullptr;
    ConsentRow *_consentRow = nullptr;
    QAbstractButton *_signIn = nullptr;
    bool _isLoading = false;
    std::optional<QString> _errorMessage;
};
