/*
 * Declares the registration form as a view over a cubit and a router that it borrows: the form
 * state is read from the cubit and not copied, and only the widgets and the way in are kept here.
 */
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "account/pages/auth_form_cubit.h"

class AppRouter;
class AuthMessageBox;
class AuthTextField;
class ConsentRow;
class QAbstractButton;
class VamuButton;

// "/signup/email": names, address, password twice and the consent; a registration hands the
// address to the verification screen.
class SignupEmailPage final : public QWidget {
    Q_OBJECT
public:
    SignupEmailPage(AuthFormCubit &cubit, AppRouter &router, bool fromWelcome,
                    std::function<void()> openPrivacyPage, QWidget *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return _cubit.state().busy; }
    [[nodiscard]] std::optional<QString> errorMessage() const { return _cubit.state().errorText(); }

private:
    void submit();
    void render(const AuthFormState &state);

    // Held by reference, so both must outlive the page.
    AuthFormCubit &_cubit;
    AppRouter &_router;
    // Set at construction and passed to leaveSignUpForm() when the learner goes back.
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
};
