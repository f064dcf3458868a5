// Every route of the router as the application shows it: a visitor's view of the public
// routes, a signed-in learner's of the others. A route without its screen shows its
// placeholder page until the screen exists.
#include "../scene.h"
#include "frame/router/routes.h"

using namespace Qt::StringLiterals;

namespace {

bool isPublic(QStringView pattern) {
    return pattern == RoutePaths::kRoot || pattern == RoutePaths::kHome ||
           pattern == RoutePaths::kWelcome || pattern == RoutePaths::kLogin ||
           pattern == RoutePaths::kSignup || pattern == RoutePaths::kSignupEmail ||
           pattern == RoutePaths::kForgotPassword || pattern == RoutePaths::kVerifyEmail;
}

// "/" is "root"; "/signup/email" is "signup-email"; parameters are left out.
QString nameOf(QStringView pattern) {
    if (pattern == u"/") return u"root"_s;
    QStringList parts;
    for (QStringView part : pattern.split(u'/', Qt::SkipEmptyParts))
        if (!part.startsWith(u':')) parts.append(part.toString());
    return parts.join(u'-');
}

QUrl sampleLocation(QStringView pattern) {
    if (pattern == RoutePaths::kConversation)
        return ConversationArgs{u"scenario-1"_s, std::nullopt, std::nullopt, std::nullopt}
            .toLocation();
    return locationOf(pattern);
}

const SceneRegistrar routes([](QList<Scene> &scenes) {
    for (const RouteDefinition &route : appRoutes()) {
        if (!route.hasScreen) continue;
        scenes.append(
            {.name = u"route-"_s + nameOf(route.pattern),
             .session = isPublic(route.pattern) ? SceneSession::SignedOut : SceneSession::Learner,
             .location = sampleLocation(route.pattern)});
    }
    // The guest's welcome conversation is the tutor route for a visitor.
    scenes.append({.name = u"route-tutor-guest"_s,
                   .session = SceneSession::SignedOut,
                   .location = TutorArgs::guestWelcome(u"en"_s, u"es"_s).toLocation()});
});

}  // namespace
