/*
 * Builds the menu's rows and shows them in a drawer at the end side of the window. The static open
 * measures the window, creates the menu, wraps it in a glass panel and puts that into a
 * WindowOverlay. The constructor fills the menu through rebuild, which runs again on each
 * translation change because the row texts are plain strings fetched at build time. Clicks either
 * go to the router or, for external links, close the drawer and call the URL launcher.
 */
#include "app/ui/side_menu.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/ui/header_controls.h"
#include "app/ui/language_switching.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "core/url_launcher.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "ui/frame_button.h"
#include "ui/glass_container.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;

namespace {

// The comparison is strict: a window 849 wide gets the account rows, one 850 wide does not.
constexpr int kNarrowerThan = 850;

class MenuDivider final : public QWidget {
public:
    MenuDivider() {
        // The extra pixel is the line itself, the rest is spacing. A height of 17, for example,
        // puts the line at y = 8 with 8 pixels free on either side.
        setFixedHeight(Tokens::Space::kL + 1);
        // The colour is read during painting, so a repaint is all a theme change needs.
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() / 2, width(), 1), Theme::current().divider);
    }
};

ThemedLabel *caption(const QString &text) {
    auto *label = new ThemedLabel(text, TextRole::labelMedium);
    label->setColorPicker([](const AppTheme &t) { return t.colors.textTertiary; });
    label->setContentsMargins(Tokens::Space::kS, Tokens::Space::kXs, 0, Tokens::Space::kXs);
    return label;
}

// Builds both kinds of row: an external one is 6 pixels lower, uses the smaller text role and ends
// in an open-in-new icon.
FrameButton *menuEntry(Icon icon, const QString &title, bool external) {
    auto *entry = new FrameButton({.fill = hoverFill(),
                                   .radius = Tokens::Radius::kMedium,
                                   .padding = QMargins(Tokens::Space::kS, 0, Tokens::Space::kS, 0),
                                   .spacing = Tokens::Space::kM});
    entry->setFixedHeight(external ? FrameTokens::SideMenu::kTileHeight - 6
                                   : FrameTokens::SideMenu::kTileHeight);
    entry->add(new FrameIcon(icon, 20, [](const AppTheme &t) { return t.colors.textSecondary; }));
    auto *label = new ThemedLabel(title, external ? TextRole::bodyMedium : TextRole::bodyLarge);
    label->setColorPicker([](const AppTheme &t) { return t.colors.textPrimary; });
    // The stretch gives the label the spare width, which pushes the trailing icon of an external
    // row to the far end.
    entry->add(label, 1);
    if (external)
        entry->add(new FrameIcon(Icon::openInNew, 16,
                                 [](const AppTheme &t) { return t.colors.textTertiary; }));
    // The visible title lives in a child label, so the button is given its name for screen readers
    // separately.
    entry->setAccessibleName(title);
    return entry;
}

QWidget *labelledRow(QWidget *control, const QString &text) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(Tokens::Space::kS, Tokens::Space::kXs, Tokens::Space::kS,
                               Tokens::Space::kXs);
    layout->setSpacing(Tokens::Space::kM);
    layout->addWidget(control);
    auto *label = new ThemedLabel(text, TextRole::bodyMedium);
    layout->addWidget(label, 1);
    return row;
}

}  // namespace

// The width is judged once, here. Resizing the window while the menu is open does not add or
// remove the account rows, and rebuild reuses the same decision.
SideMenu::SideMenu(FrameServices services, int windowWidth, QWidget *parent)
    : QWidget(parent), _services(services), _accountRows(windowWidth < kNarrowerThan) {
    setObjectName(u"sideMenu"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { guardSlot(u"SideMenu", [this] { rebuild(); }); });
    rebuild();
}

