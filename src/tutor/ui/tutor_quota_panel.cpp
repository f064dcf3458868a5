/*
 * Composes the panel that stands in for the conversation once the quota is spent, and keeps its
 * credit request part current. The constructor stacks badge, texts, request widget and back button
 * in a column and wraps that column in a glass card. State then flows from the credit request
 * cubit through render() into the request widget, while the back button goes to the router.
 */
#include "tutor/ui/tutor_quota_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "settings/ui/keep_going_cta.h"
#include "tutor/ui/tutor_effects_style.h"
#include "ui/frame_button.h"
#include "ui/glass_container.h"
#include "ui/icon_badge.h"
#include "ui/style/tokens.h"

namespace {

constexpr QStringView kTutorQuotaPanelComponent = u"TutorQuotaPanel";
constexpr int kTutorQuotaPanelBadge = 64;

}  // namespace

TutorQuotaPanel::TutorQuotaPanel(CreditRequestCubit &requests, AppRouter &router, QWidget *parent)
    : QWidget(parent), _requests(requests), _router(router) {
    setObjectName(QStringLiteral("tutorQuotaPanel"));
    // TutorView also limits the panel's width to its own constant of 430; if the two ever differ,
    // the smaller one wins.
    setMaximumWidth(kMaxWidth);
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    // The glass look below supplies the padding, so margins here would add to it.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kL);
    auto *badge = new IconBadge(Icon::hourglass, Qt::white, TutorEffectsStyle::kIndigo,
                                kTutorQuotaPanelBadge);
    badge->setObjectName(QStringLiteral("tutorQuotaBadge"));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    QLabel *title = TutorEffectsStyle::whiteText(QString(), 20, QFont::Bold);
    title->setObjectName(QStringLiteral("tutorQuotaTitle"));
    title->setAlignment(Qt::AlignHCenter);
    Transloco::bind(title, "text", QStringLiteral("quota.limit_reached.title"));
    column->addWidget(title);
    QLabel *body = TutorEffectsStyle::whiteText(QString(), 15, QFont::Normal, 0.85);
    body->setObjectName(QStringLiteral("tutorQuotaBody"));
    body->setAlignment(Qt::AlignHCenter);
    Transloco::bind(body, "text", QStringLiteral("quota.limit_reached.body"));
    column->addWidget(body);
    _cta = new KeepGoingCta(_requests);
    column->addWidget(_cta);
    _back = TutorEffectsStyle::whitePillButton(QStringLiteral("common.back"),
                                               QStringLiteral("tutorQuotaBackButton"));
    column->addWidget(_back);

    GlassContainer::Look look;
    look.padding =
        QMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl);
    look.color = TutorEffectsStyle::kGlass;
    look.borderColor = QColor(255, 255, 255, 50);
    look.blur = 20;
    auto *glass = new GlassContainer(card, look);
    glass->setObjectName(QStringLiteral("tutorQuotaCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(glass);

    connect(_back, &QAbstractButton::clicked, this,
            [this] { guardSlot(kTutorQuotaPanelComponent, [&] { goBack(); }); });
    // With this panel as the context object, the connection ends when the panel is destroyed, even
    // though the cubit is held by reference and belongs elsewhere.
    connect(&_requests, &CreditRequestCubit::stateChanged, this,
            [this](const CreditRequestState &state) {
                guardSlot(kTutorQuotaPanelComponent, [&] { render(state); });
            });
    // The signal reports later changes, so the present state has to be drawn once by hand.
    render(_requests.state());
    // Focus given to the panel lands on the request widget instead of the panel itself.
    setFocusProxy(_cta);
}

void TutorQuotaPanel::render(const CreditRequestState &state) { _cta->render(state); }

// With history behind it the panel pops one page; a page opened directly has nothing to pop, so
// the dashboard location is opened instead.
void TutorQuotaPanel::goBack() {
    if (_router.canPop())
        _router.pop();
    else
        _router.go(locationOf(RoutePaths::kDashboard));
}

#include "moc_tutor_quota_panel.cpp"
