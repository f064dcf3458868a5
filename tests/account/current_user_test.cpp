/*
 * Runs the current-user lookup against a fixed session source and checks the sub claim it returns
 * or the error text it fails with. The source hands back the session of the table row, the lookup
 * reads the claim from the ID token in it, and the source counts how often it was asked. Tokens
 * are built locally from a JSON payload, so no sign-in service takes part.
 */
#include <gtest/gtest.h>

#include "account/session_current_user.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// Joins header, payload and a third part with dots, the layout of a JWT. The first two use
// URL-safe Base64 without padding; the third is only the text sig, so the cases depend on the
// payload alone.
QString unsignedToken(const QByteArray &payload) {
    const auto encode = [](const QByteArray &bytes) {
        return QString::fromLatin1(
            bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return encode(R"({"alg":"none"})") + u'.' + encode(payload) + u".sig"_s;
}

class StaticSessions final : public AuthSessionSource {
public:
    explicit StaticSessions(AuthSession session) : _session(std::move(session)) {}
    QCoro::Task<AuthSession> fetchAuthSession() override {
        ++calls;
        co_return AuthSession(_session);
    }
    int calls = 0;

private:
    AuthSession _session;
};

}  // namespace

TEST(CurrentUser, AnswersTheSubClaimOrFailsWithTheDocumentedTexts) {
    const struct {
        const char *name;
        AuthSession session;
        QString sub;
        QString failure;
    } cases[] = {
        {"signed in", {true, unsignedToken(R"({"sub":"abc-123"})"), {}}, u"abc-123"_s, {}},
        {"not a user-pool session",
         {false, unsignedToken(R"({"sub":"abc"})"), {}},
         {},
         u"Bad state: CurrentUser.sub() requires a Cognito session"_s},
        {"no sub claim",
         {true, unsignedToken(R"({"email":"x"})"), {}},
         {},
         u"Bad state: Cognito ID token has no sub claim"_s},
        {"empty sub claim",
         {true, unsignedToken(R"({"sub":""})"), {}},
         {},
         u"Bad state: Cognito ID token has no sub claim"_s},
        {"signed out passes the client's own error",
         {true, std::nullopt, std::make_exception_ptr(StateError(u"SignedOutException"_s))},
         {},
         u"Bad state: SignedOutException"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new source for each row starts the call counter at zero, which the count of 2 below
        // relies on.
        StaticSessions sessions(c.session);
        SessionCurrentUser user(sessions);
        const auto outcome = runTask(user.sub());
        ASSERT_TRUE(outcome.finished);
        // An empty failure text marks a row that must succeed. The ASSERT guards the dereference
        // of the value after it.
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
            EXPECT_EQ(*outcome.value, c.sub);
        } else {
            EXPECT_EQ(outcome.errorText(), c.failure);
        }
        // No cache: each call asks the sign-in client again.
        (void)runTask(user.sub());
        EXPECT_EQ(sessions.calls, 2);
    }
}
