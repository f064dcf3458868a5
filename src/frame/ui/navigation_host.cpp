#include "frame/ui/navigation_host.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "frame/router/app_router.h"
#include "frame/ui/placeholder_page.h"
#include "ui/animated_widget.h"
#include "ui/motion.h"
#include "ui/painting/beneath.h"
#include "ui/style/tokens.h"
#include "ui/tween.h"

using namespace Qt::StringLiterals;

namespace {

constexpr const char *kRouteLocationProperty = "routeLocation";
constexpr QLatin1StringView kFlightName("sharedElementFlight");

QWidget *taggedIn(QWidget *screen, const QVariant &tag) {
    for (QWidget *candidate : screen->findChildren<QWidget *>())
        if (candidate->property(NavigationHost::kSharedElement) == tag) return candidate;
    return nullptr;
}

// Flies a still picture of each tagged view of the page going out to its counterpart on the
// page coming in; the counterpart shows only once the picture has landed.
void flySharedElements(QWidget *host, QWidget *from, QWidget *to,
                       std::chrono::milliseconds duration) {
    if (!from || !to || duration.count() == 0) return;
    // The page coming in has just been shown: lay it out to know where its views land.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget *source : from->findChildren<QWidget *>()) {
        const QVariant tag = source->property(NavigationHost::kSharedElement);
        if (!tag.isValid() || !source->isVisible()) continue;
        QWidget *target = taggedIn(to, tag);
        if (!target) continue;
        const QRectF start(source->mapTo(host, QPoint(0, 0)), source->size());
        // Where the view will be once its page has come in, wherever the page starts from.
        const QRectF end(target->mapTo(to->parentWidget(), QPoint(0, 0)), target->size());
        auto *flight = new QLabel(host);
        flight->setObjectName(kFlightName);
        flight->setAttribute(Qt::WA_TransparentForMouseEvents);
        flight->setScaledContents(true);
        flight->setPixmap(source->grab());
        flight->setGeometry(start.toRect());
        flight->show();
        flight->raise();
        auto *hidden = new QGraphicsOpacityEffect(target);
        hidden->setOpacity(0);
        target->setGraphicsEffect(hidden);
        const QPointer<QWidget> landing = target;
        auto *path = new Tween(0, QEasingCurve::InOutCubic, flight);
        QObject::connect(path, &Tween::valueChanged, flight, [flight, start, end](qreal t) {
            const QPointF topLeft = start.topLeft() + (end.topLeft() - start.topLeft()) * t;
            const QSizeF size = start.size() + (end.size() - start.size()) * t;
            flight->setGeometry(QRectF(topLeft, size).toRect());
        });
        QObject::connect(path, &Tween::finished, flight, [flight, landing] {
            if (landing) landing->setGraphicsEffect(nullptr);
            flight->hide();
            flight->deleteLater();
        });
        path->animateTo(1, duration);
    }
}

// Marks its page's frame once the frame has been painted: until then the window has never
// shown the page, whatever it holds where the page lies.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget *frame) : QObject(frame) { frame->installEventFilter(this); }
    static bool seen(const QWidget &frame) { return frame.property(kPainted).toBool(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            watched->setProperty(kPainted, true);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    static constexpr const char *kPainted = "pagePainted";
};

}  // namespace

// A picture standing in for the pages a page coming in covers: each frame of the way in paints
// it rather than those pages again. A page sliding in moves over it. A page fading in lies
// beneath it while it fades out: the page is painted straight into the window, not into a
// picture of its own first at every frame, and as every page fills its background the two
// blend alike. With nothing covered it is the background alone. It stays where it was taken in
// the window, should the host move or change size as the page comes in (a bar beside it shown
// or hidden for the new page); what it does not cover shows the background.
class NavigationHost::CoveredPicture final : public QWidget {
public:
    CoveredPicture(QImage picture, QColor background, QWidget *parent)
        : QWidget(parent),
          _picture(std::move(picture)),
          _takenAt(parent->mapTo(parent->window(), QPoint(0, 0))),
          _background(background) {
        setObjectName(u"coveredPicture"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setShown(1.0);
    }

    // How much of it shows, from 0 to 1.
    void setShown(qreal shown) {
        _shown = std::clamp(shown, 0.0, 1.0);
        setAttribute(Qt::WA_OpaquePaintEvent,
                     _shown >= 1.0 && opaqueFitsRatio(_picture.devicePixelRatio()));
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        if (_shown <= 0.0) return;
        QPainter painter(this);
        painter.setOpacity(_shown);
        const QRect area = event->rect();
        const QRect picture(_takenAt - mapTo(window(), QPoint(0, 0)),
                            (QSizeF(_picture.size()) / _picture.devicePixelRatio()).toSize());
        for (const QRect &uncovered : QRegion(area) - QRegion(picture))
            painter.fillRect(uncovered, _background);
        const QRect shown = area & picture;
        if (shown.isEmpty()) return;
        const qreal ratio = _picture.devicePixelRatio();
        if (_shown >= 1.0) painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(shown, _picture,
                          QRectF(QPointF(shown.topLeft() - picture.topLeft()) * ratio,
                                 QSizeF(shown.size()) * ratio));
    }

private:
    QImage _picture;
    QPoint _takenAt;  // in the window
    QColor _background;
    qreal _shown = 1.0;
};

std::optional<QUrl> NavigationHost::routeLocationOf(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant location = w->property(kRouteLocationProperty);
        if (location.isValid()) return location.toUrl();
    }
    return std::nullopt;
}

