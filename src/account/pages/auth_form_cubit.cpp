/*
 * Runs the account forms (sign-in, sign-up, code confirmation and password reset) over one shared
 * form state. A typical action refuses while busy, validates its fields, calls start(), awaits the
 * repository, checks that the holder is still alive, and ends with finish() and, where needed, a
 * navigation. Failures are turned into messages in the state instead of reaching the page as
 * exceptions from the repository call. The sign-up actions also need the consent box ticked when
 * it is asked for, and resetPassword() works only after requestPasswordReset() has set codeSent.
 */
#include "account/pages/auth_form_cubit.h"

#include "account/account_form_rules.h"
#include "account/ai_consent_service.h"
#include "account/auth_failure_text.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/auth/auth_failures.h"
#include "data/auth/auth_repository.h"
#include "domain/record_text.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"

using namespace Qt::StringLiterals;

namespace {

// The sign-in and sign-up rules answer translation keys, the other forms' rules fixed texts.
std::optional<AuthMessage> keyed(const std::optional<QString> &key) {
    // A rule that answers nothing has passed, and the result must stay empty: validate() takes a
    // set message as a failed field.
    if (!key) return std::nullopt;
    return AuthMessage::ofKey(*key);
}

std::optional<AuthMessage> finished(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    return AuthMessage::finished(*text);
}

QString worded(const AuthMessage &message) {
    return message.isKey() ? Transloco::tr(message.key) : message.text;
}

}  // namespace

std::optional<QString> AuthFormState::errorText() const {
    if (!error) return std::nullopt;
    return worded(*error);
}

std::optional<QString> AuthFormState::fieldError(AuthField field) const {
    const auto found = fieldErrors.constFind(field);
    if (found == fieldErrors.cend()) return std::nullopt;
    return worded(*found);
}

QString AuthFormState::toString() const {
    // Indexed by the numeric value of AuthField, so the order must follow that enum and a new
    // field needs a name here.
    static const char16_t *const fieldNames[] = {
        u"firstName", u"lastName", u"email", u"password", u"confirmation", u"code", u"newPassword"};
    QStringList failed;
    for (auto field = fieldErrors.cbegin(); field != fieldErrors.cend(); ++field)
        failed.append(QString::fromUtf16(fieldNames[static_cast<int>(field.key())]) + u": " +
                      field.value().toString());
    return RecordText(u"AuthFormState")
        .field(u"busy", busy)
        .field(u"resending", resending)
        .field(u"consented", consented)
        .field(u"codeSent", codeSent)
        .field(u"error", error ? std::optional<QString>(error->toString()) : std::nullopt)
        .field(u"info", info)
        .field(u"fieldErrors", failed)
        .field(u"signInNotice", signInNotice)
        .toString();
}

// The consent service may be null: recordConsent() then records nothing, while consentMissing()
// still asks for the tick.
AuthFormCubit::AuthFormCubit(IAuthRepository &auth, AppRouter &router, Consent consentBox,
                             AiConsentService *consent, QObject *parent)
    : QObject(parent), _auth(auth), _router(router), _consentBox(consentBox), _consent(consent) {}

AuthFormCubit::~AuthFormCubit() { close(); }

