/*
 * Turns the settings state, the theme and the window width into a Shape and builds the content
 * anew when that Shape differs from the last one. State signals, resizes and shows all go through
 * render(), which compares, and then rebuild(), which puts the tab view beside a rail or below a
 * tab bar. A click on a tab changes nothing here directly: it sets the active tab in the cubit,
 * and the new state comes back through render(). The header is kept apart from this by
 * followFrame(), so it survives a rebuild.
 */
#include "settings/ui/settings_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/ui/shell_frame.h"
#include "offline/offline_cubit.h"
#include "offline/ui/offline_content_panel.h"
#include "settings/settings_cubit.h"
#include "settings/ui/general_tab.h"
#include "settings/ui/learning_tab.h"
#include "settings/ui/settings_page_kit.h"
#include "settings/ui/storage_tab.h"
#include "ui/glass_container.h"
#include "ui/snack_bar.h"
#include "ui/style/theme.h"
#include "ui/stylish_spinner.h"

using namespace Qt::StringLiterals;
using SettingsRules::TabView;
using SettingsRules::WidthClass;

namespace {

constexpr QStringView kSettingsPageComponent = u"SettingsPage";
constexpr int kContentMaxWidth = 1280;
constexpr int kRailWidth = 260;

// How a tab is presented. The name is not shown to the user; it ends the object names of the tab's
// buttons and view. Pointer and view do not own their text, so they must refer to literals.
struct TabLook {
    const char *labelKey;
    Icon icon;
    QStringView name;
};

// Gives the look for a tab index; an index outside the named ones gets the general look. For
// kStorageTab the name is "storage", which leads to "settingsTabButton_storage" in the tab bar and
// "settingsRail_storage" in the rail.
TabLook lookOf(int index) {
    switch (index) {
        case SettingsRules::kLearningTab:
            return {"settings.tabs.learning", Icon::school, u"learning"};
        case SettingsRules::kStorageTab:
            return {"settings.tabs.storage", Icon::storage, u"storage"};
        case SettingsRules::kAdminTab:
            return {"settings.tabs.admin", Icon::adminPanelSettings, u"admin"};
        case SettingsRules::kDeveloperTab:
            return {"settings.tabs.developer", Icon::bugReport, u"developer"};
        default:
            return {"settings.tabs.general", Icon::manageAccounts, u"general"};
    }
}

// The page's backdrop: deep blues on a diagonal in the dark theme, pale blues from the centre
// in the light one.
class SettingsBackdrop final : public QWidget {
public:
    // Tells Qt not to clear the widget before painting. This holds only while paintEvent() covers
    // the whole rectangle with opaque colours, as both branches do.
    SettingsBackdrop() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        if (Theme::isDark()) {
            QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
            gradient.setColorAt(0, QColor::fromRgb(0xFF0B1026));
            gradient.setColorAt(0.5, QColor::fromRgb(0xFF13204A));
            gradient.setColorAt(1, QColor::fromRgb(0xFF0A1633));
            painter.fillRect(rect(), gradient);
        } else {
            // The centre lies a third of the way down and the radius is 0.8 of the longer side. At
            // 1200 x 900 that is the point (600, 300) with a radius of 960; beyond the radius the
            // last colour goes on.
            QRadialGradient gradient(QPointF(width() / 2.0, height() / 3.0),
                                     std::max(width(), height()) * 0.8);
            gradient.setColorAt(0, QColor::fromRgb(0xFFF5F9FF));
            gradient.setColorAt(0.6, QColor::fromRgb(0xFFE3EEFC));
            gradient.setColorAt(1, QColor::fromRgb(0xFFD3E3F8));
            painter.fillRect(rect(), gradient);
        }
    }
};

}  // namespace

