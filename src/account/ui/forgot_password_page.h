#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class AppRouter;
class AuthMessageBox;
class AuthTextField;
class IAuthRepository;
class QAbstractButton;
class ThemedLabel;
class VamuButton;

// "/forgot-password": asks for a reset code, then sets the new password with it. Two phases,
// one way; the back button pops the screen.
class ForgotPasswordPage final : public QWidget {
    Q_OBJECT
public:
    ForgotPasswordPage(IAuthRepository &auth, AppRouter &router, QWidget *parent = nullptr);

    [[nodiscard]] bool codeSent() const { return _codeSent; }
    [[nodiscard]] bool isLoading() const { return _isLoading; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> submitRequest();
    QCoro::Task<> submitConfirm();
    void goBack();
    void refresh();

    IAuthRepository &_auth;
    AppRouter &_router;
    QAbstractButton *_back = nullptr;
    ThemedLabel *_title = nullptr;
    ThemedLabel *_subtitle = nullptr;
    AuthMessageBox *_errorBox = nullptr;
    AuthTextField *_email = nullptr;
    AuthTextField *_code = nullptr;
    AuthTextField *_newPassword = nullptr;
    VamuButton *_button = nullptr;
    bool _codeSent = false;
    bool _isLoading = false;
    std::optional<QString> _errorMessage;
};