void SideMenu::rebuild() {
    if (_content) {
        // The language may have been changed from a control of the old content.
        _content->hide();
        // Deletion is deferred so that a control still handling its click is not destroyed under
        // itself. The hidden widget takes no room in the layout in the meantime.
        _content->deleteLater();
    }
    _content = new QWidget(this);
    layout()->addWidget(_content);
    auto *outer = new QVBoxLayout(_content);
    outer->setContentsMargins(0, 0, 0, 0);

    // Title row.
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(Tokens::Space::kS, 0, 0, 0);
    auto *title = new ThemedLabel(Transloco::tr("header.menu"), TextRole::headlineSmall);
    title->setWeight(700);
    titleRow->addWidget(title, 1);
    auto *close = new FrameButton({.fill = hoverFill(), .radius = Tokens::Radius::kPill});
    close->setObjectName(u"sideMenuClose"_s);
    close->setFixedSize(FrameTokens::Header::kIconButtonSize, FrameTokens::Header::kIconButtonSize);
    close->add(
        new FrameIcon(Icon::close, 22, [](const AppTheme &t) { return t.colors.textPrimary; }), 0,
        Qt::AlignCenter);
    close->setAccessibleName(Transloco::tr("side_menu.close"));
    connect(close, &QAbstractButton::clicked, this, [this] { closeDrawer(); });
    titleRow->addWidget(close);
    outer->addLayout(titleRow);
    outer->addWidget(new MenuDivider);

    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The click handlers capture this pointer rather than the menu, so the router must outlive the
    // tiles.
    AppRouter *router = &_services.router;

    if (_accountRows) {
        column->addWidget(new LanguageSwitcher(LanguageSwitcher::Variant::MenuItem,
                                               _services.activeLanguages, *router));
        column->addWidget(new MenuDivider);
        column->addWidget(caption(Transloco::tr("settings.account")));
        auto *dashboard = menuEntry(Icon::emojiEvents, Transloco::tr("header.dashboard"), false);
        dashboard->setObjectName(u"sideMenuDashboard"_s);
        connect(dashboard, &QAbstractButton::clicked, this, [router] {
            guardSlot(u"SideMenu", [router] { router->go(locationOf(RoutePaths::kDashboard)); });
        });
        column->addWidget(dashboard);
        auto *settings = menuEntry(Icon::settings, Transloco::tr("header.settings"), false);
        settings->setObjectName(u"sideMenuSettings"_s);
        connect(settings, &QAbstractButton::clicked, this, [router] {
            guardSlot(u"SideMenu", [router] { router->go(locationOf(RoutePaths::kSettings)); });
        });
        column->addWidget(settings);
        column->addWidget(new MenuDivider);
        column->addWidget(labelledRow(new HeaderThemeSwitcher(_services.theme),
                                      Transloco::tr("side_menu.theme_selection")));
        column->addWidget(labelledRow(new HeaderLanguagePill(_services.language),
                                      Transloco::tr("side_menu.language")));
        column->addWidget(new MenuDivider);
    }

    column->addWidget(caption(Transloco::tr("side_menu.legal_support")));
    const FrameLinks &links = _services.links;
    // One row per external tile. The last field is a fixed name for the object, such as
    // externalTile_privacy, which stays the same in every language. The mail row shows the address
    // itself instead of a translated title.
    const struct {
        Icon icon;
        QString title;
        QUrl address;
        const char16_t *name;
    } externals[] = {
        {Icon::shield, Transloco::tr("side_menu.privacy_policy"), links.privacyPageUrl, u"privacy"},
        {Icon::description, Transloco::tr("side_menu.terms_of_service"), links.termsPageUrl,
         u"terms"},
        {Icon::balance, Transloco::tr("side_menu.imprint"), links.imprintPageUrl, u"imprint"},
        {Icon::support, Transloco::tr("side_menu.support"), links.supportPageUrl, u"support"},
        {Icon::personOff, Transloco::tr("side_menu.delete_account"), links.deleteAccountPageUrl,
         u"deleteAccount"},
        {Icon::mail, links.supportEmailAddress, links.supportMailUrl(), u"mail"},
    };
    for (const auto &external : externals) {
        FrameButton *tile = menuEntry(external.icon, external.title, true);
        tile->setObjectName(u"externalTile_"_s + QString::fromUtf16(external.name));
        // Makes the target readable from outside through the tile's dynamic property; the click
        // handler uses its own copy.
        tile->setProperty("address", external.address);
        // The table is local to this call, while the click comes long after it has ended, so the
        // handler needs a copy of the address.
        const QUrl address = external.address;
        connect(tile, &QAbstractButton::clicked, this, [this, address] { openExternal(address); });
        column->addWidget(tile);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidget(list);
    // The list follows the width of the viewport, which is why the horizontal scroll bar can be
    // off; only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns background filling on for the widget it receives.
    // Without this the list would paint over the panel behind it.
    list->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    // A child made after its parent became visible starts hidden, which is the case when the
    // language changes in an open drawer.
    _content->show();
}

void SideMenu::closeDrawer() {
    // Finds the overlay this menu sits in; a menu placed outside of one has nothing to close.
    if (WindowOverlay *drawer = WindowOverlay::containing(this)) drawer->close();
}

void SideMenu::openExternal(const QUrl &address) {
    // The drawer is told to close before the launch, so it closes even if opening the address
    // fails. The launcher's result is discarded.
    closeDrawer();
    UrlLauncher *launcher = &_services.urlLauncher;
    guardSlot(u"SideMenu", [launcher, &address] { (void)launcher->openUrl(address); });
}

WindowOverlay *SideMenu::open(QWidget *context, FrameServices services) {
    const AppTheme &theme = Theme::current();
    // The width of the whole window counts, not that of the context widget: at 800 the menu
    // carries the account rows, at 1280 only the legal and support links.
    auto *menu = new SideMenu(services, context->window()->width());
    GlassLook look;
    look.padding = QMargins(FrameTokens::SideMenu::kPadding, Tokens::Space::kL,
                            FrameTokens::SideMenu::kPadding, Tokens::Space::kL);
    // Square corners let the panel sit flush against the window's edge.
    look.borderRadius = 0;
    look.color = theme.colors.surface;
    look.borderColor = theme.colors.borderSubtle;
    look.boxShadow = theme.colors.shadowElevated;
    auto *panel = new GlassContainer(menu, look);
    auto *drawer = new WindowOverlay(context, WindowOverlay::Placement::EndDrawer, panel);
    drawer->setObjectName(u"sideMenuDrawer"_s);
    drawer->setScrimOpacity(FrameTokens::Drawer::kScrimOpacity);
    drawer->open();
    return drawer;
}

#include "moc_side_menu.cpp"
