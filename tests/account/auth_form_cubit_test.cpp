// The sign-in forms' holder without widgets: the field rules, the texts of each failure and
// where each success leads.
#include "account/pages/auth_form_cubit.h"

#include <gtest/gtest.h>

#include <memory>

#include "account/ai_consent_service.h"
#include "app/frame_fixture.h"
#include "data/auth/auth_failures.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "support/state_recorder.h"

using namespace Qt::StringLiterals;

// Lets GoogleTest print readable messages on a failed comparison. It is found by
// argument-dependent lookup, so it has to stay in the namespace of AuthMessage and cannot move
// into the unnamed one below.
inline void PrintTo(const AuthMessage &message, std::ostream *out) {
    *out << message.toString().toStdString();
}

namespace {

class AuthFormHolder : public FrameFixture {
protected:
    // Clearing the failure makes the repository's calls succeed unless a test asks for an error.
    AuthFormHolder() : router(bloc, profile), consent(preferences) { auth.callFailure = nullptr; }

    // The default is a form without a consent box. Forms made with Asked refuse to act until
    // setConsented(true).
    [[nodiscard]] std::unique_ptr<AuthFormCubit> form(
        AuthFormCubit::Consent box = AuthFormCubit::Consent::None) {
        return std::make_unique<AuthFormCubit>(auth, router, box, &consent);
    }
    [[nodiscard]] QString path() const { return router.location().path(); }
    // A failure the repository answers the next call with.
    template <typename Failure, typename... Args>
    void failWith(Args &&...args) {
        // Tests set callFailure back to null before a call that has to succeed again.
        auth.callFailure = std::make_exception_ptr(Failure(std::forward<Args>(args)...));
    }

    AppRouter router;
    AiConsentService consent;
};

TEST_F(AuthFormHolder, SignInChecksBothFieldsBeforeAnyCall) {
    auto cubit = form();
    // Both empty fields are reported together, not just the first, and the form is not locked
    // because no call begins.
    runTask(cubit->signIn(QString(), QString()));
    EXPECT_TRUE(auth.calls.isEmpty());
    EXPECT_EQ(cubit->state().fieldErrors,
              (QMap<AuthField, AuthMessage>{
                  {AuthField::Email, AuthMessage::ofKey(u"auth.error_missing_email"_s)},
                  {AuthField::Password, AuthMessage::ofKey(u"auth.error_missing_password"_s)}}))
        << "the keys, so the messages follow a language change";
    EXPECT_EQ(cubit->state().fieldError(AuthField::Email),
              Transloco::tr("auth.error_missing_email"));
    EXPECT_FALSE(cubit->state().busy);

    runTask(cubit->signIn(u" ada@example.com "_s, u"secret"_s));
    EXPECT_EQ(auth.calls, QStringList{u"signIn ada@example.com secret"_s})
        << "the address is trimmed, the password is not";
    // A submit that passes the checks also removes the errors of the one before.
    EXPECT_TRUE(cubit->state().fieldErrors.isEmpty());
}

TEST_F(AuthFormHolder, EachSignInFailureShowsItsTextAndUnlocksTheForm) {
    // Failures from the pool or the server already carry text for the user and are shown as they
    // are. Other errors are replaced by a translation key, so "boom" stays hidden.
    const struct {
        const char *name;
        std::exception_ptr failure;
        AuthMessage shown;
    } rows[] = {
        {"a pool refusal", std::make_exception_ptr(InvalidCredentialsFailure()),
         AuthMessage::finished(u"Incorrect email or password."_s)},
        {"a server message", std::make_exception_ptr(ServerFailure(u"Try later."_s)),
         AuthMessage::finished(u"Try later."_s)},
        {"anything else", std::make_exception_ptr(StateError(u"boom"_s)),
         AuthMessage::ofKey(u"auth.error_unexpected"_s)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto cubit = form();
        StateRecorder<AuthFormState> states(*cubit, &AuthFormCubit::stateChanged);
        auth.callFailure = row.failure;
        runTask(cubit->signIn(u"ada@example.com"_s, u"secret"_s));
        // Exactly two states: one that locks the form, and one that brings the error and the
        // unlocking together. Publishing those separately would make three.
        ASSERT_EQ(states.size(), 2);
        EXPECT_TRUE(states.states()[0].busy);
        EXPECT_FALSE(states.last().busy);
        EXPECT_EQ(states.last().error, row.shown);
    }
}

TEST_F(AuthFormHolder, AnUnconfirmedAccountGoesToVerificationWithItsAddress) {
    auto cubit = form();
    failWith<UserNotConfirmedFailure>();
    runTask(cubit->signIn(u" ada@example.com"_s, u"secret"_s));
    EXPECT_EQ(path(), u"/verify-email"_s);
    // The address travels in the route's arguments, already trimmed, so the verification page can
    // use it without asking again.
    EXPECT_EQ(VerifyEmailArgs::from(*router.top().match).email, u"ada@example.com"_s);
    EXPECT_FALSE(cubit->state().error) << "no error text for it";
}

TEST_F(AuthFormHolder, AHeldCallLocksTheFormAndAClosedFormPublishesNothingAfterIt) {
    TestGate gate;
    auth.callGate = &gate;
    auto cubit = form();
    StateRecorder<AuthFormState> states(*cubit, &AuthFormCubit::stateChanged);
    auto call = startTask(cubit->signIn(u"ada@example.com"_s, u"secret"_s));
    EXPECT_TRUE(cubit->state().busy);
    // This returns although the gate is still closed, because the ignored submit does not wait for
    // the running call.
    runTask(cubit->signIn(u"ada@example.com"_s, u"secret"_s));
    EXPECT_EQ(auth.calls.size(), 1) << "a second submit while one runs is ignored";

    const qsizetype published = states.size();
    // Destroys the form while its call is suspended. A form still open would at least publish its
    // unlocking when the call ends, so an unchanged count shows that the resumed call leaves the
    // form alone.
    cubit.reset();
    failWith<InvalidCredentialsFailure>();
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return call.finished(); }));
    EXPECT_EQ(states.size(), published);
}

