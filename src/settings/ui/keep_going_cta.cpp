/*
 * Shows one of three pages, the request button, the answer or the failure, and keeps it in step
 * with the request cubit. A click only calls request() on the cubit; the page changes when
 * stateChanged comes back and render() maps the phase to a page. The labels and button start
 * empty, because retranslate() fills them on each render and again when the translations change.
 * The cubit is held by reference, so it must outlive this widget.
 */
#include "settings/ui/keep_going_cta.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "settings/ui/quota_tokens.h"
#include "ui/frame_button.h"
#include "ui/motion.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"

namespace {

// These values are page indexes in the stacked layout, so they must follow the order of the
// addWidget calls in the constructor.
enum View { kAsk = 0, kAnswered = 1, kFailed = 2 };

ThemedLabel *centredText(const QString &objectName, TextRole role) {
    auto *label = new ThemedLabel(QString(), role);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

// The icon's picker ignores the theme and returns the captured colour, so it stays the same in
// each theme, while the text follows the theme. Adding the label to the layout makes the returned
// view its owner.
QWidget *outcomeView(Icon icon, QColor color, ThemedLabel *text) {
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kS);
    column->addWidget(new FrameIcon(icon, QuotaTokens::kStateIconSize,
                                    [color](const AppTheme &) { return color; }),
                      0, Qt::AlignHCenter);
    text->setColorPicker([](const AppTheme &t) { return t.colors.textPrimary; });
    column->addWidget(text);
    return view;
}

void fadeIn(QWidget *view) {
    const auto fade = Motion::duration(QuotaTokens::kCrossFade);
    // With a duration of zero the view gets no effect at all and simply appears fully opaque.
    if (fade.count() <= 0) return;
    auto *opacity = new QGraphicsOpacityEffect(view);
    view->setGraphicsEffect(opacity);
    auto *animation = new QPropertyAnimation(opacity, "opacity", view);
    animation->setDuration(int(fade.count()));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Clearing the effect also deletes it, so the view is painted directly again once the fade is
    // over.
    QObject::connect(animation, &QPropertyAnimation::finished, view,
                     [view] { view->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

KeepGoingCta::KeepGoingCta(CreditRequestCubit &requests, QWidget *parent)
    : QWidget(parent), _requests(requests) {
    setObjectName(QStringLiteral("keepGoingCta"));
    _views = new QStackedLayout(this);
    _views->setContentsMargins(0, 0, 0, 0);

    auto *ask = new QWidget;
    auto *column = new QVBoxLayout(ask);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kS);
    _button = new VamuButton(QString(), VamuButton::Variant::Filled);
    _button->setObjectName(QStringLiteral("keepGoingButton"));
    _button->setFullWidth(true);
    column->addWidget(_button);
    _caption = centredText(QStringLiteral("keepGoingCaption"), TextRole::bodySmall);
    _caption->setColorPicker([](const AppTheme &t) { return t.colors.textSecondary; });
    column->addWidget(_caption);
    _views->addWidget(ask);

    _answer = centredText(QStringLiteral("keepGoingAnswer"), TextRole::bodyMedium);
    _views->addWidget(outcomeView(Icon::checkCircle, QuotaTokens::kDoneGreen, _answer));
    _failure = centredText(QStringLiteral("keepGoingFailure"), TextRole::bodyMedium);
    _views->addWidget(outcomeView(Icon::cloudOff, QuotaTokens::kErrorAmber, _failure));
    setFocusProxy(_button);

    connect(_button, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"KeepGoingCta", [&] { _requests.request(); }); });
    connect(&_requests, &CreditRequestCubit::stateChanged, this,
            [this](const CreditRequestState &state) {
                guardSlot(u"KeepGoingCta", [&] { render(state); });
            });
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { guardSlot(u"KeepGoingCta", [&] { retranslate(); }); });
    // The signal reports only later changes, so the current state has to be drawn here once.
    render(_requests.state());
}

void KeepGoingCta::retranslate() {
    const CreditRequestState &state = _requests.state();
    _button->setText(Transloco::tr("quota.limit_reached.keep_going_cta"));
    _button->setAccessibleName(_button->text());
    _caption->setText(Transloco::tr("quota.limit_reached.cta_caption"));
    _answer->setText(Transloco::tr(state.messageKey));
    _failure->setText(Transloco::tr("quota.limit_reached.request_error"));
}

void KeepGoingCta::render(const CreditRequestState &state) {
    using Phase = CreditRequestState::Phase;
    // The texts are read from the cubit's own state but the page from the argument, so callers
    // should pass the cubit's current state.
    retranslate();
    const bool loading = state.phase == Phase::loading;
    // The button is disabled as well as busy while loading, so a second click can't send another
    // request.
    _button->setBusy(loading);
    _button->setEnabled(!loading);
    const int view = state.phase == Phase::done    ? kAnswered
                     : state.phase == Phase::error ? kFailed
                                                   : kAsk;
    // Idle and loading both map to the button page, so going from one to the other stops here
    // without a fade. Going from loading to error changes 0 to 2 and carries on.
    if (view == _shownView) return;
    const bool hadFocus = _button->hasFocus();
    _views->setCurrentIndex(view);
    // The shown view is -1 before the first render, which therefore appears without a fade.
    if (_shownView >= 0) fadeIn(_views->currentWidget());
    _shownView = view;
    if (hadFocus && view != kAsk) setFocusProxy(nullptr);
}

#include "moc_keep_going_cta.cpp"
