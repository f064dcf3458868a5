#pragma once

#include <QWidget>
#include <optional>

#include "account/pages/auth_form_cubit.h"

class AppRouter;
class AuthMessageBox;
class AuthTextField;
class QAbstractButton;
class VamuButton;

// "/verify-email": the e-mailed code confirms the account; the learner then signs in by hand.
class VerifyEmailPage final : public QWidget {
    Q_OBJECT
public:
    VerifyEmailPage(AuthFormCubit &cubit, AppRouter &router, QString email,
                    QWidget *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return _cubit.state().busy; }

private:
    void render(const AuthFormState &state);

    AuthFormCubit &_cubit;
    AppRouter &_router;
    QString _email;
    AuthMessageBox *_errorBox = nullptr;
    AuthMessageBox *_infoBox = nullptr;
    AuthTextField *_code = nullptr;
    VamuButton *_verify = nullptr;
    VamuButton *_resend = nullptr;
    QAbstractButton *_backToSignIn = nullptr;
    // The sign-in notice last shown.
    std::optional<QString> _shownNotice;
};