TEST_F(AuthFormHolder, HostedSignInFailuresShowTheirShortTexts) {
    auto cubit = form();
    failWith<StateError>(u"boom"_s);
    // Signing in with Apple hides the reason, while Google and the Apple sign-up below add the
    // failure's text after the colon.
    runTask(cubit->signInWithApple());
    EXPECT_EQ(cubit->state().errorText(), u"Apple Sign-In failed."_s);
    // The cancel is recognised by the message even though it arrives as a server failure. The
    // error left by the previous attempt is gone as well.
    failWith<ServerFailure>(u"The user canceled the sign-in"_s);
    runTask(cubit->signInWithApple());
    EXPECT_FALSE(cubit->state().error) << "a cancelled sign-in shows nothing";
    EXPECT_FALSE(cubit->state().busy);

    failWith<InvalidCredentialsFailure>();
    runTask(cubit->continueWithGoogle());
    EXPECT_EQ(cubit->state().errorText(),
              u"Google Sign-In failed: BackendException: Incorrect email or password."_s);

    auto signUp = form(AuthFormCubit::Consent::Asked);
    // Without the consent the sign-up would do nothing, and there would be no error text to check.
    signUp->setConsented(true);
    failWith<StateError>(u"boom"_s);
    runTask(signUp->signUpWithApple());
    EXPECT_EQ(signUp->state().errorText(), u"Apple Sign-In failed: Bad state: boom"_s);
}

TEST_F(AuthFormHolder, TheSignUpFormsWaitForTheConsentAndRecordItFirst) {
    auto cubit = form(AuthFormCubit::Consent::Asked);
    const AuthFormCubit::SignUpFields fields{.firstName = u" Ada "_s,
                                             .lastName = u"Lovelace"_s,
                                             .email = u"ada@example.com "_s,
                                             .password = u"Secret123!"_s,
                                             .confirmation = u"Secret123!"_s};
    // Four ways to continue are tried without the consent, and none may call the repository or
    // open the email page.
    runTask(cubit->signUp(fields));
    runTask(cubit->continueWithGoogle());
    runTask(cubit->signUpWithApple());
    cubit->continueWithEmail(false);
    EXPECT_TRUE(auth.calls.isEmpty());
    EXPECT_NE(path(), u"/signup/email"_s);

    cubit->setConsented(true);
    // Two faults at once, an empty first name and a different confirmation, must both be reported.
    // QMap returns its keys in ascending order, so the expected list follows the order of the
    // enum.
    AuthFormCubit::SignUpFields mismatched = fields;
    mismatched.confirmation = u"Other123!"_s;
    mismatched.firstName.clear();
    runTask(cubit->signUp(mismatched));
    EXPECT_TRUE(auth.calls.isEmpty());
    EXPECT_EQ(cubit->state().fieldErrors.keys(),
              (QList<AuthField>{AuthField::FirstName, AuthField::Confirmation}));

    runTask(cubit->signUp(fields));
    EXPECT_EQ(auth.calls, QStringList{u"signUp ada@example.com Ada Lovelace Secret123!"_s});
    // Read straight from the store, so the check does not rely on the consent service's own
    // answer. value_or folds a failed read and a missing entry into the same empty result.
    const auto recorded = runTask(storage.getString(u"privacy.aiDataSharingConsentVersion"_s));
    EXPECT_TRUE(recorded.value.value_or(std::nullopt)) << "the consent is recorded first";
    EXPECT_EQ(path(), u"/verify-email"_s);
}

