/*
 * Declares the provider page, which keeps no form state: its loading flag and error text are read
 * from the cubit at each call, and the widget pointers are there for render() to update.
 */
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "account/pages/auth_form_cubit.h"

class AppRouter;
class AuthMessageBox;
class ConsentRow;
class ProviderButton;
class QAbstractButton;

// "/signup": the provider choice. Every provider waits for the consent box; the consent is
// recorded before any account call.
class SignupPage final : public QWidget {
    Q_OBJECT
public:
    SignupPage(AuthFormCubit &cubit, AppRouter &router, bool fromWelcome,
               std::function<void()> openPrivacyPage, QWidget *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return _cubit.state().busy; }
    [[nodiscard]] std::optional<QString> errorMessage() const { return _cubit.state().errorText(); }

private:
    // Sets the widgets from one whole state, so it can be repeated freely.
    void render(const AuthFormState &state);

    // Borrowed; both must outlive the page.
    AuthFormCubit &_cubit;
    AppRouter &_router;
    bool _fromWelcome;
    AuthMessageBox *_errorBox = nullptr;
    ProviderButton *_apple = nullptr;
    ProviderButton *_google = nullptr;
    ProviderButton *_email = nullptr;
    ConsentRow *_consentRow = nullptr;
    QAbstractButton *_signIn = nullptr;
};
