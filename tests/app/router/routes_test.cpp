/*
 * Pins the route table and the conversion between typed screen arguments and location URLs, in
 * both directions. Text becomes a QUrl through AppLocation::fromText, matchRoute finds the pattern
 * for it, and an argument type's from reads the values out of the match; toLocation goes the other
 * way. The address for the verification screen is the exception, handed to matchRoute beside the
 * URL instead of inside it. The tests share no state and can run in any order.
 */
#include "frame/router/routes.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// For locations that are expected to match. A miss is recorded as a failure but does not end the
// test, so an empty RouteMatch is returned instead of reading an empty optional.
RouteMatch matched(const QString &location) {
    const std::optional<RouteMatch> match = matchRoute(AppLocation::fromText(location));
    EXPECT_TRUE(match.has_value()) << location.toStdString();
    return match.value_or(RouteMatch{});
}

TEST(Routes, TheTableHoldsTheTwentyThreeRoutesInOrder) {
    QStringList patterns;
    for (const RouteDefinition &route : appRoutes()) patterns.append(route.pattern);
    // The lists are compared position by position, so a moved route fails here just as an added or
    // dropped one does.
    EXPECT_EQ(patterns, (QStringList{u"/"_s,
                                     u"/home"_s,
                                     u"/welcome"_s,
                                     u"/login"_s,
                                     u"/signup"_s,
                                     u"/signup/email"_s,
                                     u"/forgot-password"_s,
                                     u"/verify-email"_s,
                                     u"/dashboard"_s,
                                     u"/settings"_s,
                                     u"/limit-reached"_s,
                                     u"/history"_s,
                                     u"/scenarios"_s,
                                     u"/conversation/:id"_s,
                                     u"/tutor"_s,
                                     u"/listening"_s,
                                     u"/reading"_s,
                                     u"/flashcards"_s,
                                     u"/vocabulary"_s,
                                     u"/vocabulary-practice"_s,
                                     u"/onboarding"_s,
                                     u"/add-language"_s,
                                     u"/roadmap"_s}));
    // The :id part takes exactly one segment: none and two both miss.
    EXPECT_FALSE(matchRoute(AppLocation::fromText(u"/conversation"_s)).has_value());
    EXPECT_FALSE(matchRoute(AppLocation::fromText(u"/conversation/a/b"_s)).has_value());
}

TEST(Routes, QueryValuesAreReadAsTheScreensNeedThem) {
    const ConversationArgs lesson =
        ConversationArgs::from(matched(u"/conversation/abc?roadmapId=r1&stepIndex=x"_s));
    EXPECT_EQ(lesson.id, u"abc"_s);
    EXPECT_EQ(lesson.roadmapId, u"r1"_s);
    // A value that is not a number reads as unset; it does not spoil the match or the values
    // beside it.
    EXPECT_EQ(lesson.stepIndex, std::nullopt);

    // The mode is compared with its case, so CRAM is not cram.
    EXPECT_FALSE(FlashcardsArgs::from(matched(u"/flashcards?mode=CRAM"_s)).cram);
    EXPECT_TRUE(FlashcardsArgs::from(matched(u"/flashcards?mode=cram"_s)).cram);
    EXPECT_TRUE(SignupArgs::from(matched(u"/signup/email?source=welcome"_s)).fromWelcome);
    EXPECT_FALSE(SignupArgs::from(matched(u"/signup"_s)).fromWelcome);
    EXPECT_EQ(SettingsArgs::from(matched(u"/settings?tab=storage"_s)).tab, u"storage"_s);
    EXPECT_EQ(RootArgs::from(matched(u"/home?section=pricing"_s)).section, u"pricing"_s);

    const TutorArgs guest = TutorArgs::from(matched(u"/tutor?guest=1"_s));
    EXPECT_TRUE(guest.guest);
    // The query holds nothing but guest=1, so this intent is what a guest gets without asking, and
    // the absent target reads as an empty string.
    EXPECT_EQ(guest.intent, u"welcome"_s);
    EXPECT_EQ(guest.target, QString());
    const TutorArgs tutor =
        TutorArgs::from(matched(u"/tutor?topic=Food%20%26%20Drink&stepIndex=2&satelliteIndex=1"_s));
    EXPECT_FALSE(tutor.guest);
    // The query is split before it is decoded: %26 turns into an ampersand inside the topic and
    // does not start another pair.
    EXPECT_EQ(tutor.topic, u"Food & Drink"_s);
    EXPECT_EQ(tutor.stepIndex, 2);
    EXPECT_EQ(tutor.satelliteIndex, 1);

    const SessionArgs reading =
        SessionArgs::from(matched(u"/reading?sessionId=s1&satelliteIndex=-1&stepIndex=04"_s));
    EXPECT_EQ(reading.sessionId, u"s1"_s);
    // A minus sign is kept and a leading zero accepted, so -1 stays -1 and 04 becomes 4.
    EXPECT_EQ(reading.satelliteIndex, -1);
    EXPECT_EQ(reading.stepIndex, 4);
}

