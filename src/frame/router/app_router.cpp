/*
 * Keeps the page stack and ties each pushed page to the coroutine waiting for its result.
 * Locations are resolved through the redirect before they become entries, and the entry's key
 * links it to its completion. The stack is never empty: the constructor adds the first entry,
 * pop() refuses to remove the last one, and replacing puts a new entry in. top() relies on this.
 */
#include "frame/router/app_router.h"

#include <QCoro/QCoroSignal>

#include "account/auth_bloc.h"
#include "account/user_profile_cubit.h"
#include "frame/router/push_completion.h"

AppRouter::AppRouter(AuthBloc &auth, UserProfileCubit &profile, QUrl initialLocation,
                     QObject *parent)
    : QObject(parent), _auth(auth), _profile(profile) {
    _stack.append(makeEntry(initialLocation, {}));
    connect(&auth, &AuthBloc::stateChanged, this, &AppRouter::refresh);
    connect(&profile, &UserProfileCubit::stateChanged, this, &AppRouter::refresh);
}

AppRouter::~AppRouter() {
    // Taken out of the member first, so that code woken by a completion cannot change the list
    // being walked.
    const auto completions = std::move(_completions);
    for (const auto &[key, completion] : completions) completion->complete({});
}

RouteEntry AppRouter::makeEntry(const QUrl &location, QVariant extra) {
    const Resolution resolution = resolveLocation(_auth.state(), _profile.state(), location);
    RouteEntry entry;
    entry.key = ++_nextKey;
    entry.location = resolution.location;
    entry.error = resolution.error;
    if (!entry.error) {
        // A redirect drops the extra value: it was meant for the page asked for.
        if (resolution.redirects > 0) extra = {};
        entry.match = matchRoute(resolution.location, std::move(extra));
    }
    return entry;
}

void AppRouter::replaceStack(RouteEntry entry) {
    // The new stack is in place before the old pages finish, so a woken caller already sees the
    // new page.
    const QList<RouteEntry> old = std::exchange(_stack, {std::move(entry)});
    for (const RouteEntry &removed : old) finish(removed.key, {});
    Q_EMIT stackChanged();
}

void AppRouter::go(const QUrl &location, QVariant extra) {
    RouteEntry entry = makeEntry(location, std::move(extra));
    // The same single page stays as it is, with its state.
    if (_stack.size() == 1 && !entry.error && !_stack.first().error &&
        _stack.first().location == entry.location)
        return;
    replaceStack(std::move(entry));
}

QCoro::Task<QVariant> AppRouter::push(QUrl location, QVariant extra) {
    RouteEntry entry = makeEntry(location, std::move(extra));
    auto completion = std::make_shared<PushCompletion>();
    // Registered before stackChanged, since a listener may pop or replace the page at once. The
    // signal would then already have passed, and waiting for it would not end; hence the isDone()
    // check below.
    _completions.append({entry.key, completion});
    _stack.append(std::move(entry));
    Q_EMIT stackChanged();
    if (!completion->isDone()) co_await qCoro(completion.get(), &PushCompletion::completed);
    co_return completion->result();
}

void AppRouter::pop(QVariant result) {
    if (!canPop()) return;
    const RouteEntry removed = _stack.takeLast();
    finish(removed.key, result);
    Q_EMIT stackChanged();
}

// Pages opened by go() or the constructor have no completion, and for them nothing happens.
void AppRouter::finish(quint64 key, const QVariant &result) {
    for (qsizetype i = 0; i < _completions.size(); ++i) {
        if (_completions[i].first != key) continue;
        const std::shared_ptr<PushCompletion> completion = _completions.takeAt(i).second;
        completion->complete(result);
        return;
    }
}

void AppRouter::refresh() {
    const RouteEntry &current = top();
    const Resolution resolution =
        resolveLocation(_auth.state(), _profile.state(), current.location);
    // When the top page has to move, go() replaces the whole stack, so pushes still waiting
    // beneath it complete as well.
    if (resolution.location == current.location && !resolution.error) return;
    go(resolution.location);
}

#include "moc_app_router.cpp"
#include "moc_push_completion.cpp"
