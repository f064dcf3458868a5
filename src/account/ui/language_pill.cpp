/*
 * Paints a button for one language, with its flag, its two names and a check badge, and animates
 * it between states. setPillState() is where a state takes effect: it sets the button's flags and
 * cursor and starts the tweens for badge and dimming. paintEvent() then combines the tween values
 * with hover, press and focus.
 */
#include "account/ui/language_pill.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include "account/ui/auth_widgets.h"
#include "ui/flag_icon.h"
#include "ui/icons.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/tween.h"

using namespace Qt::StringLiterals;
namespace O = Tokens::Onboarding;

// Both tweens start at the value the first state calls for, so a new pill appears in its final
// look. The setPillState() call in the body then has only the flags and the cursor left to settle.
LanguagePill::LanguagePill(WelcomeLanguage language, LanguagePillState state, QWidget *parent)
    : PressableButton(parent),
      _language(std::move(language)),
      _state(state),
      _badge(AuthUi::tween(this, state == LanguagePillState::Selected ? 1 : 0)),
      _opacity(AuthUi::tween(this, state == LanguagePillState::Dimmed ? O::kDimmedOpacity : 1)) {
    // The member is used because the parameter has already been moved from.
    setObjectName(u"languagePill_"_s + _language.code);
    setText(_language.nativeName);
    setAccessibleName(_language.englishName + u". Tap to select."_s);
    setCheckable(true);
    setPillState(state);
}

void LanguagePill::setPillState(LanguagePillState state) {
    const bool dimmed = state == LanguagePillState::Dimmed;
    _state = state;
    setChecked(state == LanguagePillState::Selected);
    setEnabled(!dimmed);
    setCursor(dimmed ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // A disabled widget gets no more mouse events, so a hover or press in progress would otherwise
    // never end.
    if (dimmed) resetPointer();
    _badge->animateTo(state == LanguagePillState::Selected ? 1 : 0, O::kBadge);
    _opacity->animateTo(dimmed ? O::kDimmedOpacity : 1, O::kDim);
    update();
}

// Runs from 1 at rest to kPressScale when fully pressed. Were that 0.96, a half press would give 1
// - 0.04 * 0.5 = 0.98.
qreal LanguagePill::pressScale() const { return 1 - (1 - O::kPressScale) * pressValue(); }

QSize LanguagePill::sizeHint() const { return {O::kFlowPillWidth, O::kFlowPillHeight}; }

void LanguagePill::paintEvent(QPaintEvent *) {
    const AppTheme &theme = Theme::current();
    const VamuColors &c = theme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(_opacity->value());
    const qreal lift = isHovered() && isEnabled() ? O::kHoverLift : 0;
    const qreal scale = pressScale();
    // The margin of 4 holds the selection glow, which reaches 3 beyond the pill. The extra space
    // on top keeps a lifted pill inside the widget.
    const QRectF area = QRectF(rect()).adjusted(4, 4 + O::kHoverLift, -4, -4);
    // Moving to the centre, scaling and moving back makes the pill shrink around its middle. The
    // lift is taken off in the first step, so it is not scaled.
    p.translate(area.center() - QPointF(0, lift));
    p.scale(scale, scale);
    p.translate(-area.center());

    // Selection is read from _state, because a click toggles isChecked() on a checkable button by
    // itself.
    const bool selected = _state == LanguagePillState::Selected;
    const bool suggested = _state == LanguagePillState::Suggested;
    if (selected) {
        QColor glow = theme.primary;
        glow.setAlpha(60);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(area.adjusted(-3, -3, 3, 3), Tokens::Radius::kLarge + 3,
                          Tokens::Radius::kLarge + 3);
    }
    // Selected outranks suggested, and suggested outranks focus, so a suggested pill keeps its
    // border when it is focused.
    QColor border = c.glassHighlight;
    qreal borderWidth = Tokens::Glass::kBorderWidth;
    if (selected) {
        border = theme.primary;
        borderWidth = 2;
    } else if (suggested) {
        border = theme.primary.lighter(150);
        borderWidth = 1.6;
    } else if (hasFocus()) {
        border = theme.primary;
    }
    p.setPen(QPen(border, borderWidth));
    p.setBrush(isHovered() ? c.glassFill.lighter(105) : c.glassFill);
    p.drawRoundedRect(area, Tokens::Radius::kLarge, Tokens::Radius::kLarge);

    // The flag tile with rounded corners and a hairline border.
    const QRectF flag(area.center().x() - O::kFlagWidth / 2.0, area.top() + 14, O::kFlagWidth,
                      O::kFlagHeight);
    QPainterPath clip;
    clip.addRoundedRect(flag, Tokens::Radius::kSmall, Tokens::Radius::kSmall);
    // The clip is confined to the flag by save and restore; otherwise it would also cut off the
    // names and the badge.
    p.save();
    p.setClipPath(clip);
    QSvgRenderer svg(FlagIcon::assetPathFor(_language.code));
    if (svg.isValid()) {
        // The flag fills its tile without distortion, and whatever sticks out is removed by the
        // clip.
        svg.setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        svg.render(&p, flag);
    } else {
        p.fillRect(flag, Tokens::kPlaceholderGrey);
    }
    p.restore();
    p.setPen(QPen(c.borderSubtle, 1));
    p.setBrush(Qt::NoBrush);
    // Drawn after the clip is lifted, since half of the line lies outside the path and would be
    // cut away.
    p.drawPath(clip);

    // Rows are as tall as the interface font's lines; a fallback font for another script (the
    // dots below Arabic letters) reaches further down, so the text is not clipped to them.
    const QRectF text = area.adjusted(8, flag.bottom() - area.top() + 8, -8, -8);
    const QFont nameFont = theme.font(TextRole::titleSmall);
    QFont boldName = nameFont;
    boldName.setWeight(QFont::Bold);
    p.setFont(boldName);
    p.setPen(c.textPrimary);
    const QFontMetricsF nameMetrics(boldName);
    // Long names are shortened to the width beforehand, so the missing clip matters only for
    // height.
    p.drawText(QRectF(text.left(), text.top(), text.width(), nameMetrics.height()),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
               nameMetrics.elidedText(_language.nativeName, Qt::ElideRight, text.width()));
    const QFont englishFont = theme.font(TextRole::bodySmall);
    p.setFont(englishFont);
    p.setPen(c.textTertiary);
    const QFontMetricsF englishMetrics(englishFont);
    p.drawText(QRectF(text.left(), text.top() + nameMetrics.height() + 2, text.width(),
                      englishMetrics.height()),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
               englishMetrics.elidedText(_language.englishName, Qt::ElideRight, text.width()));

    const qreal badge = _badge->value();
    if (badge > 0) {
        // The badge grows from its centre: at a value of 0.5 it has half its size around the same
        // point.
        const qreal size = O::kCheckBadgeSize * badge;
        const QPointF centre(area.right() - 14, area.top() + 14);
        const QRectF box(centre - QPointF(size / 2, size / 2), QSizeF(size, size));
        p.setPen(Qt::NoPen);
        p.setBrush(theme.primary);
        p.drawEllipse(box);
        Icons::paint(p, Icon::check, box.adjusted(3, 3, -3, -3), theme.onPrimary);
    }
}

#include "moc_language_pill.cpp"
