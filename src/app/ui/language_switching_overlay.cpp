/*
 * Covers the page while the learning language is being switched and shows the progress or the
 * failure on top. The cubit's states arrive in showStatus(), which compares the new status with
 * the last one, takes a picture of the page when the layer first appears, rebuilds the texts and
 * starts the fade. The buttons of the failure form call the cubit, and its answer returns by the
 * same path. Entering the restart phase restarts the app from here, with the layer already up.
 */
#include "app/ui/language_switching_overlay.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/ui/language_switching.h"
#include "app/ui/restart_widget.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/state/active_languages_cubit.h"
#include "ui/flag_icon.h"
#include "ui/painting/blur.h"
#include "ui/painting/box_shadow.h"
#include "ui/progress_ring.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/tween.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace Overlay = FrameTokens::SwitchOverlay;

namespace {

// A failure counts as visible too, so the layer stays until the phase is idle again.
bool isVisiblePhase(SwitchPhase phase) { return phase != SwitchPhase::Idle; }

// The breathing card needs room to grow.
constexpr qreal kCardRoom = 1.0 + Overlay::kPulseScale;

}  // namespace

PulsingFlag::PulsingFlag(const QString &code, bool still, QWidget *parent)
    : AnimatedWidget(parent),
      _flag(std::make_unique<FlagIcon>(code, Overlay::kFlagWidth, Overlay::kFlagHeight,
                                       Tokens::Radius::kSmall)),
      _still(still) {
    setObjectName(u"pulsingFlag"_s);
    // The flag sits in no layout and is never shown as a widget; it is only drawn from
    // paintEvent(). It therefore has to be given its size by hand.
    _flag->resize(_flag->sizeHint());
    setFixedSize(sizeHint());
}

// Destroying the unique_ptr needs the complete FlagIcon type, which is included here.
PulsingFlag::~PulsingFlag() = default;

QSize PulsingFlag::sizeHint() const {
    const QSize card(Overlay::kFlagWidth + 2 * Overlay::kFlagCardPadding,
                     Overlay::kFlagHeight + 2 * Overlay::kFlagCardPadding);
    const QMarginsF bleed = BoxShadow::bleed(Theme::colors().shadowSoft);
    // Room for the card at its largest plus the shadow around it. A card of 100 by 80 with a pulse
    // of 0.1 needs 110 by 88, and a shadow reaching 10 pixels to each side makes that 130 by 108.
    return (QSizeF(card) * kCardRoom).toSize() +
           QSize(qCeil(bleed.left() + bleed.right()), qCeil(bleed.top() + bleed.bottom()));
}

void PulsingFlag::setStill(bool still) {
    // Setting the same value again returns early and leaves a running animation undisturbed.
    if (_still == still) return;
    _still = still;
    updateAnimation();
}

qreal PulsingFlag::scale() const {
    const auto period = static_cast<qreal>(Overlay::kPulse.count());
    // Forward over one period, back over the next.
    const qreal phase = std::fmod(static_cast<qreal>(elapsedMs()), 2 * period) / period;
    // Folds the second period back, so the scale has no jump. With a period of 1000 ms, 1500 ms
    // gives a phase of 1.5 and t = 0.5, which is half the pulse; at 2000 ms the phase is 0 again.
    // The result stays between 1 and 1 + kPulseScale.
    const qreal t = phase <= 1 ? phase : 2 - phase;
    return 1 + Overlay::kPulseScale * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t);
}

void PulsingFlag::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // With the origin in the centre the scaling grows the card evenly to all sides, and the
    // rectangles below can be laid out around zero.
    painter.translate(centre);
    const qreal s = scale();
    painter.scale(s, s);
    const QRectF card(-(Overlay::kFlagWidth / 2.0 + Overlay::kFlagCardPadding),
                      -(Overlay::kFlagHeight / 2.0 + Overlay::kFlagCardPadding),
                      Overlay::kFlagWidth + 2.0 * Overlay::kFlagCardPadding,
                      Overlay::kFlagHeight + 2.0 * Overlay::kFlagCardPadding);
    BoxShadow::paint(painter, card, Tokens::Radius::kLarge, Theme::colors().shadowSoft);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tokens::kWhite);
    painter.drawRoundedRect(card, Tokens::Radius::kLarge, Tokens::Radius::kLarge);
    const QSize flag = _flag->size();
    // Naming only DrawChildren leaves out the window background that render() would draw by
    // default, so the white card stays visible around the flag's rounded corners.
    _flag->render(&painter, QPoint(-flag.width() / 2, -flag.height() / 2), QRegion(),
                  QWidget::DrawChildren);
}

