#pragma once

#include <QWidget>
#include <optional>

#include "account/pages/auth_form_cubit.h"

class AppRouter;
class AuthMessageBox;
class AuthScaffold;
class AuthTextField;
class BrandRow;
class ProviderButton;
class QAbstractButton;
class VamuButton;

// "/login": e-mail and password, or the hosted Apple and Google sign-in. It never navigates
// after a sign-in: the auth state and the redirect do.
class LoginPage final : public QWidget {
    Q_OBJECT
public:
    // `email` fills the address field (the address just verified or reset).
    LoginPage(AuthFormCubit &cubit, AppRouter &router, const QString &email = {},
              QWidget *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return _cubit.state().busy; }
    [[nodiscard]] std::optional<QString> errorMessage() const { return _cubit.state().errorText(); }

private:
    void signIn();
    void render(const AuthFormState &state);

    AuthFormCubit &_cubit;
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
};
