#pragma once

#include <QWidget>
#include <optional>

#include "account/pages/auth_form_cubit.h"

class AppRouter;
class AuthMessageBox;
class AuthTextField;
class QAbstractButton;
class ThemedLabel;
class VamuButton;

// "/forgot-password": asks for a reset code, then sets the new password with it. Two phases,
// one way; the back button pops the screen.
class ForgotPasswordPage final : public QWidget {
    Q_OBJECT
public:
    ForgotPasswordPage(AuthFormCubit &cubit, AppRouter &router, QWidget *parent = nullptr);

    [[nodiscard]] bool codeSent() const { return _cubit.state().codeSent; }
    [[nodiscard]] bool isLoading() const { return _cubit.state().busy; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void submitRequest();
    void submitConfirm();
    void goBack();
    void render(const AuthFormState &state);

    AuthFormCubit &_cubit;
    AppRouter &_router;
    QAbstractButton *_back = nullptr;
    ThemedLabel *_title = nullptr;
    ThemedLabel *_subtitle = nullptr;
    AuthMessageBox *_errorBox = nullptr;
    AuthTextField *_email = nullptr;
    AuthTextField *_code = nullptr;
    AuthTextField *_newPassword = nullptr;
    VamuButton *_button = nullptr;
    // The code field takes the focus once, when the code has been sent.
    bool _showsCodeStep = false;
    // The sign-in notice last shown.
    std::optional<QString> _shownNotice;
};
