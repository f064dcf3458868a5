/*
 * Builds the top bar as a single row widget, in a wide form with sections, pills and links or a
 * narrow one with a menu button. rebuild chooses the form by the window's width, and resizeEvent
 * calls it again when that choice changes. The words are bound in _texts, so a language change
 * renames the existing widgets without a rebuild. The background is painted by the header itself,
 * beneath the row, and its colours are read from the theme at each paint.
 */
#include "app/ui/header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/ui/header_controls.h"
#include "app/ui/side_menu.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "ui/frame_button.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"

using namespace Qt::StringLiterals;
namespace Bar = FrameTokens::Header;

namespace {

constexpr int kWideFrom = 1201;  // wider than 1200

// A line one pixel wide in the middle of a wider widget; the empty part on both sides serves as
// extra spacing in the row.
class UprightDivider final : public QWidget {
public:
    UprightDivider() {
        setFixedSize(Tokens::Space::kL, Bar::kPillHeight - Tokens::Space::kS);
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(QRect(width() / 2, 0, 1, height()), Theme::colors().borderStrong);
    }
};

// The button shows no words, so its label goes to the tooltip and to the accessible name, and both
// follow the language.
FrameButton *iconButton(Icon icon, const char *labelKey, Retexts &texts) {
    auto *button = new FrameButton({.fill = hoverFill(), .radius = Tokens::Radius::kPill});
    button->setFixedSize(Bar::kIconButtonSize, Bar::kIconButtonSize);
    button->add(new FrameIcon(icon, 24, [](const AppTheme &t) { return t.colors.textPrimary; }), 0,
                Qt::AlignCenter);
    texts.bind(button, [labelKey](FrameButton *named) {
        const QString label = Transloco::tr(labelKey);
        named->setAccessibleName(label);
        named->setToolTip(label);
    });
    return button;
}

}  // namespace

// The list is built once and its order is that of the buttons in the row. The ids are views of
// string literals, which live as long as the program; anything put here must do the same.
const QList<Header::Section> &Header::sections() {
    static const QList<Section> list = {
        {"header.nav.home", u"hero"},
        {"header.nav.languages", u"languages"},
        {"header.nav.features", u"features"},
        {"header.nav.about", u"how-it-works"},
    };
    return list;
}

Header::Header(FrameServices services, HeaderOptions options, QWidget *parent)
    : QWidget(parent), _services(services), _options(std::move(options)) {
    setObjectName(u"header"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(Bar::kHeight);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    // The header is the context of the connection, so the handler is dropped with it and cannot
    // reach a _texts that is gone.
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { guardSlot(u"Header", [this] { _texts.apply(); }); });
    rebuild();
}

QSize Header::sizeHint() const { return {Bar::kMaxContentWidth, Bar::kHeight}; }

void Header::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A window of 1200 has the narrow form and one of 1201 the wide form. Between two widths on
    // the same side of that limit the row is kept and just placed again.
    if (_wide != (window()->width() >= kWideFrom)) rebuild();
    placeRow();
}

void Header::placeRow() {
    if (!_row) return;
    // With the content capped at 1280, a header 1500 wide puts the row at (1500 - 1280) / 2 = 110;
    // a header narrower than the cap is filled from 0.
    const int width = std::min(this->width(), Bar::kMaxContentWidth);
    _row->setGeometry((this->width() - width) / 2, 0, width, height());
}