void AuthFormCubit::emitState(AuthFormState next) {
    // Listeners are told only when the cell reports that the update took effect.
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

// GCC 12 at -O2 warns that the copied error text may be uninitialised where it is dropped;
// it is a copy of a set state, so the warning is wrong here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Marks the form busy and drops the previous error in one emission. Whoever calls this must later
// clear busy, normally through finish(), or the other actions keep refusing.
void AuthFormCubit::start() {
    AuthFormState next = _state.get();
    next.busy = true;
    next.error.reset();
    emitState(std::move(next));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void AuthFormCubit::finish(std::optional<AuthMessage> failure) {
    AuthFormState next = _state.get();
    next.busy = false;
    // Without a failure the error is left as it is, which after start() means empty unless
    // something set it during the call.
    if (failure) next.error = std::move(failure);
    emitState(std::move(next));
}

// A form that does not ask for consent never lacks it, whatever the consented flag says.
bool AuthFormCubit::consentMissing() const {
    return _consentBox == Consent::Asked && !_state.get().consented;
}

// Replaces all field errors with those of this attempt and tells whether there were none. An empty
// email with a filled password leaves one entry, for Email, and answers false.
bool AuthFormCubit::validate(QMap<AuthField, std::optional<AuthMessage>> results) {
    AuthFormState next = _state.get();
    next.fieldErrors.clear();
    for (auto result = results.cbegin(); result != results.cend(); ++result)
        if (result.value()) next.fieldErrors.insert(result.key(), *result.value());
    const bool passed = next.fieldErrors.isEmpty();
    // Emitted on success as well, so that messages from an earlier attempt disappear.
    emitState(std::move(next));
    return passed;
}

QCoro::Task<> AuthFormCubit::recordConsent() {
    // The service is taken into a local and no member is read after the wait, so this needs no
    // lifetime watch of its own.
    AiConsentService *consent = _consentBox == Consent::Asked ? _consent : nullptr;
    if (consent) co_await consent->recordAccepted();
}

void AuthFormCubit::goToSignIn(const QString &notice, const QString &email) {
    AuthFormState next = _state.get();
    next.signInNotice = notice;
    emitState(std::move(next));
    // The page and this holder go with the navigation. The sign-in reads the address from the
    // same extra as the verification.
    _router.go(locationOf(RoutePaths::kLogin), VerifyEmailArgs{email}.toExtra());
}

void AuthFormCubit::goToVerification(const QString &email) {
    // The address travels in the extra, since the verification form needs it to confirm or resend
    // the code.
    _router.go(locationOf(RoutePaths::kVerifyEmail), VerifyEmailArgs{email}.toExtra());
}

QCoro::Task<> AuthFormCubit::signIn(QString email, QString password) {
    if (_state.get().busy) co_return;
    using AccountFormRules::required;
    if (!validate(
            {{AuthField::Email, keyed(required(email, u"auth.error_missing_email"_s))},
             {AuthField::Password, keyed(required(password, u"auth.error_missing_password"_s))}}))
        co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    IAuthRepository *auth = &_auth;
    // Only the address is trimmed; spaces in a password may be part of it and are passed on.
    const QString address = email.trimmed();
    start();
    std::optional<AuthMessage> failure;
    // An unconfirmed account is kept apart from failures: the form shows no error and the learner
    // is sent to enter the code.
    bool unconfirmed = false;
    try {
        co_await auth->signIn(address, password);
    } catch (const AuthFailure &error) {
        if (error.kind() == AuthFailure::Kind::UserNotConfirmed)
            unconfirmed = true;
        else
            failure = AuthMessage::finished(error.message());
    } catch (...) {
        // Errors other than AuthFailure show a general translated text, without their details.
        failure = AuthMessage::ofKey(Transloco::key("auth.error_unexpected"));
    }
    // The form may have been closed during the wait, so no member may be used before this test.
    if (!alive.alive()) co_return;
    finish(failure);
    // Navigation comes after finish() because this holder may go away with the page.
    if (unconfirmed) goToVerification(address);
}

QCoro::Task<> AuthFormCubit::continueWithGoogle() {
    if (consentMissing() || _state.get().busy) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    IAuthRepository *auth = &_auth;
    std::optional<QString> failure;
    try {
        // The consent is recorded before the sign-in starts; if recording raises, the sign-in is
        // not attempted and the error is shown.
        co_await recordConsent();
        alive.check();
        co_await auth->signInWithGoogleNative();
    } catch (const ReleasedError &) {
        // Caught ahead of the general handler, which would otherwise treat a closed form as a
        // failed sign-in.
        co_return;
    } catch (...) {
        const QString text = describeException(std::current_exception());
        diag::print(u"[Account] Google Sign-In error: "_s + text);
        failure = u"Google Sign-In failed: "_s + text;
    }
    // A success emits nothing here; only a failure changes the state.
    if (!alive.alive() || !failure) co_return;
    AuthFormState next = _state.get();
    next.error = AuthMessage::finished(*failure);
    emitState(std::move(next));
}

QCoro::Task<> AuthFormCubit::signInWithApple() {
    if (_state.get().busy) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    IAuthRepository *auth = &_auth;
    start();
    std::optional<QString> failure;
    try {
        co_await auth->signInWithApple();
    } catch (...) {
        const QString text = describeException(std::current_exception());
        diag::print(u"[LoginPage] Apple Sign-In error: "_s + text);
        // The outcome is worked out from the text of the exception, so that text must reach the
        // rules unchanged.
        const AccountFormRules::AppleSignInOutcome outcome =
            AccountFormRules::appleSignInOutcome(text);
        if (outcome.cancelled) {
            // A cancelled sign-in leaves failure empty: finish() then ends the busy state without
            // showing an error.
            diag::print(u"[LoginPage] User canceled Apple Sign-In"_s);
        } else {
            // The setup note goes to the log only; the learner sees outcome.message.
            if (outcome.developerNote)
                diag::print(u"[LoginPage] Apple Sign-In setup: "_s + *outcome.developerNote);
            failure = outcome.message;
        }
    }
    if (!alive.alive()) co_return;
    finish(finished(failure));
}

void AuthFormCubit::setConsented(bool consented) {
    AuthFormState next = _state.get();
    next.consented = consented;
    emitState(std::move(next));
}

QCoro::Task<> AuthFormCubit::signUpWithApple() {
    if (consentMissing() || _state.get().busy) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    IAuthRepository *auth = &_auth;
    start();
    std::optional<QString> failure;
    try {
        co_await recordConsent();
        // Stops before the repository is called if the form was closed while the consent was being
        // saved.
        alive.check();
        co_await auth->signInWithApple();
    } catch (const ReleasedError &) {
        co_return;
    } catch (...) {
        failure = u"Apple Sign-In failed: "_s + describeException(std::current_exception());
    }
    if (!alive.alive()) co_return;
    // The failure is a finished text, so a later language change does not word it again.
    finish(finished(failure));
}

void AuthFormCubit::continueWithEmail(bool fromWelcome) {
    if (consentMissing() || _state.get().busy) return;
    // Recorded on its own: the form that follows asks again before its own call.
    (void)recordConsent();
    _router.go(SignupArgs{fromWelcome}.toLocation(RoutePaths::kSignupEmail));
}

QCoro::Task<> AuthFormCubit::signUp(SignUpFields fields) {
    if (consentMissing() || _state.get().busy) co_return;
    using namespace AccountFormRules;
    // All five rules run before the answer, so every faulty field is marked at once. The
    // confirmation is judged against the password as typed.
    if (!validate({
            {AuthField::FirstName,
             keyed(required(fields.firstName, u"auth.error_missing_first_name"_s))},
            {AuthField::LastName,
             keyed(required(fields.lastName, u"auth.error_missing_last_name"_s))},
            {AuthField::Email, keyed(required(fields.email, u"auth.error_missing_email"_s))},
            {AuthField::Password, keyed(signUpPassword(fields.password))},
            {AuthField::Confirmation,
             keyed(signUpConfirmation(fields.confirmation, fields.password))},
        }))
        co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    IAuthRepository *auth = &_auth;
    // The names and the address are trimmed, the password is not; this trimmed address is also the
    // one handed to the verification.
    const QString email = fields.email.trimmed();
    const QString firstName = fields.firstName.trimmed();
    const QString lastName = fields.lastName.trimmed();
    const QString password = fields.password;
    start();
    // Waiting here puts the consent record before the creation of the account.
    co_await recordConsent();
    if (!alive.alive()) co_return;
    QCoro::Task<void> call = auth->signUp(email, firstName, lastName, password);
    const AuthMessage otherwise = AuthMessage::ofKey(Transloco::key("auth.error_unexpected"));
    // An empty answer means the call succeeded, here and in the actions below.
    const std::optional<AuthMessage> failure = co_await failureTextOf(std::move(call), otherwise);
    if (!alive.alive()) co_return;
    finish(failure);
    if (!failure) goToVerification(email);
}

void AuthFormCubit::leaveSignUpForm(bool fromWelcome) {
    // While a sign-up is running the form stays open, so its result still has a place to appear.
    if (_state.get().busy) return;
    _router.go(SignupArgs{fromWelcome}.toLocation(RoutePaths::kSignup));
}

QCoro::Task<> AuthFormCubit::confirmSignUp(QString email, QString code) {
    if (_state.get().busy) co_return;
    if (!validate({{AuthField::Code, finished(AccountFormRules::verificationCode(code))}}))
        co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    IAuthRepository *auth = &_auth;
    // The address is used as given: signIn() and signUp() trim it before they lead to the
    // verification.
    const QString address = email;
    const QString trimmedCode = code.trimmed();
    start();
    QCoro::Task<void> call = auth->confirmSignUp(address, trimmedCode);
    const AuthMessage otherwise = AuthMessage::finished(u"An unexpected error occurred."_s);
    const std::optional<AuthMessage> failure = co_await failureTextOf(std::move(call), otherwise);
    if (!alive.alive()) co_return;
    finish(failure);
    // A confirmed account is not signed in here; the learner goes to the sign-in with a notice and
    // the address.
    if (!failure) goToSignIn(u"Email verified! Please sign in."_s, address);
}

QCoro::Task<> AuthFormCubit::resendCode(QString email) {
    if (_state.get().busy || _state.get().resending) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    IAuthRepository *auth = &_auth;
    const QString address = email;
    AuthFormState sending = _state.get();
    // Resending has its own flag, so busy stays false and confirmSignUp() remains available while
    // the new code is on its way.
    sending.resending = true;
    sending.error.reset();
    // The earlier note is cleared too, otherwise a failed resend would appear beside an older
    // success.
    sending.info.reset();
    emitState(std::move(sending));
    QCoro::Task<void> call = auth->resendSignUpCode(address);
    const AuthMessage otherwise =
        AuthMessage::finished(u"Failed to resend code. Please try again."_s);
    const std::optional<AuthMessage> failure = co_await failureTextOf(std::move(call), otherwise);
    if (!alive.alive()) co_return;
    // A fresh copy of the state keeps whatever changed during the wait, such as a field error from
    // confirmSignUp().
    AuthFormState next = _state.get();
    next.resending = false;
    if (failure)
        next.error = failure;
    else
        next.info = u"Verification code resent to "_s + address;
    emitState(std::move(next));
}

QCoro::Task<> AuthFormCubit::requestPasswordReset(QString email) {
    // Once a code has been sent this does nothing more, so the form stays at its second step.
    if (_state.get().busy || _state.get().codeSent) co_return;
    if (email.isEmpty()) {
        AuthFormState next = _state.get();
        // A missing address is reported as the form's error, not as a field error, and without
        // ever becoming busy.
        next.error = AuthMessage::finished(u"Please enter your email."_s);
        emitState(std::move(next));
        co_return;
    }
    const Lifetime::Watch alive = _lifetime.watch();
    IAuthRepository *auth = &_auth;
    const QString address = email.trimmed();
    start();
    QCoro::Task<void> call = auth->resetPassword(address);
    const AuthMessage otherwise = AuthMessage::finished(u"An unexpected error occurred."_s);
    const std::optional<AuthMessage> failure = co_await failureTextOf(std::move(call), otherwise);
    if (!alive.alive()) co_return;
    // Written out instead of calling finish(), so that the end of busy and codeSent reach
    // listeners in a single state.
    AuthFormState next = _state.get();
    next.busy = false;
    if (failure)
        next.error = failure;
    else
        next.codeSent = true;
    emitState(std::move(next));
}

QCoro::Task<> AuthFormCubit::resetPassword(QString email, QString code, QString newPassword) {
    // Without a code sent from this form there is nothing to confirm, so the call is ignored.
    if (_state.get().busy || !_state.get().codeSent) co_return;
    if (!validate(
            {{AuthField::Code, finished(AccountFormRules::resetCode(code))},
             {AuthField::NewPassword, finished(AccountFormRules::resetPassword(newPassword))}}))
        co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    IAuthRepository *auth = &_auth;
    const QString address = email.trimmed();
    const QString password = newPassword;
    const QString trimmedCode = code.trimmed();
    start();
    // The new password comes before the code; both are QString, so swapping them would still
    // compile.
    QCoro::Task<void> call = auth->confirmResetPassword(address, password, trimmedCode);
    const AuthMessage otherwise = AuthMessage::finished(u"An unexpected error occurred."_s);
    const std::optional<AuthMessage> failure = co_await failureTextOf(std::move(call), otherwise);
    if (!alive.alive()) co_return;
    finish(failure);
    // On failure codeSent stays set, so the learner can correct the code or password and submit
    // again.
    if (!failure) goToSignIn(u"Password reset successfully. Please login."_s, address);
}

#include "moc_auth_form_cubit.cpp"
