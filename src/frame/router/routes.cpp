/*
 * Holds the route table, matches locations against it, and converts between locations and typed
 * page arguments. A location is split into decoded segments, compared with each pattern in turn,
 * and the resulting match is handed to a from() function that reads the values it needs.
 * toLocation() goes the other way through AppLocation::make(), which does the encoding. The names
 * in a from() and toLocation() pair must stay the same, or values are silently lost on the way.
 */
#include "frame/router/routes.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// Absent stays absent, so make() leaves the item out rather than writing an empty one.
std::optional<QString> numberText(const std::optional<int> &value) {
    return value ? std::optional<QString>(QString::number(*value)) : std::nullopt;
}

// "/" gives an empty list, which is what makes the root match a location without segments.
QStringList patternSegments(QStringView pattern) {
    return pattern.toString().split(u'/', Qt::SkipEmptyParts);
}

}  // namespace

const QList<RouteDefinition> &appRoutes() {
    using enum PageTransition;
    // Built once, at the first call. The first match wins, so a fixed path placed after a ":"
    // pattern of the same length that also fits it would not be reached.
    static const QList<RouteDefinition> kRoutes = {
        {RoutePaths::kRoot.toString(), Standard},
        {RoutePaths::kHome.toString(), Standard},
        {RoutePaths::kWelcome.toString(), Standard},
        {RoutePaths::kLogin.toString(), Standard},
        {RoutePaths::kSignup.toString(), Standard},
        {RoutePaths::kSignupEmail.toString(), Standard},
        {RoutePaths::kForgotPassword.toString(), Standard},
        {RoutePaths::kVerifyEmail.toString(), Standard},
        {RoutePaths::kDashboard.toString(), Fade},
        {RoutePaths::kSettings.toString(), Standard},
        {RoutePaths::kLimitReached.toString(), Standard},
        {RoutePaths::kHistory.toString(), Standard, false},
        {RoutePaths::kScenarios.toString(), Standard, false},
        {RoutePaths::kConversation.toString(), Slide},
        {RoutePaths::kTutor.toString(), Slide},
        {RoutePaths::kListening.toString(), Slide},
        {RoutePaths::kReading.toString(), Slide},
        {RoutePaths::kFlashcards.toString(), Slide},
        {RoutePaths::kVocabulary.toString(), Slide},
        {RoutePaths::kVocabularyPractice.toString(), Slide},
        {RoutePaths::kOnboarding.toString(), Standard, false},
        {RoutePaths::kAddLanguage.toString(), Slide},
        {RoutePaths::kRoadmap.toString(), Fade},
    };
    return kRoutes;
}

// Nothing means the pattern has no such parameter.
std::optional<QString> RouteMatch::parameter(const QString &name) const {
    const auto found = parameters.constFind(name);
    return found == parameters.cend() ? std::nullopt : std::optional<QString>(*found);
}

// Both sides need the same number of segments, and fixed segments must be equal, including case.
// "/conversation/a%2Fb" has two segments and gives id "a/b"; "/conversation/" has one and does not
// match that route.
std::optional<RouteMatch> matchRoute(const QUrl &location, QVariant extra) {
    const QStringList segments = AppLocation::segments(location);
    for (const RouteDefinition &route : appRoutes()) {
        const QStringList pattern = patternSegments(route.pattern);
        if (pattern.size() != segments.size()) continue;
        QHash<QString, QString> parameters;
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            if (pattern[i].startsWith(u':'))
                parameters.insert(pattern[i].mid(1), segments[i]);
            else
                matches = pattern[i] == segments[i];
        }
        // Moving extra inside the loop is fine because the function returns right here.
        if (matches) return RouteMatch{route.pattern, location, parameters, std::move(extra)};
    }
    return std::nullopt;
}

// Meant for paths without parameters: a ":id" segment would be encoded as the literal text
// "%3Aid".
QUrl locationOf(QStringView path) { return AppLocation::make(patternSegments(path)); }

RootArgs RootArgs::from(const RouteMatch &match) { return {match.query(u"section")}; }

WelcomeArgs WelcomeArgs::from(const RouteMatch &match) {
    return {match.query(u"target"), match.query(u"native")};
}

QUrl WelcomeArgs::toLocation() const {
    return AppLocation::make({u"welcome"_s}, {{u"target"_s, target}, {u"native"_s, native}});
}

SignupArgs SignupArgs::from(const RouteMatch &match) {
    return {match.query(u"source") == u"welcome"_s};
}

