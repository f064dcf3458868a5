#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

#include "account/auth_message.h"
#include "core/lifetime.h"
#include "core/state_cell.h"

class AiConsentService;
class AppRouter;
class IAuthRepository;

enum class AuthField { FirstName, LastName, Email, Password, Confirmation, Code, NewPassword };

// What a sign-in, sign-up, verification or password-reset form shows. Each form uses the
// parts it has.
struct AuthFormState {
    // An account call runs; the form is locked.
    bool busy = false;
    // The verification code is being sent again.
    bool resending = false;
    // The consent box of the sign-up forms.
    bool consented = false;
    // The reset form has sent its code and asks for the new password.
    bool codeSent = false;
    std::optional<AuthMessage> error;
    std::optional<QString> info;
    // The message under each field that failed its rule.
    QMap<AuthField, AuthMessage> fieldErrors;
    // Shown on the window as the form hands over to the sign-in screen.
    std::optional<QString> signInNotice;

    // The error box's text and a field's message, worded in the interface language in force.
    [[nodiscard]] std::optional<QString> errorText() const;
    [[nodiscard]] std::optional<QString> fieldError(AuthField field) const;
    bool operator==(const AuthFormState &) const = default;
    [[nodiscard]] QString toString() const;
};

// The account calls of one sign-in form and their rules. Field rules run before any call; a
// failure becomes the form's error text; success navigates.
class AuthFormCubit final : public QObject {
    Q_OBJECT
public:
    struct SignUpFields {
        QString firstName;
        QString lastName;
        QString email;
        QString password;
        QString confirmation;
    };
    // The sign-up forms have a consent box and record the consent (through `consent` when
    // there is one) before any account call; the other forms have none.
    enum class Consent { None, Asked };

    AuthFormCubit(IAuthRepository &auth, AppRouter &router, Consent consentBox = Consent::None,
                  AiConsentService *consent = nullptr, QObject *parent = nullptr);
    ~AuthFormCubit() override;

    [[nodiscard]] const AuthFormState &state() const { return _state.get(); }

    // "/login"
    QCoro::Task<> signIn(QString email, QString password);
    QCoro::Task<> signInWithApple();
    // "/login" and "/signup"
    QCoro::Task<> continueWithGoogle();
    // "/signup"
    void setConsented(bool consented);
    QCoro::Task<> signUpWithApple();
    void continueWithEmail(bool fromWelcome);
    // "/signup/email"
    QCoro::Task<> signUp(SignUpFields fields);
    void leaveSignUpForm(bool fromWelcome);
    // "/verify-email"
    QCoro::Task<> confirmSignUp(QString email, QString code);
    QCoro::Task<> resendCode(QString email);
    // "/forgot-password"
    QCoro::Task<> requestPasswordReset(QString email);
    QCoro::Task<> resetPassword(QString email, QString code, QString newPassword);

    void close() { _state.close(); }

Q_SIGNALS:
    void stateChanged(const AuthFormState &state);

private:
    void emitState(AuthFormState next);
    // Locks the form and clears its error.
    void start();
    // Unlocks the form, showing `failure` when there is one.
    void finish(std::optional<AuthMessage> failure);
    [[nodiscard]] bool consentMissing() const;
    // Records the consent of a sign-up form; touches nothing of the holder after its wait.
    QCoro::Task<> recordConsent();
    // Shows the fields' messages; answers whether every field passed.
    bool validate(QMap<AuthField, std::optional<AuthMessage>> results);
    // Hands the address over, so the sign-in form opens filled with it.
    void goToSignIn(const QString &notice, const QString &email);
    void goToVerification(const QString &email);

    IAuthRepository &_auth;
    AppRouter &_router;
    Consent _consentBox;
    AiConsentService *_consent;
    StateCell<AuthFormState> _state;
    Lifetime _lifetime;
};
