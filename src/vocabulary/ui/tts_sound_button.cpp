/*
 * Draws a speaker button as a bare icon, a circle or a labelled pill, and hands its taps to a
 * SpeechButtonCubit or to a caller's own callback. A click goes through handleTap; the cubit
 * answers with state changes that end in render, which swaps the painted speaker glyph for a child
 * ProgressRing while loading. Colours depend on both the look and the request's cached flag, so a
 * change to either runs setLook, which resizes the button and rebuilds the ring.
 */
#include "vocabulary/ui/tts_sound_button.h"

#include <QPainter>
#include <QPainterPath>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "settings/ui/quota_playback_notice.h"
#include "ui/icons.h"
#include "ui/progress_ring.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"

using namespace Qt::StringLiterals;

namespace {

// Used by sizeHint and paintEvent alike, so the reserved width and the drawn label change
// together.
constexpr int kLabelGap = 6;
constexpr int kLabelSize = 13;
constexpr qreal kFillOpacity = 0.10;
constexpr qreal kOutlineOpacity = 0.35;

}  // namespace

TtsSoundButton::TtsSoundButton(ITtsService *tts, SpeechRequest request, Look look, QWidget *parent)
    : QAbstractButton(parent), _speech(tts), _request(std::move(request)), _look(std::move(look)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // Must come before any render call: it creates the ring that render dereferences.
    setLook(_look);
    connect(this, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"TtsSoundButton", [this] { handleTap(); }); });
    connect(&_speech, &SpeechButtonCubit::stateChanged, this,
            [this](const SpeechButtonState &state) {
                guardSlot(u"TtsSoundButton", [&] { render(state); });
            });
}

void TtsSoundButton::setRequest(SpeechRequest request) {
    _request = std::move(request);
    // The cached flag may have changed the foreground, and the ring gets its colour only when it
    // is built.
    setLook(_look);
}

void TtsSoundButton::setLook(Look look) {
    _look = std::move(look);
    setToolTip(_look.tooltip);
    setAccessibleName(_look.tooltip.isEmpty() ? Transloco::tr("reading.listen_button")
                                              : _look.tooltip);
    const QSize hint = sizeHint();
    // The size is fixed before render runs, because render places the ring by the button's height
    // and rect.
    setFixedSize(hint);
    const int ring = static_cast<int>(_look.iconSize);
    delete _ring;
    _ring = new ProgressRing({ring, ringStroke(_look.iconSize), foreground()}, this);
    _ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Places the new ring and shows or hides it, so a look changed in mid-load keeps its progress
    // display.
    render(_speech.state());
    update();
}

// A circle takes its size alone and ignores padding. With an 18 px icon and padding of 4, an icon
// button is 26 by 26, and a labelled pill adds 6 plus the text width.
QSize TtsSoundButton::sizeHint() const {
    const int icon = qRound(_look.iconSize);
    switch (_look.variant) {
        case Variant::circle:
            return {qRound(_look.size), qRound(_look.size)};
        case Variant::pill: {
            int width = icon + _look.padding.left() + _look.padding.right();
            if (!_look.label.isEmpty()) {
                QFont f = font();
                f.setPixelSize(kLabelSize);
                f.setWeight(QFont::DemiBold);
                width += kLabelGap + QFontMetrics(f).horizontalAdvance(_look.label);
            }
            return {width, icon + _look.padding.top() + _look.padding.bottom()};
        }
        case Variant::icon:
            break;
    }
    return {icon + _look.padding.left() + _look.padding.right(),
            icon + _look.padding.top() + _look.padding.bottom()};
}

// An unset cached flag counts as not cached.
QColor TtsSoundButton::foreground() const {
    if (_request.cached.value_or(false) && _look.cachedColor) return *_look.cachedColor;
    return _look.color.isValid() ? _look.color : Tokens::kBrandIndigo;
}

QColor TtsSoundButton::fill() const {
    if (_look.variant == Variant::circle && _request.cached.value_or(false) &&
        _look.cachedBackgroundColor)
        return *_look.cachedBackgroundColor;
    // The default tint derives from foreground(), so it follows the cached colour too.
    return _look.backgroundColor.value_or(withOpacity(foreground(), kFillOpacity));
}

void TtsSoundButton::handleTap() {
    // Dropped taps return before _onTap, so that callback sees accepted taps only.
    if (isLoading() || _request.text.trimmed().isEmpty()) return;
    if (_onTap) _onTap();
    if (_onPlay) {
        _onPlay();
        return;
    }
    _speech.tap(_request);
}

void TtsSoundButton::render(const SpeechButtonState &state) {
    // The refusal count is compared with the last one seen: going from 0 to 1 shows the notice,
    // while a later render still at 1 stays silent.
    if (state.quotaRefusals > _quotaRefusals) showQuotaPlaybackNotice(this);
    _quotaRefusals = state.quotaRefusals;
    const int ring = _ring->width();
    QRect glyph(0, 0, ring, ring);
    if (_look.variant == Variant::circle)
        glyph.moveCenter(rect().center());
    else
        glyph.moveTopLeft(QPoint(_look.padding.left(), (height() - ring) / 2));
    _ring->setGeometry(glyph);
    _ring->setVisible(state.loading);
    update();
}

void TtsSoundButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fg = foreground();
    // The half-pixel inset keeps the 1 px outline inside the widget: at 40 px the box runs from
    // 0.5 to 39.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (_look.variant != Variant::icon) {
        const qreal radius = box.height() / 2;
        painter.setBrush(fill());
        std::optional<QColor> outline = _look.borderColor;
        // Without a border colour a pill still gets a faint outline, a circle none.
        if (!outline && _look.variant == Variant::pill) outline = withOpacity(fg, kOutlineOpacity);
        painter.setPen(outline ? QPen(*outline, 1) : Qt::NoPen);
        painter.drawRoundedRect(box, radius, radius);
    }
    const qreal icon = _look.iconSize;
    QRectF glyph(0, 0, icon, icon);
    if (_look.variant == Variant::circle)
        glyph.moveCenter(box.center());
    else
        glyph.moveTopLeft(QPointF(_look.padding.left(), (height() - icon) / 2));
    if (!isLoading()) Icons::paint(painter, Icon::volumeUp, glyph, fg, layoutDirection());
    if (_look.variant == Variant::pill && !_look.label.isEmpty()) {
        QFont f = font();
        f.setPixelSize(kLabelSize);
        f.setWeight(QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
        painter.setFont(f);
        painter.setPen(fg);
        // With the default padding and icon size the glyph ends at 22, so the text starts at 28.
        const QRectF label(glyph.right() + kLabelGap, 0, width() - glyph.right() - kLabelGap,
                           height());
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeading, _look.label);
    }
}

#include "moc_tts_sound_button.cpp"
