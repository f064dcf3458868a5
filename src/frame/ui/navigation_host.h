#pragma once

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "frame/router/page_transition.h"
#include "frame/ui/route_factory.h"

class AppRouter;
struct RouteEntry;

// Shows the router's stack: one page per entry, made by the route's factory, the top one
// visible. A page keeps its widget (and its state) while its entry stays on the stack and
// is destroyed, with its page-scoped holders, when the entry goes. New pages come in with
// their route's transition; a popped page goes back out the same way. With reduced motion
// every transition shows its last frame at once.
class NavigationHost final : public QWidget {
    Q_OBJECT
public:
    NavigationHost(AppRouter &router, const RouteFactories &factories, RouteContext context,
                   QWidget *parent = nullptr);
    ~NavigationHost() override;

    // The screen of the top page.
    [[nodiscard]] QWidget *currentScreen() const;
    // The location of the page that holds widget; none outside the pages.
    [[nodiscard]] static std::optional<QUrl> routeLocationOf(const QWidget *widget);
    // Pages on the stack (pages still going out are not counted).
    [[nodiscard]] int pageCount() const { return static_cast<int>(_pages.size()); }

    // A view whose property of this name holds a tag flies, as a still picture, from the page
    // going out to the view with the same tag on the page coming in, over the transition.
    static constexpr const char *kSharedElement = "sharedElement";

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct Page;
    class CoveredPicture;

    void sync();
    void settle();
    [[nodiscard]] std::unique_ptr<Page> makePage(const RouteEntry &entry);
    [[nodiscard]] QWidget *makeScreen(const RouteEntry &entry, PageScope &scope);
    void animate(Page &page, TransitionDirection direction);
    void place(Page &page, const TransitionFrame &frame);
    void showStill(Page &top);

    AppRouter &_router;
    const RouteFactories &_factories;
    RouteContext _context;
    std::vector<std::unique_ptr<Page>> _pages;    // in stack order
    std::vector<std::unique_ptr<Page>> _leaving;  // replaced or popped, until their way out ends
    // While a page comes in: a still picture of the pages it covers, which are hidden, beneath
    // a page sliding in or over a page fading in.
    QPointer<CoveredPicture> _still;
    // How much of the picture shows over a page fading in.
    qreal _veilShown = 1.0;
    // The last still picture's memory, copied into again at the next way in once its picture
    // has gone: one window-sized picture stays resident for the host's life.
    QImage _stillMemory;
};