// The layer over the page: the page blurred and tinted, and the column of texts on it.
class LanguageSwitchingOverlay::Layer final : public QWidget {
public:
    explicit Layer(QWidget *parent) : QWidget(parent) {
        setObjectName(u"languageSwitchingLayer"_s);
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

    // Takes one still picture of the page. Later changes of the page do not reach the backdrop
    // until this is called again.
    void captureBackdrop(QWidget *page) {
        const QImage grabbed = page->grab().toImage();
        // A page without an area gives a null image. The old backdrop is dropped as well, and
        // paintEvent() then draws the tint alone.
        if (grabbed.isNull()) {
            _backdrop = QImage();
            return;
        }
        // A blur of a much smaller copy is cheap and looks the same once scaled back up.
        QImage small = grabbed
                           .scaled(std::max(1, grabbed.width() / Overlay::kBackdropBlurScale),
                                   std::max(1, grabbed.height() / Overlay::kBackdropBlurScale),
                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Works in place on the reduced copy, so the blur looks stronger once enlarged: at a
        // reduction of 8, an amount of 2 acts like about 16 on the page.
        blurImage(small, 2.0);
        _backdrop = small;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Stretched to the layer's present size, so a resize enlarges the old picture instead of
        // grabbing the page again.
        if (!_backdrop.isNull()) painter.drawImage(QRectF(rect()), _backdrop);
        const AppTheme &theme = Theme::current();
        painter.fillRect(rect(), withOpacity(theme.pageBackground, Overlay::kBackdropTintOpacity));
    }

    // The layer takes every tap while it shows.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    QImage _backdrop;
};

LanguageSwitchingOverlay::LanguageSwitchingOverlay(QWidget *content,
                                                   ActiveLanguagesCubit &activeLanguages,
                                                   QWidget *parent)
    : QWidget(parent),
      _content(content),
      _activeLanguages(activeLanguages),
      _layer(new Layer(this)),
      _fade(new Tween(0, QEasingCurve::OutCubic, this)) {
    setObjectName(u"languageSwitchingOverlay"_s);
    // The overlay takes the page over as its child. Qt hides a widget when its parent changes,
    // hence the show() that follows.
    _content->setParent(this);
    _content->show();
    _layer->hide();
    auto *column = new QVBoxLayout(_layer);
    column->setContentsMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl,
                               Tokens::Space::kXl);
    connect(_fade, &Tween::valueChanged, this, &LanguageSwitchingOverlay::applyOpacity);
    // The signal also comes at the end of a fade in. The value tells the two apart, and the layer
    // is hidden only once it has faded to nothing.
    connect(_fade, &Tween::finished, this, [this] {
        if (_fade->value() <= 0) _layer->hide();
    });
    connect(&activeLanguages, &ActiveLanguagesCubit::stateChanged, this,
            [this](const ActiveLanguagesState &state) { showStatus(state.switchStatus); });
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this, [this] {
        guardSlot(u"LanguageSwitching", [this] {
            // The texts are translated while the column is built, so a new interface language
            // needs a rebuild. When idle there is nothing to word again.
            if (isVisiblePhase(_status.phase)) rebuildContent(_status);
        });
    });
    // A switch already under way when the overlay is made is shown at once, without waiting for
    // the next state.
    showStatus(activeLanguages.state().switchStatus);
}

QWidget *LanguageSwitchingOverlay::layer() const { return _layer; }

bool LanguageSwitchingOverlay::isShowing() const { return isVisiblePhase(_status.phase); }

// Follows the fade, whereas isShowing() follows the status: during a fade out isShowing() is
// already false while this is still above 0.
qreal LanguageSwitchingOverlay::opacity() const { return _layer->isVisible() ? _fade->value() : 0; }

void LanguageSwitchingOverlay::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // No layout manages the page and the layer, so both are stretched over the whole overlay here.
    _content->setGeometry(rect());
    _layer->setGeometry(rect());
}

void LanguageSwitchingOverlay::showStatus(const SwitchStatus &status) {
    guardSlot(u"LanguageSwitching", [&] {
        // Copied before _status is overwritten, because the steps below depend on the change from
        // one phase to the other.
        const SwitchStatus previous = _status;
        // The cubit also emits states in which the switch status is unchanged; those must not
        // rebuild the texts.
        if (status == previous) return;
        _status = status;
        const bool show = isVisiblePhase(_status.phase);
        const bool wasShown = isVisiblePhase(previous.phase);
        if (show) {
            // Only the step from idle takes a picture. Going from switching to failure keeps the
            // backdrop that is already showing.
            if (!wasShown) _layer->captureBackdrop(_content);
            rebuildContent(_status);
            _layer->setGeometry(rect());
            _layer->show();
            _layer->raise();
            _fade->animateTo(1, Overlay::kFade);
        } else if (wasShown) {
            // The column is not rebuilt here, so the last texts stay readable while they fade.
            _fade->animateTo(0, Overlay::kFade);
        }
        // Only entering the phase restarts the app; a further status within the same phase does
        // not do it a second time.
        if (_status.phase == SwitchPhase::RestartPending &&
            previous.phase != SwitchPhase::RestartPending) {
            diag::print(u"LanguageSwitching", u"Restarting for the new learning language"_s);
            RestartWidget::restartApp(this);
        }
    });
}

