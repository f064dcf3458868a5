/*
 * Checks which name a user record offers for display and how it answers questions about groups,
 * emptiness and status. A table pairs optional names and a user name with the expected text, and
 * each row is loaded into a new user before its display name is read. An expected value that is
 * absent means there is nothing fit to show, which differs from an empty text.
 */
#include "domain/auth_user.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AuthUser, DisplayNameFallsBackOnlyToAChosenUserName) {
    // The two lengths sit on either side of the limit: 40 characters are shown, 41 are not. The
    // letter x is no hex digit, so the rule for long hex ids cannot be what rejects the longer
    // one.
    const QString forty(40, u'x');
    const QString fortyOne(41, u'x');
    const struct {
        const char *name;
        std::optional<QString> fullName;
        std::optional<QString> firstName;
        QString username;
        std::optional<QString> expected;
    } cases[] = {
        {"full name first", u"Ada Lovelace"_s, u"Ada"_s, u"ada@x.org"_s, u"Ada Lovelace"_s},
        {"first name without a full name", std::nullopt, u"Ada"_s, u"ada@x.org"_s, u"Ada"_s},
        {"empty full name does not fall back to the first name", u""_s, u"Ada"_s, u"ada@x.org"_s,
         u"ada@x.org"_s},
        {"empty full name and a generated user name", u""_s, u"Ada"_s, u"google_123"_s,
         std::nullopt},
        {"Google account without names", std::nullopt, std::nullopt, u"Google_1234"_s,
         std::nullopt},
        {"Apple account", std::nullopt, std::nullopt, u"SignInWithApple_abc"_s, std::nullopt},
        {"long hex id", std::nullopt, std::nullopt, u"0123456789abcdef0123456789ABCDEF"_s,
         std::nullopt},
        {"31 hex digits is a name", std::nullopt, std::nullopt,
         u"0123456789abcdef0123456789abcde"_s, u"0123456789abcdef0123456789abcde"_s},
        {"40 ordinary letters are shown", std::nullopt, std::nullopt, forty, forty},
        {"41 characters are not", std::nullopt, std::nullopt, fortyOne, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AuthUser user{u"id"_s, c.username};
        user.fullName = c.fullName;
        user.firstName = c.firstName;
        EXPECT_EQ(user.displayName(), c.expected);
    }
}

TEST(AuthUser, FlagsEmptinessAndStatusText) {
    AuthUser user{u"id"_s, u"name"_s};
    EXPECT_FALSE(user.isAdmin());
    EXPECT_FALSE(user.isTester());
    // The groups are assigned after the first two checks, so the same user proves both the
    // negative and the positive answer.
    user.groups = {u"admins"_s, u"testers"_s};
    EXPECT_TRUE(user.isAdmin());
    EXPECT_TRUE(user.isTester());
    EXPECT_TRUE(user.isNotEmpty());
    EXPECT_TRUE(AuthUser::empty().isEmpty());
    EXPECT_EQ(authStatusText(AuthStatus::Authenticated), u"AuthStatus.authenticated"_s);
    EXPECT_EQ(authStatusText(AuthStatus::Unknown), u"AuthStatus.unknown"_s);
}
