#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <optional>

#include "frame/router/app_location.h"

// How a page comes in: the toolkit's plain switch, a fade, or a slide from the right.
enum class PageTransition { Standard, Fade, Slide };

struct RouteDefinition {
    QString pattern;  // "/conversation/:id"
    PageTransition transition = PageTransition::Standard;
    // False for paths that only redirect ("/history", "/scenarios", "/onboarding").
    bool hasScreen = true;
};

// The application's routes, in matching order.
[[nodiscard]] const QList<RouteDefinition> &appRoutes();

// A location matched to its route: the path parameters and the query, decoded.
struct RouteMatch {
    QString pattern;
    QUrl location;
    QHash<QString, QString> parameters;
    // A value handed along with the navigation rather than in the location.
    QVariant extra;

    [[nodiscard]] std::optional<QString> parameter(const QString &name) const;
    [[nodiscard]] std::optional<QString> query(QStringView name) const {
        return AppLocation::query(location, name);
    }
    [[nodiscard]] std::optional<int> intQuery(QStringView name) const {
        return AppLocation::intQuery(location, name);
    }
};

// The first route whose pattern matches the location's path; nothing when none does.
[[nodiscard]] std::optional<RouteMatch> matchRoute(const QUrl &location, QVariant extra = {});

// The route paths. Locations with values are made by the argument types below, never by
// joining texts.
namespace RoutePaths {
inline constexpr QStringView kRoot = u"/";
inline constexpr QStringView kHome = u"/home";
inline constexpr QStringView kWelcome = u"/welcome";
inline constexpr QStringView kLogin = u"/login";
inline constexpr QStringView kSignup = u"/signup";
inline constexpr QStringView kSignupEmail = u"/signup/email";
inline constexpr QStringView kForgotPassword = u"/forgot-password";
inline constexpr QStringView kVerifyEmail = u"/verify-email";
inline constexpr QStringView kDashboard = u"/dashboard";
inline constexpr QStringView kSettings = u"/settings";
inline constexpr QStringView kLimitReached = u"/limit-reached";
inline constexpr QStringView kHistory = u"/history";
inline constexpr QStringView kScenarios = u"/scenarios";
inline constexpr QStringView kConversation = u"/conversation/:id";
inline constexpr QStringView kTutor = u"/tutor";
inline constexpr QStringView kListening = u"/listening";
inline constexpr QStringView kReading = u"/reading";
inline constexpr QStringView kFlashcards = u"/flashcards";
inline constexpr QStringView kVocabulary = u"/vocabulary";
// The pronunciation drill, pushed with its words as the navigation's extra value.
inline constexpr QStringView kVocabularyPractice = u"/vocabulary-practice";
inline constexpr QStringView kOnboarding = u"/onboarding";
inline constexpr QStringView kAddLanguage = u"/add-language";
inline constexpr QStringView kRoadmap = u"/roadmap";
}  // namespace RoutePaths

// A location without values.
[[nodiscard]] QUrl locationOf(QStringView path);

// What each route reads from its location; from() parses, toLocation() builds.

struct RootArgs {  // "/" and "/home"
    std::optional<QString> section;
    [[nodiscard]] static RootArgs from(const RouteMatch &match);
};

struct WelcomeArgs {
    std::optional<QString> target;
    // The native language picked: the flow goes on at the target step (a new interface
    // language rebuilds the page from its location).
    std::optional<QString> native;
    [[nodiscard]] static WelcomeArgs from(const RouteMatch &match);
    [[nodiscard]] QUrl toLocation() const;
};

struct SignupArgs {            // "/signup" and "/signup/email"
    bool fromWelcome = false;  // query "source" equals "welcome"
    [[nodiscard]] static SignupArgs from(const RouteMatch &match);
    [[nodiscard]] QUrl toLocation(QStringView path = RoutePaths::kSignup) const;
};

struct VerifyEmailArgs {
    // From the navigation's extra value (a map with "email"), so it stays out of the location.
    QString email;
    [[nodiscard]] static VerifyEmailArgs from(const RouteMatch &match);
    [[nodiscard]] QVariant toExtra() const;
};

struct SettingsArgs {
    std::optional<QString> tab;
    [[nodiscard]] static SettingsArgs from(const RouteMatch &match);
    [[nodiscard]] QUrl toLocation() const;
};

struct ConversationArgs {
    QString id;
    std::optional<QString> roadmapId;
    std::optional<int> stepIndex;
    std::optional<int> satelliteIndex;
    [[nodiscard]] static ConversationArgs from(const RouteMatch &match);
    [[nodiscard]] QUrl toLocation() const;
};

struct TutorArgs {
    bool guest = false;  // query "guest" equals "1"
    // The guest welcome conversation.
    QString intent = QStringLiteral("welcome");
    QString target;
    QString native;
    // The signed-in tutor.
    std::optional<QString> roadmapId;
    std::optional<int> stepIndex;
    std::optional<int> satelliteIndex;
    std::optional<QString> topic;

    [[nodiscard]] static TutorArgs from(const RouteMatch &match);
    [[nodiscard]] static TutorArgs guestWelcome(const QString &native, const QString &target);
    [[nodiscard]] QUrl toLocation() const;
};

struct SessionArgs {  // "/listening" and "/reading"
    std::optional<QString> sessionId;
    std::optional<QString> roadmapId;
    std::optional<int> stepIndex;
    std::optional<int> satelliteIndex;
    [[nodiscard]] static SessionArgs from(const RouteMatch &match);
    [[nodiscard]] QUrl toLocation(QStringView path) const;
};

struct FlashcardsArgs {
    bool cram = false;  // query "mode" equals "cram", exactly
    [[nodiscard]] static FlashcardsArgs from(const RouteMatch &match);
    [[nodiscard]] QUrl toLocation() const;
};