void Header::rebuild() {
    guardSlot(u"Header", [&] {
        _wide = window()->width() >= kWideFrom;
        delete _row;
        _texts.clear();
        // The menu button was a child of the deleted row. The pointer stays null in the wide form,
        // so callers of menuButton() must expect null and must not keep the answer across a
        // resize.
        _menu = nullptr;
        _row = new QWidget(this);
        _row->setObjectName(u"headerRow"_s);
        auto *row = new QHBoxLayout(_row);
        row->setContentsMargins(Bar::kHorizontalPadding, 0, Bar::kHorizontalPadding, 0);
        row->setSpacing(Tokens::Space::kS);
        // The handlers below capture this pointer by value, as they run long after rebuild has
        // returned. The router has to outlive the header.
        AppRouter *router = &_services.router;

        if (_options.showBackButton) {
            auto *back = iconButton(Icon::arrowBack, "common.back", _texts);
            back->setObjectName(u"headerBack"_s);
            // The handler takes its own copy of the function, and an empty one is found at the
            // click, not here.
            std::function<void()> onBack = _options.onBack;
            connect(back, &QAbstractButton::clicked, this, [router, onBack] {
                guardSlot(u"Header", [&] {
                    if (onBack)
                        onBack();
                    else
                        router->pop();
                });
            });
            row->addWidget(back);
        }

        auto *brand =
            new FrameButton({.radius = Tokens::Radius::kMedium,
                             .padding = QMargins(Tokens::Space::kXs, 0, Tokens::Space::kS, 0),
                             .spacing = Tokens::Space::kS});
        brand->setObjectName(u"headerBrand"_s);
        QWidget *logo = brandLogo(Bar::kLogoSize);
        brand->add(logo);
        brand->add(new ThemedLabel(u"Vamu"_s, TextRole::headlineSmall));
        brand->setAccessibleName(u"Vamu"_s);
        connect(brand, &QAbstractButton::clicked, this, [router] {
            guardSlot(u"Header", [router] { router->go(locationOf(RoutePaths::kHome)); });
        });
        row->addWidget(brand);

        if (_wide) {
            row->addStretch(1);
            for (const Section &section : sections()) {
                // The button starts without words; the binding below supplies them now and after a
                // language change.
                auto *button = new HeaderNavButton(QString(), section.id.toString(),
                                                   _options.onNavigateToSection, *router);
                _texts.bind(button, [key = section.labelKey](HeaderNavButton *named) {
                    named->setLabel(Transloco::tr(key));
                });
                row->addWidget(button);
            }
            row->addStretch(1);
            // The pill and the theme switch set their own words, so neither is bound in _texts.
            row->addWidget(new HeaderStreakPill(_services.progress, _services.profile));
            row->addWidget(new HeaderThemeSwitcher(_services.theme));
            row->addWidget(new UprightDivider);
            // It captures by reference and is therefore for use within this rebuild alone, unlike
            // the binding inside it, which copies the label's key.
            const auto iconLink = [&](Icon icon, const char *labelKey, QStringView route,
                                      QColor color) {
                auto *link = new HeaderIconLink(icon, route.toString(), color, *router);
                _texts.bind(link, [labelKey](HeaderIconLink *named) {
                    named->setLabel(Transloco::tr(labelKey));
                });
                row->addWidget(link);
            };
            iconLink(Icon::emojiEvents, "header.dashboard", RoutePaths::kDashboard,
                     Tokens::kWarningAmber);
            iconLink(Icon::settings, "header.settings", RoutePaths::kSettings,
                     Theme::current().colors.textSecondary);
        } else {
            row->addStretch(1);
            _menu = iconButton(Icon::menu, "header.menu", _texts);
            _menu->setObjectName(u"headerMenuButton"_s);
            std::function<void()> onMenu = _options.onMenuPressed;
            FrameServices services = _services;
            // The side menu opens from this button, and a rebuild deletes the button. The guarded
            // pointer turns null in that case and the click then opens nothing.
            QPointer<FrameButton> menu = _menu;
            connect(_menu, &QAbstractButton::clicked, this, [onMenu, services, menu] {
                guardSlot(u"Header", [&] {
                    if (onMenu)
                        onMenu();
                    else if (menu)
                        SideMenu::open(menu, services);
                });
            });
            row->addWidget(_menu);
        }
        // A rebuild in the constructor or at an unchanged size brings no resize of its own, so the
        // new row is placed here. It also has to be shown, since a child added to a visible parent
        // starts hidden.
        placeRow();
        _row->show();
    });
}

void Header::paintEvent(QPaintEvent *) {
    if (_options.transparent) return;
    QPainter painter(this);
    const AppTheme &theme = Theme::current();
    // The fill lets some of what lies behind shine through, 18 percent in the dark theme and 12 in
    // the light one, so the header must not be declared opaque.
    painter.fillRect(rect(), withOpacity(theme.surface, theme.dark ? 0.82 : 0.88));
    // The last row of pixels, at 63 for a header 64 high.
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme.divider);
}

#include "moc_header.cpp"