TEST_F(AuthFormHolder, VerificationChecksTheCodeResendsAndHandsOverToSignIn) {
    auto cubit = form();
    // Too short a code is refused by the form itself. The later " 123456 " passes, because the
    // spaces are trimmed before it is sent.
    runTask(cubit->confirmSignUp(u"ada@example.com"_s, u"12"_s));
    EXPECT_TRUE(auth.calls.isEmpty());
    EXPECT_TRUE(cubit->state().fieldError(AuthField::Code));

    failWith<StateError>(u"offline"_s);
    runTask(cubit->resendCode(u"ada@example.com"_s));
    EXPECT_EQ(cubit->state().errorText(), u"Failed to resend code. Please try again."_s);
    auth.callFailure = nullptr;
    // The repeated request succeeds and clears the error of the failed one, so the notice and the
    // old error are not shown together.
    runTask(cubit->resendCode(u"ada@example.com"_s));
    EXPECT_FALSE(cubit->state().error);
    EXPECT_EQ(cubit->state().info, u"Verification code resent to ada@example.com"_s);

    failWith<StateError>(u"offline"_s);
    runTask(cubit->confirmSignUp(u"ada@example.com"_s, u" 123456 "_s));
    EXPECT_EQ(cubit->state().errorText(), u"An unexpected error occurred."_s);
    auth.callFailure = nullptr;
    runTask(cubit->confirmSignUp(u"ada@example.com"_s, u" 123456 "_s));
    EXPECT_EQ(auth.calls.last(), u"confirmSignUp ada@example.com 123456"_s);
    // The notice is set on the state along with the move to the login page, so success is not
    // reported on the verification form alone.
    EXPECT_EQ(cubit->state().signInNotice, u"Email verified! Please sign in."_s);
    EXPECT_EQ(path(), u"/login"_s);
}

TEST_F(AuthFormHolder, APasswordResetSendsTheCodeThenSetsTheNewPassword) {
    auto cubit = form();
    // Even complete input is ignored until a code was sent; codeSent is what opens the second
    // step.
    runTask(cubit->resetPassword(u"ada@example.com"_s, u"123456"_s, u"NewSecret1!"_s));
    EXPECT_TRUE(auth.calls.isEmpty()) << "no new password before the code was sent";
    runTask(cubit->requestPasswordReset(QString()));
    EXPECT_EQ(cubit->state().errorText(), u"Please enter your email."_s);

    runTask(cubit->requestPasswordReset(u" ada@example.com "_s));
    EXPECT_TRUE(cubit->state().codeSent);
    EXPECT_FALSE(cubit->state().error);
    // With the code sent, the same call now checks its fields and marks both empty ones.
    runTask(cubit->resetPassword(u"ada@example.com"_s, QString(), QString()));
    EXPECT_EQ(cubit->state().fieldErrors.keys(),
              (QList<AuthField>{AuthField::Code, AuthField::NewPassword}));

    failWith<UserNotFoundFailure>();
    runTask(cubit->resetPassword(u"ada@example.com"_s, u"123456"_s, u"NewSecret1!"_s));
    EXPECT_EQ(cubit->state().errorText(), u"User not found."_s);
    auth.callFailure = nullptr;
    // No new code is requested after the failed attempt, so a failure must leave codeSent set for
    // the user to try again.
    runTask(cubit->resetPassword(u"ada@example.com"_s, u" 123456"_s, u"NewSecret1!"_s));
    // The repository takes the new password before the code, the reverse of the form's own order.
    // Both are strings, so the compiler would not notice a swap.
    EXPECT_EQ(auth.calls.last(), u"confirmResetPassword ada@example.com NewSecret1! 123456"_s);
    EXPECT_EQ(cubit->state().signInNotice, u"Password reset successfully. Please login."_s);
    EXPECT_EQ(path(), u"/login"_s);
}

}  // namespace
