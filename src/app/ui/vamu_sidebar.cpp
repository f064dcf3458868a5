/*
 * Builds the navigation rail from the current path, the collapsed flag and the toggle flag that
 * configure receives. A change of either flag rebuilds the whole content widget, while a new path
 * only moves the active mark between the existing items. Clicks go to the router or the sidebar
 * cubit and change nothing here directly; the outcome comes back through configure. A tween drives
 * the rail's own width, but the content is laid out at the final width from the start. Texts are
 * bound in one place, so a language change rewrites them without a rebuild.
 */
#include "app/ui/vamu_sidebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/ui/header_controls.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/shell_routes.h"
#include "frame/state/sidebar_cubit.h"
#include "ui/cached_picture.h"
#include "ui/frame_button.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/tween.h"

using namespace Qt::StringLiterals;
namespace Rail = FrameTokens::Sidebar;

namespace {

// A destination: the icon and, expanded, the label; accent content on a soft accent fill
// when active, the fill fading over 200 ms.
class NavItem final : public FrameButton {
public:
    // The fade starts at 0, so an item built for the current route fades in once setActive is
    // called. The icon gets no colour here; restyle at the end supplies it.
    NavItem(const SidebarDestination &destination, bool collapsed)
        : FrameButton({}),
          _route(destination.route.toString()),
          _labelKey(destination.labelKey),
          _collapsed(collapsed),
          _activeness(new Tween(0, QEasingCurve::InOutQuad, this)) {
        setObjectName(u"sidebarItem"_s);
        setProperty("route", _route);
        setFixedHeight(Rail::kItemHeight);
        setLook({.fill =
                     [this](const AppTheme &t, bool hovered) {
                         // Hover shows the accent fill at 0.6 of its strength. The blend then
                         // moves towards the full accent fill, so at activeness 1 hovering makes
                         // no difference.
                         const QColor rest = hovered ? withOpacity(t.colors.accentSoft, 0.6)
                                                     : QColor(Qt::transparent);
                         return lerpColor(rest, t.colors.accentSoft, _activeness->value());
                     },
                 .radius = Rail::kItemRadius,
                 .padding =
                     collapsed ? QMargins() : QMargins(Tokens::Space::kM, 0, Tokens::Space::kM, 0),
                 .spacing = Tokens::Space::kM,
                 .changing = [this] { return _activeness->isRunning(); }});
        _icon = new FrameIcon(destination.icon, Rail::kIconSize, {});
        // The collapsed form has no label at all, so _label stays null and the code below tests it
        // before use.
        if (collapsed) {
            setFixedWidth(Rail::kItemHeight + Tokens::Space::kXs);
            add(_icon, 0, Qt::AlignCenter);
        } else {
            add(_icon);
            _label = new ThemedLabel(QString(), TextRole::labelLarge);
            _label->setObjectName(u"sidebarItemLabel"_s);
            add(_label, 1);
        }
        connect(_activeness, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
        restyle();
    }

    [[nodiscard]] const QString &route() const { return _route; }

    // In the table in force: the label, or the tooltip of the collapsed icon.
    void word() {
        const QString label = Transloco::tr(_labelKey);
        setAccessibleName(label);
        if (_collapsed) setToolTip(label);
        if (_label) _label->setText(label);
    }

    void setActive(bool active) {
        // A fresh item is already inactive, so without _styled a first call with false would
        // return here and leave the "active" property unset.
        if (_active == active && _styled) return;
        _active = active;
        _styled = true;
        setProperty("active", active);
        _activeness->animateTo(active ? 1 : 0, Rail::kItemColor);
        restyle();
    }

private:
    void restyle() {
        const bool active = _active;
        // The picker holds a copy of the flag, not the item, so a change of state has to install
        // new pickers through restyle.
        const auto content = [active](const AppTheme &t) {
            return active ? t.colors.accentText : t.colors.textMuted;
        };
        _icon->setColorPicker(content);
        if (_label) {
            _label->setWeight(active ? 700 : 400);
            _label->setColorPicker(content);
        }
    }

    QString _route;
    const char *_labelKey;
    bool _collapsed;
    Tween *_activeness;
    FrameIcon *_icon = nullptr;
    ThemedLabel *_label = nullptr;
    bool _active = false;
    bool _styled = false;
};

}  // namespace

// The order here is the order on the rail. A route may carry a query, as the hard words entry
// does, so clicks parse the text as a location instead of treating it as a bare path.
const QList<SidebarDestination> &VamuSidebar::destinations() {
    static const QList<SidebarDestination> list = {
        {"nav.home", Icon::home, u"/dashboard"},
        {"nav.roadmap", Icon::accountTree, u"/roadmap"},
        {"nav.hard_words", Icon::warning, u"/flashcards?mode=cram"},
        {"nav.flashcards", Icon::layers, u"/flashcards"},
        {"nav.vocabulary", Icon::spellcheck, u"/vocabulary"},
        {"nav.tutor", Icon::school, u"/tutor"},
    };
    return list;
}

const SidebarDestination &VamuSidebar::settingsDestination() {
    static const SidebarDestination settings{"nav.settings", Icon::settings, u"/settings"};
    return settings;
}

VamuSidebar::VamuSidebar(FrameServices services, QWidget *parent)
    : QWidget(parent),
      _services(services),
      _width(new Tween(Rail::kExpandedWidth, QEasingCurve::InOutCubic, this)) {
    setObjectName(u"vamuSidebar"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(Rail::kExpandedWidth);
    // While the width moves, the content must be placed again, because in a right-to-left layout
    // its x depends on the current width.
    connect(_width, &Tween::valueChanged, this, [this](qreal width) {
        setFixedWidth(qRound(width));
        placeContent();
    });
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { guardSlot(u"Sidebar", [this] { _texts.apply(); }); });
}

// Reports the current width, which the tween keeps fixed, so the hint agrees with the rail in the
// middle of an animation too.
QSize VamuSidebar::sizeHint() const { return {width(), 600}; }

int VamuSidebar::targetWidth() const {
    return _collapsed ? Rail::kCollapsedWidth : Rail::kExpandedWidth;
}

QList<FrameButton *> VamuSidebar::items() const { return _items; }

// The shell calls this on each resize in the desktop layout, so unchanged flags must not rebuild
// anything.
void VamuSidebar::configure(const QString &currentPath, bool collapsed, bool showToggle) {
    // Both tests compare with the old fields and must come before the assignments below. The first
    // call always builds, but does not count as a width change, so the rail appears at its target
    // width without an animation.
    const bool shapeChanged = !_built || collapsed != _collapsed || showToggle != _showToggle;
    const bool widthChanged = _built && collapsed != _collapsed;
    _currentPath = currentPath;
    _collapsed = collapsed;
    _showToggle = showToggle;
    if (shapeChanged) rebuild();
    // Going from expanded to collapsed animates from 248 to 76. A call with the same flag during
    // that run, for instance after a route change, leaves the animation alone instead of jumping
    // to its end.
    if (widthChanged)
        _width->animateTo(targetWidth(), Rail::kResize);
    else if (!_width->isRunning())
        _width->jumpTo(targetWidth());
    for (FrameButton *item : _items) {
        // The cast holds because rebuild puts nothing but NavItem objects into _items. After a
        // rebuild the items are new and inactive, so this loop is what marks the current one.
        auto *nav = static_cast<NavItem *>(item);
        nav->setActive(ShellRoutes::belongsTo(_currentPath, nav->route()));
    }
    placeContent();
}

void VamuSidebar::rebuild() {
    _built = true;
    // Deleting the content deletes the logo, toggle and items with it. The bindings, the item list
    // and the toggle pointer all refer to those widgets and are reset before new ones are made.
    delete _content;
    _texts.clear();
    _items.clear();
    _toggle = nullptr;
    _content = new QWidget(this);
    _content->setObjectName(u"sidebarContent"_s);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(Rail::kPadding, Rail::kPadding + Tokens::Space::kXs, Rail::kPadding,
                               Rail::kPadding);
    column->setSpacing(Tokens::Space::kXs);
    // The empty alignment lets expanded items fill the column's width; collapsed ones keep their
    // fixed width and are centred.
    const Qt::Alignment across = _collapsed ? Qt::AlignHCenter : Qt::Alignment();

    // Header: the logo, and the toggle beside it (expanded) or below it (collapsed).
    auto *logo = new FrameButton({.fill = hoverFill(),
                                  .radius = Rail::kItemRadius,
                                  .padding = QMargins(Tokens::Space::kXs, Tokens::Space::kXs,
                                                      Tokens::Space::kS, Tokens::Space::kXs),
                                  .spacing = Tokens::Space::kS});
    logo->setObjectName(u"sidebarLogo"_s);
    // Bound rather than set once, so that the language notifier can apply the name again.
    _texts.bind(logo, [](FrameButton *named) {
        named->setAccessibleName(Transloco::tr("sidebar.home_semantics"));
    });
    logo->add(brandLogo(Rail::kLogoSize));
    if (!_collapsed) {
        auto *word = new ThemedLabel(u"Vamu"_s, TextRole::headlineSmall);
        word->setObjectName(u"sidebarWordmark"_s);
        logo->add(word, 1);
    }
    AppRouter *router = &_services.router;
    connect(logo, &QAbstractButton::clicked, this, [router] {
        guardSlot(u"Sidebar", [router] { router->go(locationOf(RoutePaths::kDashboard)); });
    });
    // Without a toggle, _toggle keeps the null set above, and that is what toggle() returns on a
    // collapsed route.
    if (_showToggle) {
        _toggle = new FrameButton(
            {.fill =
                 [](const AppTheme &t, bool hovered) {
                     return hovered ? t.colors.accentSoft : t.colors.glassFillMuted;
                 },
             .border = [](const AppTheme &t, bool) { return t.colors.borderSubtle; },
             .radius = Tokens::Radius::kSmall});
        _toggle->setObjectName(u"sidebarToggle"_s);
        _toggle->setFixedSize(Rail::kToggleSize, Rail::kToggleSize);
        // Chevrons point the reading way round in a right-to-left layout.
        _toggle->add(new FrameIcon(_collapsed ? Icon::chevronRight : Icon::chevronLeft, 20,
                                   [](const AppTheme &t) { return t.colors.textSecondary; }),
                     0, Qt::AlignCenter);
        // The key is chosen once per build. That is enough, because a change of the collapsed flag
        // builds a new toggle.
        _texts.bind(_toggle,
                    [key = _collapsed ? "sidebar.expand" : "sidebar.collapse"](FrameButton *named) {
                        const QString label = Transloco::tr(key);
                        named->setAccessibleName(label);
                        named->setToolTip(label);
                    });
        SidebarCubit *sidebar = &_services.sidebar;
        connect(_toggle, &QAbstractButton::clicked, this,
                [sidebar] { guardSlot(u"Sidebar", [sidebar] { sidebar->toggle(); }); });
    }
    if (_collapsed) {
        column->addWidget(logo, 0, Qt::AlignHCenter);
        if (_toggle) column->addWidget(_toggle, 0, Qt::AlignHCenter);
    } else {
        auto *head = new QHBoxLayout;
        head->setSpacing(Tokens::Space::kS);
        head->addWidget(logo, 1);
        if (_toggle) head->addWidget(_toggle, 0, Qt::AlignVCenter);
        column->addLayout(head);
    }
    column->addSpacing(Tokens::Space::kL);

    // The destinations scroll when the window is short.
    auto *list = new QWidget;
    list->setObjectName(u"sidebarDestinations"_s);
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(Tokens::Space::kXs);
    // Shared by the six destinations and the settings item: it binds the wording and sends a click
    // to the item's route.
    const auto navigateTo = [this, router](NavItem *item) {
        _texts.bind(item, [](NavItem *named) { named->word(); });
        connect(item, &QAbstractButton::clicked, this, [router, route = item->route()] {
            guardSlot(u"Sidebar", [router, &route] { router->go(AppLocation::fromText(route)); });
        });
    };
    for (const SidebarDestination &destination : destinations()) {
        auto *item = new NavItem(destination, _collapsed);
        navigateTo(item);
        _items.append(item);
        listColumn->addWidget(item, 0, across);
    }
    // Takes up spare height, so the items stay together at the top of a tall window.
    listColumn->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"sidebarScroll"_s);
    scroll->setWidget(list);
    // Lets the list grow to the viewport's size, which gives the stretch above its room and the
    // expanded items their full width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    // The viewport and the list must not fill their own background, or they would cover the
    // gradient painted by the rail. QScrollArea::setWidget turns the fill on for the widget it
    // receives, so switching it off has to come after that call.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // Footer: settings and the theme switch, stacked when collapsed.
    auto *settings = new NavItem(settingsDestination(), _collapsed);
    navigateTo(settings);
    // Appended after the loop, which keeps settings last in items().
    _items.append(settings);
    auto *theme = new HeaderThemeSwitcher(_services.theme);
    if (_collapsed) {
        column->addWidget(settings, 0, Qt::AlignHCenter);
        column->addWidget(theme, 0, Qt::AlignHCenter);
    } else {
        auto *foot = new QHBoxLayout;
        foot->setSpacing(Tokens::Space::kS);
        foot->addWidget(settings, 1);
        foot->addWidget(theme, 0, Qt::AlignVCenter);
        column->addLayout(foot);
    }
    // A child created once its parent is visible stays hidden until it is shown, which is the case
    // for rebuilds after the first display.
    _content->show();
}