// Takes over the services struct, but the cubits and the router in it are references and must
// outlive the page. Body and layouts have to exist before the first render(), which fills them.
SettingsPage::SettingsPage(SettingsPageServices services, std::optional<QString> tab,
                           QWidget *parent)
    : QWidget(parent), _services(std::move(services)), _tab(std::move(tab)) {
    setObjectName(u"settingsPage"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *backdrop = new SettingsBackdrop;
    outer->addWidget(backdrop);
    auto *column = new QVBoxLayout(backdrop);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _body = new QWidget;
    _body->setObjectName(u"settingsBody"_s);
    column->addWidget(_body, 1);
    // The layout installs itself on the body through its parent argument; later code reaches it by
    // _body->layout().
    new QVBoxLayout(_body);
    _body->layout()->setContentsMargins(0, 0, 0, 0);
    // Installed on the page and not on the content, which rebuild() throws away.
    SnackBarHost::install(this);

    connect(&_services.settings, &SettingsCubit::stateChanged, this,
            [this](const SettingsState &state) {
                guardSlot(kSettingsPageComponent, [&] { render(state); });
            });
    connect(&_services.settings, &SettingsCubit::storageCleared, this,
            [this](bool includedDownloads, const std::optional<QString> &failure) {
                guardSlot(kSettingsPageComponent,
                          [&] { onStorageCleared(includedDownloads, failure); });
            });
    // A new language or theme makes every view of the page again at once.
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this, [this] {
        guardSlot(kSettingsPageComponent, [&] {
            // Shape holds no language, so after a language change it would compare equal and the
            // old texts would stay. Dropping it forces the rebuild.
            _shape.reset();
            render(_services.settings.state());
        });
    });
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        // No reset is needed here, because the dark flag is part of Shape.
        guardSlot(kSettingsPageComponent, [&] { render(_services.settings.state()); });
    });
    // _shape is still empty, so this call builds the first content.
    render(_services.settings.state());
}

// Measures the top-level window and not the page, so the width class does not depend on how much
// room a surrounding frame leaves. Without a parent the page is its own window.
int SettingsPage::windowWidth() const { return window() ? window()->width() : width(); }

// Collects what decides how the content is built. A new value that the content depends on belongs
// in here, otherwise its change does not lead to a rebuild.
SettingsPage::Shape SettingsPage::currentShape() const {
    const SettingsState &state = _services.settings.state();
    return {state.activeTabIndex, state.isAdmin,   state.isTester,
            state.isLoading,      Theme::isDark(), SettingsRules::widthClassOf(windowWidth())};
}

// Ignores the state passed in and reads the cubit's current one through currentShape(). An equal
// Shape ends the call, so dragging a window edge within one width class costs a comparison and
// keeps the views with their scroll positions and input.
void SettingsPage::render(const SettingsState &) {
    const Shape shape = currentShape();
    if (_shape && *_shape == shape) return;
    // Stored before rebuild(), which reads it, and so that a nested render() with the same Shape
    // returns at once.
    _shape = shape;
    _widthClass = shape.widthClass;
    rebuild();
}

// A resize can cross into another width class, so the Shape is checked before the bar is placed:
// render() may just have removed or made it.
void SettingsPage::resizeEvent(QResizeEvent *) {
    followFrame();
    render(_services.settings.state());
    if (auto *bar = _body->findChild<QWidget *>(u"settingsBottomBar"_s)) {
        // The bar is in no layout and has to be placed by hand, 20 px from the sides and the
        // bottom and 64 px high. In a body of 400 x 800 it sits at (20, 716) and is 360 wide.
        // rebuild() uses the same numbers, so change both together.
        bar->setGeometry(20, _body->height() - 20 - 64, _body->width() - 40, 64);
        bar->raise();
    }
}

// The constructor may have run before the page had its final window, so the frame and the width
// class are checked again once it is shown.
void SettingsPage::showEvent(QShowEvent *) {
    followFrame();
    render(_services.settings.state());
}

