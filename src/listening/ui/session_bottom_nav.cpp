#include "listening/ui/session_bottom_nav.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/slot_guard.h"
#include "frame/router/routes.h"
#include "listening/ui/session_style.h"
#include "ui/painting/box_shadow.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kBarHeight = SessionStyle::kBottomBarHeight;
constexpr int kBarMargin = 16;
constexpr int kItemWidth = 72;
constexpr int kSessionBottomNavIconSize = 26;
constexpr int kPillWidth = 56;
constexpr int kSessionBottomNavPillHeight = 36;
constexpr qreal kBarRadius = 24;
const QColor kActive{0x22, 0xD3, 0xEE};
// The shadow falls 8 px down with a 24 px blur; a widget no larger than the bar would cut it off.
const QMargins kShadowRoom{24, 16, 24, 32};

}  // namespace

SessionBottomNav::SessionBottomNav(std::function<void(const QString &)> go, QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"sessionBottomNav"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kBarMargin + kShadowRoom.left(), kShadowRoom.top(),
                            kBarMargin + kShadowRoom.right(), kShadowRoom.bottom());
    const struct {
        Icon icon;
        QString name;
        QString label;
        QStringView path;
        bool active;
    } items[] = {
        {Icon::home, u"sessionNavHome"_s, u"Home"_s, RoutePaths::kDashboard, false},
        {Icon::accountTree, u"sessionNavRoadmap"_s, u"Roadmap"_s, RoutePaths::kRoadmap, true},
        {Icon::settings, u"sessionNavSettings"_s, u"Settings"_s, RoutePaths::kSettings, false},
    };
    for (const auto &item : items) {
        auto *button = new SessionNavItem(item.icon, item.label, item.active);
        button->setObjectName(item.name);
        const QString location = item.path.toString();
        connect(button, &QAbstractButton::clicked, this,
                [go, location] { guardSlot(u"SessionBottomNav", [&] { go(location); }); });
        row->addStretch(1);
        row->addWidget(button);
        row->addStretch(1);
    }
}

QSize SessionBottomNav::sizeHint() const { return QSize(360, kBarHeight).grownBy(kShadowRoom); }

void SessionBottomNav::placeIn(const QRect &area, int margin, int maxWidth) {
    const int width = std::min(area.width() - 2 * margin, maxWidth);
    const QRect bar((area.width() - width) / 2, area.height() - margin - kBarHeight, width,
                    kBarHeight);
    setGeometry(bar.marginsAdded(kShadowRoom));
}

QRect SessionBottomNav::barRect() const { return rect().marginsRemoved(kShadowRoom); }

void SessionBottomNav::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Theme::isDark();
    const QRectF bar = QRectF(barRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    BoxShadow::paint(painter, bar, kBarRadius,
                     {ShadowToken{withOpacity(Tokens::kBlack, dark ? 0.35 : 0.12), {0, 8}, 24, 0}});
    painter.setPen(QPen(withOpacity(Tokens::kWhite, dark ? 0.14 : 0.9), 1));
    painter.setBrush(dark ? QColor(0x0F, 0x17, 0x2A, 0xD9) : QColor(0x0F, 0x17, 0x2A, 0xA6));
    painter.drawRoundedRect(bar, kBarRadius, kBarRadius);
}

SessionNavItem::SessionNavItem(Icon icon, const QString &name, bool active, QWidget *parent)
    : QAbstractButton(parent), _icon(icon) {
    setCheckable(true);
    setChecked(active);
    setAccessibleName(name);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize SessionNavItem::sizeHint() const { return {kItemWidth, kBarHeight - 8}; }

void SessionNavItem::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    QColor color = Tokens::kWhite;
    if (isChecked()) {
        const QRectF pill(centre.x() - kPillWidth / 2.0,
                          centre.y() - kSessionBottomNavPillHeight / 2.0, kPillWidth,
                          kSessionBottomNavPillHeight);
        painter.setPen(QPen(withOpacity(Tokens::kWhite, 0.25), 1));
        painter.setBrush(withOpacity(Tokens::kWhite, 0.14));
        painter.drawRoundedRect(pill, kSessionBottomNavPillHeight / 2.0,
                                kSessionBottomNavPillHeight / 2.0);
        color = kActive;
    }
    const QRectF box(centre.x() - kSessionBottomNavIconSize / 2.0,
                     centre.y() - kSessionBottomNavIconSize / 2.0, kSessionBottomNavIconSize,
                     kSessionBottomNavIconSize);
    Icons::paint(painter, _icon, box, color, layoutDirection());
}

#include "moc_session_bottom_nav.cpp"