// When fromWelcome is false the item is left out, not written as another value. With it set,
// "/signup/email" becomes "/signup/email?source=welcome".
QUrl SignupArgs::toLocation(QStringView path) const {
    return AppLocation::make(
        patternSegments(path),
        {{u"source"_s, fromWelcome ? std::optional(u"welcome"_s) : std::nullopt}});
}

// Without a map, or without its "email" entry, the address is empty. That also happens after a
// redirect, since the router drops the extra value then.
VerifyEmailArgs VerifyEmailArgs::from(const RouteMatch &match) {
    return {match.extra.toMap().value(u"email"_s).toString()};
}

QVariant VerifyEmailArgs::toExtra() const { return QVariantMap{{u"email"_s, email}}; }

SettingsArgs SettingsArgs::from(const RouteMatch &match) { return {match.query(u"tab")}; }

QUrl SettingsArgs::toLocation() const {
    return AppLocation::make({u"settings"_s}, {{u"tab"_s, tab}});
}

// An index that is not a whole number is treated like a missing one.
ConversationArgs ConversationArgs::from(const RouteMatch &match) {
    return {match.parameter(u"id"_s).value_or(QString()), match.query(u"roadmapId"),
            match.intQuery(u"stepIndex"), match.intQuery(u"satelliteIndex")};
}

// Id "a/b" with only stepIndex 2 gives "/conversation/a%2Fb?stepIndex=2".
QUrl ConversationArgs::toLocation() const {
    return AppLocation::make({u"conversation"_s, id},
                             {{u"roadmapId"_s, roadmapId},
                              {u"stepIndex"_s, numberText(stepIndex)},
                              {u"satelliteIndex"_s, numberText(satelliteIndex)}});
}

// Reads the values of both modes whatever `guest` says, while toLocation() writes only those of
// the mode in force. Rebuilding a location can therefore drop values that the first one carried.
TutorArgs TutorArgs::from(const RouteMatch &match) {
    TutorArgs args;
    args.guest = match.query(u"guest") == u"1"_s;
    args.intent = match.query(u"intent").value_or(u"welcome"_s);
    args.target = match.query(u"target").value_or(QString());
    args.native = match.query(u"native").value_or(QString());
    args.roadmapId = match.query(u"roadmapId");
    args.stepIndex = match.intQuery(u"stepIndex");
    args.satelliteIndex = match.intQuery(u"satelliteIndex");
    args.topic = match.query(u"topic");
    return args;
}

// Leaves intent at its default, "welcome".
TutorArgs TutorArgs::guestWelcome(const QString &native, const QString &target) {
    TutorArgs args;
    args.guest = true;
    args.native = native;
    args.target = target;
    return args;
}

QUrl TutorArgs::toLocation() const {
    // The "guest=1" item is what the redirect looks for to let signed-out visitors stay. These
    // values are plain strings, so empty ones are still written, as in "native=".
    if (guest) {
        return AppLocation::make({u"tutor"_s}, {{u"guest"_s, u"1"_s},
                                                {u"intent"_s, intent},
                                                {u"native"_s, native},
                                                {u"target"_s, target}});
    }
    // The topic is written as a URI component, as the tutor's links have always carried it.
    return AppLocation::make({u"tutor"_s},
                             {{u"topic"_s, topic},
                              {u"roadmapId"_s, roadmapId},
                              {u"stepIndex"_s, numberText(stepIndex)},
                              {u"satelliteIndex"_s, numberText(satelliteIndex)}},
                             AppLocation::QueryEncoding::uriComponent);
}

SessionArgs SessionArgs::from(const RouteMatch &match) {
    return {match.query(u"sessionId"), match.query(u"roadmapId"), match.intQuery(u"stepIndex"),
            match.intQuery(u"satelliteIndex")};
}

// The caller names the page because listening and reading share these arguments; the path must
// match the page wanted, as nothing in the values tells them apart.
QUrl SessionArgs::toLocation(QStringView path) const {
    return AppLocation::make(patternSegments(path),
                             {{u"sessionId"_s, sessionId},
                              {u"roadmapId"_s, roadmapId},
                              {u"stepIndex"_s, numberText(stepIndex)},
                              {u"satelliteIndex"_s, numberText(satelliteIndex)}});
}

FlashcardsArgs FlashcardsArgs::from(const RouteMatch &match) {
    return {match.query(u"mode") == u"cram"_s};
}

// Normal mode has no "mode" item, so its location is plain "/flashcards".
QUrl FlashcardsArgs::toLocation() const {
    return AppLocation::make({u"flashcards"_s},
                             {{u"mode"_s, cram ? std::optional(u"cram"_s) : std::nullopt}});
}