// Keeps one rule: a header exists exactly when the page is outside an active shell and a maker was
// given. When this already holds nothing is done, so it can be called on each resize and show. A
// maker that is set has to return a widget.
void SettingsPage::followFrame() {
    const bool wantsHeader = !ShellFrame::isActive(this) && _services.makeHeader;
    if (wantsHeader == (_header != nullptr)) return;
    // The body's parent is the backdrop, whose column holds the header at index 0 and the
    // stretching body below it.
    auto *column = static_cast<QVBoxLayout *>(_body->parentWidget()->layout());
    if (_header) {
        _header->hide();
        _header->deleteLater();
        _header = nullptr;
        return;
    }
    _header = _services.makeHeader();
    _header->setObjectName(u"settingsHeader"_s);
    column->insertWidget(0, _header);
}

// Needs _shape to be set. Removes the old views, makes new ones for the Shape and places them in
// the body.
void SettingsPage::rebuild() {
    const Shape shape = *_shape;
    // The focused control's name, given the focus again in the new views.
    QWidget *focused = QApplication::focusWidget();
    const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    if (_content) {
        // A rebuild can start from a click on a button inside this content, so deleting at once
        // would destroy the sender while its signal still runs. Hiding takes the content off the
        // screen until the event loop deletes it.
        _content->hide();
        _content->deleteLater();
        _content = nullptr;
    }
    // The bottom bar is a child of the body and not of the content, so it does not go away with
    // the content.
    for (QWidget *bar :
         _body->findChildren<QWidget *>(u"settingsBottomBar"_s, Qt::FindDirectChildrenOnly)) {
        bar->hide();
        bar->deleteLater();
    }
    _tabView = nullptr;
    _content = new QWidget;
    _content->setObjectName(u"settingsContent"_s);
    auto *centring = new QHBoxLayout(_content);
    const SettingsRules::Padding padding = SettingsRules::paddingOf(shape.widthClass);
    centring->setContentsMargins(padding.horizontal, padding.top, padding.horizontal,
                                 padding.bottom);
    // While loading there is a spinner and nothing else: no tab view, so tabView() gives null, and
    // no bars. The end of loading changes the Shape and brings the real content.
    if (shape.loading) {
        auto *spinner = new StylishSpinner;
        spinner->setObjectName(u"settingsSpinner"_s);
        centring->addWidget(spinner, 0, Qt::AlignCenter);
        _body->layout()->addWidget(_content);
        return;
    }
    auto *frame = new QWidget;
    // On wide windows the frame stops growing at this width and the layout centres it.
    frame->setMaximumWidth(kContentMaxWidth);
    centring->addWidget(frame, 1);
    // The view depends on the rights as well as on the index, which is why both flags are part of
    // Shape.
    const TabView view = SettingsRules::viewForIndex(shape.index, shape.isAdmin, shape.isTester);
    _tabView = makeTabView(view);
    // A name the view has given itself is kept; an unnamed one gets its name from the tab, such as
    // "settingsTab_learning".
    _tabView->setObjectName(_tabView->objectName().isEmpty()
                                ? u"settingsTab_"_s + lookOf(shape.index).name.toString()
                                : _tabView->objectName());
    if (shape.widthClass == WidthClass::desktop) {
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        // Aligned to the top, so the rail keeps its own height instead of stretching with the tab
        // view.
        row->addWidget(makeRail(shape), 0, Qt::AlignTop);
        row->addWidget(_tabView, 1);
    } else {
        auto *column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(makeTabBar(shape));
        column->addWidget(_tabView, 1);
    }
    _body->layout()->addWidget(_content);
    if (shape.widthClass == WidthClass::phone) {
        QWidget *bar = makeBottomBar();
        // Parented to the body without a layout, so it floats over the content. A child added to a
        // parent already on show stays hidden until show() is called, and raise() puts it above
        // the content added just before.
        bar->setParent(_body);
        bar->setGeometry(20, _body->height() - 20 - 64, _body->width() - 40, 64);
        bar->show();
        bar->raise();
    }
    if (!focusName.isEmpty())
        if (auto *again = findChild<QWidget *>(focusName)) again->setFocus(Qt::OtherFocusReason);
}

