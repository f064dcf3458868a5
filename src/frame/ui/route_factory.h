#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "frame/router/routes.h"

class AppRouter;
class ServiceRegistry;

// What a route's factory works with: the published services (a factory is the only code
// that looks into them) and the router, which screens get for navigating.
struct RouteContext {
    ServiceRegistry &registry;
    AppRouter &router;
};

// The state holders that live as long as one page. The page closes and deletes them after
// its screen has gone, so a screen never outlives its holders and a holder never reaches a
// destroyed screen.
class PageScope final {
public:
    PageScope() = default;
    ~PageScope();
    PageScope(const PageScope &) = delete;
    PageScope &operator=(const PageScope &) = delete;

    template <typename Holder>
    Holder &own(std::unique_ptr<Holder> holder) {
        Holder *raw = holder.release();
        _release.push_back([raw] {
            if constexpr (requires { raw->close(); }) raw->close();
            delete raw;
        });
        return *raw;
    }

private:
    std::vector<std::function<void()>> _release;
};

// Makes a route's screen from the matched location: resolves the services and holders the
// screen needs, hands page-scoped holders to `scope`, and returns the screen.
using RouteFactory =
    std::function<QWidget *(const RouteMatch &match, RouteContext &context, PageScope &scope)>;

// The factory of each route pattern; a pattern without one shows its placeholder page.
class RouteFactories final {
public:
    void add(const QString &pattern, RouteFactory factory) {
        _factories.insert(pattern, std::move(factory));
    }
    [[nodiscard]] const RouteFactory *find(const QString &pattern) const {
        const auto found = _factories.constFind(pattern);
        return found == _factories.cend() ? nullptr : &*found;
    }

private:
    QHash<QString, RouteFactory> _factories;
};
