#pragma once

#include <gtest/gtest.h>

#include "data/auth/auth_repository.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"

inline const QString kLearnerPassword = QStringLiteral("Journey-Password-42");

// A new learner signs up through the user pool, confirms with the code the stand-in mailed,
// and signs in.
inline void signUpAndSignIn(LocalCloudFixture &cloud, IAuthRepository &auth, const QString &email) {
    const auto signedUp = runTask(
        auth.signUp(email, QStringLiteral("Ada"), QStringLiteral("Lovelace"), kLearnerPassword));
    EXPECT_TRUE(signedUp.ok()) << signedUp.errorText().toStdString();
    const QString code = cloud.mailedCode(email, QStringLiteral("signUp"));
    EXPECT_EQ(code.size(), 6);
    const auto confirmed = runTask(auth.confirmSignUp(email, code));
    EXPECT_TRUE(confirmed.ok()) << confirmed.errorText().toStdString();
    const auto signedIn = runTask(auth.signIn(email, kLearnerPassword));
    EXPECT_TRUE(signedIn.ok()) << signedIn.errorText().toStdString();
}