// Makes the view for a tab without a parent; the layout in rebuild() takes it. The view gets the
// window width once, at construction, and a new width class brings a new view.
QWidget *SettingsPage::makeTabView(TabView view) {
    const int width = windowWidth();
    switch (view) {
        case TabView::learning:
            return new LearningTab(_services, width);
        case TabView::storage:
            return new StorageTab(_services, width);
        case TabView::admin:
        case TabView::developer: {
            // Both optional tabs are built alike and differ in the maker used. A missing maker, or
            // one that returns null, leaves the place empty but still gives the caller a widget.
            const auto &maker =
                view == TabView::admin ? _services.makeAdminTab : _services.makeDeveloperTab;
            auto *place = new QWidget;
            auto *layout = new QVBoxLayout(place);
            layout->setContentsMargins(0, 0, 0, 0);
            if (maker)
                if (QWidget *tab = maker(place)) layout->addWidget(tab);
            return place;
        }
        case TabView::general:
            break;
    }
    return new GeneralTab(_services, width);
}

// Makes the row of tabs for windows without a rail: a pill of buttons in a sideways scrolling
// area, with a hairline below. Selection is fixed at creation, since another active tab means
// another tab bar.
QWidget *SettingsPage::makeTabBar(const Shape &shape) {
    const SettingsPalette palette = SettingsPalette::of();
    auto *bar = new QWidget;
    bar->setObjectName(u"settingsTabBar"_s);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *pill = new QWidget;
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    for (int index : SettingsRules::visibleTabs(shape.isAdmin, shape.isTester)) {
        const TabLook look = lookOf(index);
        auto *button = new SettingsActionButton(look.icon, Transloco::tr(look.labelKey),
                                                SettingsActionButton::Style::tab);
        button->setObjectName(u"settingsTabButton_"_s + look.name.toString());
        button->setIconOnly(shape.widthClass == WidthClass::phone);
        button->setSelected(index == shape.index);
        // The index is captured by value, as the loop variable is gone when the click comes.
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            guardSlot(kSettingsPageComponent, [&] { _services.settings.setActiveTab(index); });
        });
        row->addWidget(button);
    }
    GlassContainer::Look look;
    look.padding = QMargins();
    look.borderRadius = 26;
    look.color = palette.controlBg();
    look.borderColor = palette.controlBorder();
    auto *framed = new GlassContainer(pill, look);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The pill keeps its natural width, so that on narrow windows it scrolls instead of being
    // squeezed.
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAlignment(Qt::AlignHCenter);
    // Since the area does not resize its widget, the pill must have its full size before it is
    // handed over.
    framed->adjustSize();
    scroll->setWidget(framed);
    // Fixes the area to the pill's height plus 6 px, so a hint of 48 gives 54, and the rest of the
    // column goes to the view below.
    scroll->setFixedHeight(framed->sizeHint().height() + 6);
    column->addWidget(scroll);
    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(u"background: %1;"_s.arg(palette.hairline().name(QColor::HexArgb)));
    column->addWidget(rule);
    return bar;
}

// Makes the side rail for desktop width: the same tabs as the tab bar, but with labels throughout,
// then a hairline and a way to the dashboard.
QWidget *SettingsPage::makeRail(const Shape &shape) {
    const SettingsPalette palette = SettingsPalette::of();
    auto *rail = new QWidget;
    auto *column = new QVBoxLayout(rail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *title = settingsText(u"Settings"_s, 20, 700);
    column->addWidget(title);
    column->addSpacing(8);
    // Adds a button at the end of the column, so the order of the calls is the order on screen.
    const auto entry = [&](const QString &name, Icon icon, const QString &label) {
        auto *button = new SettingsActionButton(icon, label, SettingsActionButton::Style::normal);
        button->setObjectName(name);
        column->addWidget(button);
        return button;
    };
    for (int index : SettingsRules::visibleTabs(shape.isAdmin, shape.isTester)) {
        const TabLook look = lookOf(index);
        SettingsActionButton *button = entry(u"settingsRail_"_s + look.name.toString(), look.icon,
                                             Transloco::tr(look.labelKey));
        button->setSelected(index == shape.index);
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            guardSlot(kSettingsPageComponent, [&] { _services.settings.setActiveTab(index); });
        });
    }
    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(u"background: %1;"_s.arg(palette.hairline().name(QColor::HexArgb)));
    column->addSpacing(4);
    column->addWidget(rule);
    column->addSpacing(4);
    // Not a tab: it is never marked as selected and goes to the router instead of the cubit.
    SettingsActionButton *dashboard =
        entry(u"settingsRail_dashboard"_s, Icon::dashboard, u"Dashboard"_s);
    connect(dashboard, &QAbstractButton::clicked, this, [this] {
        guardSlot(kSettingsPageComponent,
                  [&] { _services.router.go(locationOf(RoutePaths::kDashboard)); });
    });
    GlassContainer::Look look;
    look.padding = QMargins(16, 16, 16, 16);
    look.color = palette.railBg();
    look.borderColor = palette.cardBorder();
    auto *glass = new GlassContainer(rail, look);
    glass->setObjectName(u"settingsRail"_s);
    glass->setFixedWidth(kRailWidth);
    return glass;
}

