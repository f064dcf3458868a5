#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>

#include "frame/router/redirect.h"
#include "frame/router/routes.h"

class AuthBloc;
class PushCompletion;
class UserProfileCubit;

// One page of the navigation stack.
struct RouteEntry {
    // Unique for the life of the router: a page keeps its widget while its key stays.
    quint64 key = 0;
    QUrl location;
    // Nothing when no route matches the location.
    std::optional<RouteMatch> match;
    // Set when the location could not be resolved (too many redirects).
    std::optional<QString> error;
};

// The navigation stack of the application. Every navigation and every change of the
// sign-in state or the learner profile runs the global redirect; the stack's top is what
// the window shows. Widgets follow stackChanged; nothing here knows about widgets.
class AppRouter final : public QObject {
    Q_OBJECT
public:
    AppRouter(AuthBloc &auth, UserProfileCubit &profile,
              QUrl initialLocation = locationOf(RoutePaths::kRoot), QObject *parent = nullptr);
    ~AppRouter() override;

    [[nodiscard]] const QList<RouteEntry> &stack() const { return _stack; }
    [[nodiscard]] const RouteEntry &top() const { return _stack.constLast(); }
    // The current location with its query.
    [[nodiscard]] QUrl location() const { return top().location; }

    // Replaces the whole stack with the (redirected) location.
    void go(const QUrl &location, QVariant extra = {});
    // Stacks the (redirected) location on the current page; completes with the value the
    // page is popped with (an invalid QVariant when it is popped without one or replaced).
    QCoro::Task<QVariant> push(QUrl location, QVariant extra = {});
    [[nodiscard]] bool canPop() const { return _stack.size() > 1; }
    // Removes the top page; nothing when it is the only one.
    void pop(QVariant result = {});

Q_SIGNALS:
    // After every change of the stack.
    void stackChanged();

private:
    RouteEntry makeEntry(const QUrl &location, QVariant extra);
    // Re-runs the redirect for the current top page.
    void refresh();
    void replaceStack(RouteEntry entry);
    void finish(quint64 key, const QVariant &result);

    AuthBloc &_auth;
    UserProfileCubit &_profile;
    QList<RouteEntry> _stack;
    QList<QPair<quint64, std::shared_ptr<PushCompletion>>> _completions;
    quint64 _nextKey = 0;
};