struct NavigationHost::Page {
    quint64 key = 0;
    PageTransition transition = PageTransition::Standard;
    QPointer<QWidget> frame;
    QPointer<QWidget> screen;
    std::unique_ptr<PageScope> scope = std::make_unique<PageScope>();
    // Fading in beneath the picture of what it covers, rather than through a graphics effect.
    bool veiled = false;
    // Frames of a running transition, on the motion clock; owned by the frame.
    QPointer<FrameDriver> frames;
    // The way it is going and how long it takes, in milliseconds.
    TransitionDirection direction = TransitionDirection::In;
    double total = 0;

    // How far along its way it is now, from 0 to 1 and beyond once its time is up. It runs one
    // frame ahead: the very start of a way in shows nothing of a page coming in, and would cost
    // a frame and the wait for the next before the page shows at all.
    [[nodiscard]] double progress() const {
        const auto lead = static_cast<double>(Tokens::Duration::kFrame.count());
        return frames ? (static_cast<double>(frames->elapsedMs()) + lead) / total : 1.0;
    }

    ~Page() {
        // The screen goes first; its page-scoped holders after it.
        delete frame;
    }
};

NavigationHost::NavigationHost(AppRouter &router, const RouteFactories &factories,
                               RouteContext context, QWidget *parent)
    : QWidget(parent), _router(router), _factories(factories), _context(context) {
    setObjectName(u"navigationHost"_s);
    connect(&router, &AppRouter::stackChanged, this, &NavigationHost::sync);
    sync();
}

NavigationHost::~NavigationHost() {
    _leaving.clear();
    while (!_pages.empty()) _pages.pop_back();
}

QWidget *NavigationHost::currentScreen() const {
    return _pages.empty() ? nullptr : _pages.back()->screen.data();
}

void NavigationHost::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    for (const auto *pages : {&_pages, &_leaving}) {
        for (const auto &page : *pages) {
            if (!page->frame) continue;
            // A page on its way is placed at once where it is along the way across the new
            // width: kept where it was in the host, a page sliding in as a bar beside the host
            // goes would jump into view by the bar's width and back at its next frame.
            if (page->frames)
                place(*page, transitionFrame(page->transition, page->direction, page->progress()));
            else
                page->frame->setGeometry(rect());
        }
    }
    if (_still) _still->setGeometry(rect());
}

void NavigationHost::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    // Its picture stays where it was in the window, not where the host moved it.
    if (_still) _still->update();
}

QWidget *NavigationHost::makeScreen(const RouteEntry &entry, PageScope &scope) {
    if (entry.error) return new PlaceholderPage(u"Navigation failed"_s, *entry.error);
    if (!entry.match)
        return new PlaceholderPage(u"Page not found"_s, AppLocation::text(entry.location));
    try {
        if (const RouteFactory *factory = _factories.find(entry.match->pattern))
            return (*factory)(*entry.match, _context, scope);
    } catch (const std::exception &error) {
        const QString text = describeException(error);
        diag::print(u"Router",
                    u"Could not open "_s + AppLocation::text(entry.location) + u": " + text);
        return new PlaceholderPage(u"This page could not be opened"_s, text);
    }
    const QString location = AppLocation::text(entry.location);
    return new PlaceholderPage(entry.match->pattern,
                               location == entry.match->pattern ? u"Coming soon"_s : location);
}

std::unique_ptr<NavigationHost::Page> NavigationHost::makePage(const RouteEntry &entry) {
    auto page = std::make_unique<Page>();
    page->key = entry.key;
    if (entry.match) {
        for (const RouteDefinition &route : appRoutes())
            if (route.pattern == entry.match->pattern) page->transition = route.transition;
    }
    auto *frame = new QWidget(this);
    frame->setObjectName(u"page"_s);
    frame->setProperty(kRouteLocationProperty, entry.location);
    new FirstPaint(frame);
    frame->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    page->frame = frame;
    page->screen = makeScreen(entry, *page->scope);
    layout->addWidget(page->screen);
    frame->setGeometry(rect());
    frame->hide();
    return page;
}

