/*
 * Builds the card once and afterwards changes just its texts and buttons. The cubit's state goes
 * to render(), which picks the leave button by phase. A language change goes to retranslate(),
 * which refills the two buttons, while title and body follow their own Transloco bindings. The
 * request is left to KeepGoingCta, which gets the same cubit, so the page itself watches the phase
 * and never sets it. Both buttons end in dismiss().
 */
#include "settings/ui/limit_reached_page.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "settings/ui/keep_going_cta.h"
#include "settings/ui/quota_tokens.h"
#include "ui/glass_container.h"
#include "ui/gradient_background.h"
#include "ui/icon_badge.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"

namespace {

// The name handed to guardSlot with each slot body of this page.
constexpr QStringView kLimitReachedPageComponent = u"LimitReachedPage";

// Makes a centred, wrapping label whose text is bound to a translation key. The binding is why
// retranslate() does not touch these labels. The label has no parent yet; the layout it is added
// to gives it one.
ThemedLabel *boundText(const char *key, TextRole role, const QString &objectName) {
    auto *label = new ThemedLabel(QString(), role);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    Transloco::bind(label, "text", QString::fromLatin1(key));
    return label;
}

}  // namespace

// Keeps references to the cubit and the router, so both must outlive the page. The widgets come
// first, then the connections, then one call each of retranslate() and render(), which use the
// buttons and so need them to exist.
LimitReachedPage::LimitReachedPage(CreditRequestCubit &requests, AppRouter &router, QWidget *parent)
    : QWidget(parent), _requests(requests), _router(router) {
    setObjectName(QStringLiteral("limitReachedPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new GradientBackground;
    outer->addWidget(background);
    auto *backgroundLayout = new QVBoxLayout(background);
    backgroundLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The area and its viewport each paint a background of their own; both are turned off so that
    // the gradient behind them shows.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    backgroundLayout->addWidget(scroll);

    auto *content = new QWidget;
    auto *centring = new QVBoxLayout(content);
    centring->setContentsMargins(Tokens::Space::kL, Tokens::Space::kXl, Tokens::Space::kL,
                                 Tokens::Space::kXl);
    scroll->setWidget(content);
    // The area makes its content fill its background when it takes it: the gradient shows
    // through only when this comes after.
    content->setAutoFillBackground(false);

    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kL);
    const bool dark = Theme::current().dark;
    auto *badge = new IconBadge(
        Icon::hourglass, dark ? QuotaTokens::kBadgeIconDark : QuotaTokens::kBadgeIcon,
        dark ? QuotaTokens::kBadgeFillDark : QuotaTokens::kBadgeFill, QuotaTokens::kBadgeDiameter);
    badge->setObjectName(QStringLiteral("limitReachedBadge"));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto *title = boundText("quota.limit_reached.title", TextRole::headlineSmall,
                            QStringLiteral("limitReachedTitle"));
    column->addWidget(title);
    auto *body = boundText("quota.limit_reached.body", TextRole::bodyLarge,
                           QStringLiteral("limitReachedBody"));
    body->setColorPicker([](const AppTheme &t) { return t.colors.textSecondary; });
    column->addWidget(body);
    _cta = new KeepGoingCta(_requests);
    column->addWidget(_cta);
    _notNow = new VamuButton(QString(), VamuButton::Variant::Text);
    _notNow->setObjectName(QStringLiteral("notNowButton"));
    column->addWidget(_notNow, 0, Qt::AlignHCenter);
    _done = new VamuButton(QString(), VamuButton::Variant::Outlined);
    _done->setObjectName(QStringLiteral("doneButton"));
    _done->setFullWidth(true);
    column->addWidget(_done);

    GlassContainer::Look look;
    look.padding =
        QMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl);
    look.blur = 20;
    auto *glass = new GlassContainer(card, look);
    glass->setObjectName(QStringLiteral("limitReachedCard"));
    glass->setMaximumWidth(QuotaTokens::kCardMaxWidth);
    // Centred by stretches rather than an alignment, so the card is as tall as its wrapped
    // texts need at the width it gets.
    auto *row = new QHBoxLayout;
    // The stretches share the width 1:4:1 until the card meets its maximum. At 600 px the card
    // gets about 400; from about 660 px it stays at 440 and the sides take the rest.
    row->addStretch(1);
    row->addWidget(glass, 4);
    row->addStretch(1);
    centring->addStretch(1);
    centring->addLayout(row);
    centring->addStretch(1);

    // Both buttons leave the same way; they differ in label, look and the phases in which they
    // show.
    for (VamuButton *button : {_notNow, _done}) {
        connect(button, &QAbstractButton::clicked, this,
                [this] { guardSlot(kLimitReachedPageComponent, [&] { dismiss(); }); });
    }
    connect(&_requests, &CreditRequestCubit::stateChanged, this,
            [this](const CreditRequestState &state) {
                guardSlot(kLimitReachedPageComponent, [&] { render(state); });
            });
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { guardSlot(kLimitReachedPageComponent, [&] { retranslate(); }); });
    // The buttons were made with empty texts, and the signals report later changes only, so the
    // first texts and the current phase are put in by hand.
    retranslate();
    render(_requests.state());
    // Focus given to the page lands on the request control.
    setFocusProxy(_cta);
}

// Sets the accessible names from the texts just assigned, so each text has to be set before its
// name.
void LimitReachedPage::retranslate() {
    _notNow->setText(Transloco::tr("quota.limit_reached.not_now"));
    _notNow->setAccessibleName(_notNow->text());
    _done->setText(Transloco::tr("quota.limit_reached.done"));
    _done->setAccessibleName(_done->text());
}

// Maps the phase to the buttons: idle shows "not now", done and error show "done", and a phase
// outside these three shows neither, which keeps the learner here while a request runs.
void LimitReachedPage::render(const CreditRequestState &state) {
    using Phase = CreditRequestState::Phase;
    _notNow->setVisible(state.phase == Phase::idle);
    const bool answered = state.phase == Phase::done || state.phase == Phase::error;
    _done->setVisible(answered);
    // The control used before may be gone once the answer is in, so the keyboard focus moves to
    // "done". The visibility test keeps the constructor's first render from taking focus, and the
    // focus test avoids setting it again on a repeated state.
    if (answered && !_done->hasFocus() && isVisible()) _done->setFocus(Qt::OtherFocusReason);
}

// Goes back to the page below when there is one. Without one, as when this page is the first on
// the stack, a pop has nowhere to lead, so the dashboard is opened instead.
void LimitReachedPage::dismiss() {
    if (_router.canPop())
        _router.pop();
    else
        _router.go(locationOf(RoutePaths::kDashboard));
}

#include "moc_limit_reached_page.cpp"