void VamuSidebar::placeContent() {
    // A resize can arrive before the first configure, when there is no content yet.
    if (!_content) return;
    // Laid out at the width it is heading for, from the leading edge; the rest is clipped.
    const int width = targetWidth();
    // Right to left, the right edges are kept together. Expanding to 248 with the rail at 100
    // gives x = -148, so the left part is clipped; collapsing to 76 from 248 starts at x = 172.
    const int x = layoutDirection() == Qt::RightToLeft ? this->width() - width : 0;
    _content->setGeometry(x, 0, width, height());
}

void VamuSidebar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeContent();
}

void VamuSidebar::paintEvent(QPaintEvent *) {
    const bool dark = Theme::isDark();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The colour is read once for both the cache key and the drawing. Anything else the drawing
    // comes to depend on, apart from the size, belongs in the key too, or an old picture would be
    // reused.
    const QColor edgeColour = Theme::colors().borderSubtle;
    // The rail's gradient is blended span by span: it is drawn once per size and theme, and at
    // each width of a collapse as it stands.
    paintCachedPicture(
        *this, u"sidebar:%1/%2/%3"_s.arg(dark).arg(rightToLeft).arg(edgeColour.rgba(), 8, 16),
        [&](QPainter &painter) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            QLinearGradient gradient(0, 0, 0, height());
            gradient.setColorAt(0, dark ? Rail::kDarkTop : Rail::kLightTop);
            gradient.setColorAt(1, dark ? Rail::kDarkBottom : Rail::kLightBottom);
            painter.fillRect(rect(), gradient);
            // The one-pixel line sits on the side facing the page: at width 248 that is x = 247
            // left to right, and 0 right to left.
            const int edge = rightToLeft ? 0 : width() - 1;
            painter.fillRect(QRect(edge, 0, 1, height()), edgeColour);
        },
        std::nullopt, _width->isRunning());
}

#include "moc_vamu_sidebar.cpp"