TEST(Routes, TheVerificationAddressTravelsOutsideTheLocation) {
    const std::optional<RouteMatch> match = matchRoute(
        locationOf(RoutePaths::kVerifyEmail), VerifyEmailArgs{u"ada@example.com"_s}.toExtra());
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(VerifyEmailArgs::from(*match).email, u"ada@example.com"_s);
    // Without the extra the screen still opens, with an empty address.
    EXPECT_EQ(VerifyEmailArgs::from(matched(u"/verify-email"_s)).email, QString());
}

TEST(Routes, BackendIdsCannotChangeThePathOrAddQueryValues) {
    // Holds the characters that end a path segment or separate query values: slash, question mark,
    // ampersand, equals sign and hash.
    const QString hostileId = u"a/b?roadmapId=evil&stepIndex=9#frag"_s;
    const QString hostileRoadmap = u"r1&stepIndex=7"_s;
    const ConversationArgs sent{hostileId, hostileRoadmap, 3, std::nullopt};
    const QUrl location = sent.toLocation();
    // The id must stay one segment, so its slash is written as %2F. The unset satellite index
    // leaves no key in the query.
    EXPECT_EQ(AppLocation::text(location),
              u"/conversation/a%2Fb%3FroadmapId%3Devil%26stepIndex%3D9%23frag"
              u"?roadmapId=r1%26stepIndex%3D7&stepIndex=3"_s);
    const std::optional<RouteMatch> match = matchRoute(location);
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->pattern, u"/conversation/:id"_s);
    const ConversationArgs received = ConversationArgs::from(*match);
    EXPECT_EQ(received.id, hostileId);
    EXPECT_EQ(received.roadmapId, hostileRoadmap);
    EXPECT_EQ(received.stepIndex, 3);

    // Through text and back, as a location typed or stored would travel.
    const QUrl reparsed = AppLocation::fromText(AppLocation::text(location));
    // If fromText decoded %2F, the path would gain a segment and miss the pattern.
    EXPECT_EQ(ConversationArgs::from(*matchRoute(reparsed)).id, hostileId);

    SessionArgs listening{u"s 1+2/3"_s, u"r#1"_s, 0, 2};
    const SessionArgs back =
        SessionArgs::from(*matchRoute(listening.toLocation(RoutePaths::kListening)));
    EXPECT_EQ(back.sessionId, listening.sessionId);
    EXPECT_EQ(back.roadmapId, listening.roadmapId);
    // Zero is a real index and must be written, not taken for unset.
    EXPECT_EQ(back.stepIndex, 0);
    EXPECT_EQ(back.satelliteIndex, 2);

    const TutorArgs welcome = TutorArgs::guestWelcome(u"en"_s, u"de&guest=0"_s);
    const TutorArgs parsed = TutorArgs::from(*matchRoute(welcome.toLocation()));
    EXPECT_TRUE(parsed.guest);
    EXPECT_EQ(parsed.native, u"en"_s);
    // The guest=0 inside the target stays text, so the guest flag above is still true.
    EXPECT_EQ(parsed.target, u"de&guest=0"_s);
    EXPECT_EQ(AppLocation::text(TutorArgs::guestWelcome(u"en"_s, u"de"_s).toLocation()),
              u"/tutor?guest=1&intent=welcome&native=en&target=de"_s);

    // The topic is a URI component: - _ . ! ~ * ' ( ) stay, everything else is escaped.
    TutorArgs topic;
    topic.topic = u"It's (fun)! *now* ~ok_-. & more=caf\u00E9?#"_s;
    topic.roadmapId = u"r1"_s;
    topic.stepIndex = 2;
    topic.satelliteIndex = 0;
    // The accented letter is escaped as its two UTF-8 bytes, %C3%A9. Fields left at their
    // defaults, such as guest, add no key.
    EXPECT_EQ(AppLocation::text(topic.toLocation()),
              u"/tutor?topic=It's%20(fun)!%20*now*%20~ok_-.%20%26%20more%3Dcaf%C3%A9%3F%23"
              u"&roadmapId=r1&stepIndex=2&satelliteIndex=0"_s);
    EXPECT_EQ(TutorArgs::from(*matchRoute(topic.toLocation())).topic, topic.topic);
}

}  // namespace
