#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class AiConsentService;
class AppRouter;
class AuthMessageBox;
class AuthTextField;
class ConsentRow;
class IAuthRepository;
class QAbstractButton;
class VamuButton;

// "/signup/email": names, address, password twice and the consent; a registration hands the
// address to the verification screen.
class SignupEmailPage final : public QWidget {
    Q_OBJECT
public:
    SignupEmailPage(IAuthRepository &auth, AiConsentService *consent, AppRouter &router,
                    bool fromWelcome, std::function<void()> openPrivacyPage,
                    QWidget *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return _isLoading; }
    [[nodiscard]] std::optional<QString> errorMessage() const { return _errorMessage; }

private:
    QCoro::Task<> submit();
    bool validate();
    void goBack();
    void refresh();

    IAuthRepository &_auth;
    AiConsentService *_consent;
    AppRouter &_router;
    bool _fromWelcome;
    QAbstractButton *_back = nullptr;
    AuthMessageBox *_errorBox = nullptr;
    AuthTextField *_firstName = nullptr;
    AuthTextField *_lastName = nullptr;
    AuthTextField *_email = nullptr;
    AuthTextField *_password = nullptr;
    AuthTextField *_confirmation = nullptr;
    ConsentRow *_consentRow = nullptr;
    VamuButton *_submit = nullptr;
    QAbstractButton *_signIn = nullptr;
    bool _isLoading = false;
    std::optional<QString> _errorMessage;
};
