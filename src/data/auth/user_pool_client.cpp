/*
 * Gives each sign-in step its fixed text by picking a name in a switch and putting it behind a
 * common prefix.
 */
#include "data/auth/user_pool_client.h"

// The names are the enumerators with a small first letter, written out by hand, so renaming an
// enumerator leaves the text unchanged. A new enumerator needs its own case here.
QString signInStepText(SignInStep step) {
    QStringView name;
    // With no default branch, the compiler can warn about an enumerator that has no case. A value
    // outside the enum would leave name empty and yield just "AuthSignInStep.".
    switch (step) {
        case SignInStep::ContinueSignInWithMfaSelection:
            name = u"continueSignInWithMfaSelection";
            break;
        case SignInStep::ContinueSignInWithMfaSetupSelection:
            name = u"continueSignInWithMfaSetupSelection";
            break;
        case SignInStep::ContinueSignInWithTotpSetup:
            name = u"continueSignInWithTotpSetup";
            break;
        case SignInStep::ContinueSignInWithEmailMfaSetup:
            name = u"continueSignInWithEmailMfaSetup";
            break;
        case SignInStep::ContinueSignInWithFirstFactorSelection:
            name = u"continueSignInWithFirstFactorSelection";
            break;
        case SignInStep::ConfirmSignInWithSmsMfaCode:
            name = u"confirmSignInWithSmsMfaCode";
            break;
        case SignInStep::ConfirmSignInWithTotpMfaCode:
            name = u"confirmSignInWithTotpMfaCode";
            break;
        case SignInStep::ConfirmSignInWithOtpCode:
            name = u"confirmSignInWithOtpCode";
            break;
        case SignInStep::ConfirmSignInWithNewPassword:
            name = u"confirmSignInWithNewPassword";
            break;
        case SignInStep::ConfirmSignInWithCustomChallenge:
            name = u"confirmSignInWithCustomChallenge";
            break;
        case SignInStep::ConfirmSignInWithOneTimePassword:
            name = u"confirmSignInWithOneTimePassword";
            break;
        case SignInStep::ConfirmSignInWithPassword:
            name = u"confirmSignInWithPassword";
            break;
        case SignInStep::ResetPassword:
            name = u"resetPassword";
            break;
        case SignInStep::ConfirmSignUp:
            name = u"confirmSignUp";
            break;
        // SignInResult starts with this step, so an untouched result reads "AuthSignInStep.done".
        case SignInStep::Done:
            name = u"done";
            break;
    }
    QString text = QStringLiteral("AuthSignInStep.");
    // The view points at a literal that lives as long as the program; append copies its characters
    // into the returned string.
    text.append(name);
    return text;
}

#include "moc_user_pool_client.cpp"