// Makes the phone's shortcut bar but gives it neither parent nor position; rebuild() does both.
// The object name set here is what rebuild() and resizeEvent() find it by.
QWidget *SettingsPage::makeBottomBar() {
    const SettingsPalette palette = SettingsPalette::of();
    auto *items = new QWidget;
    auto *row = new QHBoxLayout(items);
    row->setContentsMargins(8, 0, 8, 0);
    const auto item = [&](const QString &name, Icon icon, const QString &label,
                          std::function<void()> action) {
        auto *button = new SettingsActionButton(icon, label, SettingsActionButton::Style::tab);
        button->setObjectName(name);
        // The label is not drawn in this mode, but the button still receives it.
        button->setIconOnly(true);
        // The action is moved into the connection, because the parameter ends with this call while
        // the clicks come later.
        connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
            guardSlot(kSettingsPageComponent, [&] { action(); });
        });
        // One stretch goes before each button and one more after the last, so three buttons stand
        // between four equal gaps.
        row->addStretch(1);
        row->addWidget(button);
    };
    AppRouter *router = &_services.router;
    item(u"settingsNavHome"_s, Icon::home, u"Home"_s,
         [router] { router->go(locationOf(RoutePaths::kDashboard)); });
    item(u"settingsNavOffline"_s, Icon::cloudDownload, u"Offline content"_s,
         [this] { openOfflinePanel(); });
    item(u"settingsNavRoadmap"_s, Icon::route, u"Learning path"_s,
         [router] { router->go(locationOf(RoutePaths::kRoadmap)); });
    row->addStretch(1);
    GlassContainer::Look look;
    look.padding = QMargins();
    look.borderRadius = 24;
    look.color = palette.cardBg();
    look.borderColor = palette.cardBorder();
    auto *bar = new GlassContainer(items, look);
    bar->setObjectName(u"settingsBottomBar"_s);
    return bar;
}

// Does nothing without a downloads holder, so the shortcut that calls it may stay on show.
void SettingsPage::openOfflinePanel() {
    if (!_services.offline) return;
    OfflineContentPanel::open(this, *_services.offline, _services.downloadForOffline);
}

// Reports the end of a clearing. A failure decides alone, whatever was to be cleared;
// includedDownloads matters for the wording of a success.
void SettingsPage::onStorageCleared(bool includedDownloads, const std::optional<QString> &failure) {
    if (failure) {
        QString text = Transloco::tr("settings.storage.clear_failed");
        // Puts the failure's text in place of the marker: "Failed: __ERROR__" with "disk full"
        // becomes "Failed: disk full". A translation without the marker is shown unchanged.
        text.replace(u"__ERROR__"_s, *failure);
        showGlassSnackBar(this, Icon::errorOutline, QColor::fromRgb(0xFFEF4444), text);
        return;
    }
    showGlassSnackBar(this, Icon::checkCircle, QColor::fromRgb(0xFF24B07E),
                      Transloco::tr(includedDownloads ? "settings.storage.all_cleared_toast"
                                                      : "settings.storage.cache_cleared_toast"));
}

#include "moc_settings_page.cpp"