void LanguageSwitchingOverlay::applyOpacity(qreal opacity) {
    // At full opacity the effect is removed, since it would send each repaint of the pulsing flag
    // and the ring through an offscreen picture. Setting null makes Qt delete the effect, so the
    // pointer must be cleared with it.
    if (opacity >= 1) {
        _layer->setGraphicsEffect(nullptr);
        _effect = nullptr;
        return;
    }
    // Created again for the first value below 1, and owned by the layer from then on.
    if (!_effect) {
        _effect = new QGraphicsOpacityEffect(_layer);
        _layer->setGraphicsEffect(_effect);
    }
    _effect->setOpacity(opacity);
}

void LanguageSwitchingOverlay::rebuildContent(const SwitchStatus &status) {
    delete _body;
    auto *body = new QWidget;
    body->setObjectName(u"languageSwitchingContent"_s);
    body->setMaximumWidth(Overlay::kMaxTextWidth);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kL);
    // Waiting for the restart looks just like switching, so the screen does not change between the
    // two. Both callers pass visible phases only, which leaves the failure for the other form.
    const bool inProgress =
        status.phase == SwitchPhase::Switching || status.phase == SwitchPhase::RestartPending;
    const QString name =
        status.targetCode ? LanguageSwitching::displayName(*status.targetCode) : QString();
    if (status.targetCode) {
        // The flag pulses only while work is going on, and not at all when reduced motion is asked
        // for.
        auto *flag = new PulsingFlag(*status.targetCode,
                                     Motion::reduced() || status.phase == SwitchPhase::Error);
        flag->setAccessibleName(
            inProgress ? Transloco::tr("language_switch.preparing_semantics", {{u"name"_s, name}})
                       : Transloco::tr("language_switch.failed_semantics", {{u"name"_s, name}}));
        column->addWidget(flag, 0, Qt::AlignHCenter);
    }
    auto *title = new ThemedLabel(
        inProgress ? Transloco::tr("language_switch.preparing_title", {{u"name"_s, name}})
                   : Transloco::tr("language_switch.failed_title", {{u"name"_s, name}}),
        TextRole::headlineSmall);
    title->setObjectName(u"switchTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    // A failure shows its own message if it has one; a missing or empty message falls back to the
    // hint about the connection.
    QString subtitleText;
    if (inProgress)
        subtitleText = Transloco::tr("language_switch.preparing_subtitle");
    else if (status.errorMessage && !status.errorMessage->isEmpty())
        subtitleText = *status.errorMessage;
    else
        subtitleText = Transloco::tr("language_switch.connection_hint");
    auto *subtitle = new ThemedLabel(subtitleText, TextRole::bodyMedium);
    subtitle->setObjectName(u"switchSubtitle"_s);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    if (inProgress) {
        column->addWidget(
            new ProgressRing({Tokens::Spinner::kPlainSize, Tokens::Spinner::kPlainStroke,
                              Theme::current().primary}),
            0, Qt::AlignHCenter);
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(Tokens::Space::kM);
        row->addStretch(1);
        auto *cancel =
            new VamuButton(Transloco::tr("language_switch.cancel"), VamuButton::Variant::Outlined);
        cancel->setObjectName(u"switchCancel"_s);
        auto *retry =
            new VamuButton(Transloco::tr("language_switch.retry"), VamuButton::Variant::Filled);
        retry->setObjectName(u"switchRetry"_s);
        retry->setAccent(Theme::current().primary);
        // Without a target there is no language to try again, and only cancelling is left.
        retry->setEnabled(status.targetCode.has_value());
        row->addWidget(cancel);
        row->addWidget(retry);
        row->addStretch(1);
        column->addLayout(row);
        ActiveLanguagesCubit *cubit = &_activeLanguages;
        connect(cancel, &QAbstractButton::clicked, this, [cubit] { cubit->dismissError(); });
        // Copied, because status refers to _status here, which may already hold something else
        // when the button is clicked.
        const std::optional<QString> target = status.targetCode;
        connect(retry, &QAbstractButton::clicked, this, [cubit, target] {
            if (!target) return;
            // The failure is cleared first, and then the same language is requested anew.
            cubit->dismissError();
            cubit->switchTo(*target);
        });
    }
    // The cast relies on the constructor having given the layer a QVBoxLayout. The loop after it
    // removes the old stretches, as each rebuild adds two and they would pile up. Deleting a
    // layout item does not delete the widget it holds.
    auto *layout = static_cast<QVBoxLayout *>(_layer->layout());
    while (QLayoutItem *item = layout->takeAt(0)) delete item;
    layout->addStretch(1);
    // Adding the column makes it a child of the layer, and the equal stretches above and below
    // keep it in the middle.
    layout->addWidget(body, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    _body = body;
}

#include "moc_language_switching_overlay.cpp"