void NavigationHost::sync() {
    try {
        settle();
        std::vector<std::unique_ptr<Page>> next;
        bool topIsNew = false;
        for (const RouteEntry &entry : _router.stack()) {
            auto found = std::find_if(_pages.begin(), _pages.end(),
                                      [&](const auto &page) { return page->key == entry.key; });
            topIsNew = found == _pages.end();
            if (topIsNew) {
                next.push_back(makePage(entry));
            } else {
                next.push_back(std::move(*found));
                _pages.erase(found);
            }
        }
        std::vector<std::unique_ptr<Page>> removed = std::move(_pages);
        _pages = std::move(next);
        for (const auto &page : _pages) page->frame->raise();
        Page &top = *_pages.back();
        if (topIsNew) {
            // What it replaces, or the page it covers, is where the shared views fly from.
            QWidget *below = !removed.empty()    ? removed.back()->screen.data()
                             : _pages.size() > 1 ? _pages[_pages.size() - 2]->screen.data()
                                                 : nullptr;
            // What it replaces stays visible below it until it is in.
            for (auto &page : removed) {
                page->frame->stackUnder(top.frame);
                _leaving.push_back(std::move(page));
            }
            animate(top, TransitionDirection::In);
            flySharedElements(
                this, below, top.screen,
                Motion::duration(transitionDuration(top.transition, TransitionDirection::In)));
            // After the flights have taken their pictures of the page going out.
            showStill(top);
        } else {
            top.frame->show();
            place(top, {});
            for (auto &page : removed) {
                page->frame->raise();
                Page &leaving = *page;
                _leaving.push_back(std::move(page));
                animate(leaving, TransitionDirection::Back);
            }
            if (removed.empty() && _leaving.empty()) settle();
        }
    } catch (const std::exception &error) {
        diag::print(u"Router", u"Navigation failed: "_s + describeException(error));
    }
}

void NavigationHost::animate(Page &page, TransitionDirection direction) {
    page.frame->show();
    const auto duration = Motion::duration(transitionDuration(page.transition, direction));
    if (duration.count() == 0) {
        place(page, transitionFrame(page.transition, direction, 1.0));
        settle();
        return;
    }
    page.veiled = direction == TransitionDirection::In && page.transition == PageTransition::Fade;
    page.direction = direction;
    page.total = static_cast<double>(duration.count());
    Page *target = &page;
    auto driver = std::make_shared<QPointer<FrameDriver>>();
    *driver = new FrameDriver(page.frame, [this, target, driver] {
        if (!*driver) return;
        const double progress = target->progress();
        place(*target, transitionFrame(target->transition, target->direction, progress));
        if (progress >= 1.0) {
            (*driver)->setWanted(false);
            // Not from inside the frame: settling deletes what the frame belongs to.
            QTimer::singleShot(0, this, &NavigationHost::settle);
        }
    });
    page.frames = *driver;
    place(page, transitionFrame(page.transition, direction, page.progress()));
    page.frames->setWanted(true);
}

void NavigationHost::place(Page &page, const TransitionFrame &frame) {
    if (!page.frame) return;
    page.frame->setGeometry(rect().translated(qRound(frame.offset * width()), 0));
    if (page.veiled) {
        _veilShown = 1.0 - frame.opacity;
        if (_still) _still->setShown(_veilShown);
        return;
    }
    if (frame.opacity >= 1.0) {
        page.frame->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(page.frame->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(page.frame);
        page.frame->setGraphicsEffect(effect);
    }
    effect->setOpacity(frame.opacity);
}

void NavigationHost::showStill(Page &top) {
    if (!top.frames) return;
    std::vector<QWidget *> covered;
    if (isVisible()) {
        for (const auto *pages : {&_pages, &_leaving}) {
            for (const auto &page : *pages)
                if (page.get() != &top && page->frame && page->frame->isVisible())
                    covered.push_back(page->frame);
        }
    }
    if (covered.empty() && !top.veiled) return;
    const QColor background = palette().color(QPalette::Window);
    QImage picture;
    if (!covered.empty()) {
        // The window's last frame where it has one and has shown the pages; else the pages
        // painted once into a picture.
        const bool shown = std::all_of(covered.begin(), covered.end(), [](const QWidget *frame) {
            return FirstPaint::seen(*frame);
        });
        if (shown) picture = shownPicture(*this, &_stillMemory);
        // The host's area, wherever the page coming in starts from (a sliding one off to the
        // side).
        if (picture.isNull())
            picture = pictureBeneath(*top.frame, rect().translated(-top.frame->pos()), background)
                          .picture;
    }
    auto *still = new CoveredPicture(std::move(picture), background, this);
    still->setGeometry(rect());
    if (top.veiled) {
        still->setShown(_veilShown);
        still->raise();
        // Views flying to the page coming in stay above it.
        for (QWidget *flight : findChildren<QWidget *>(kFlightName, Qt::FindDirectChildrenOnly))
            flight->raise();
    } else {
        still->stackUnder(top.frame);
    }
    still->show();
    _still = still;
    for (QWidget *frame : covered) frame->hide();
}

void NavigationHost::settle() {
    delete _still;
    for (const auto &page : _pages) {
        delete page->frames;
        page->veiled = false;
    }
    _leaving.clear();
    if (_pages.empty()) return;
    for (const auto &page : _pages) {
        const bool isTop = page == _pages.back();
        place(*page, {});
        page->frame->setVisible(isTop);
    }
}

#include "moc_navigation_host.cpp"
