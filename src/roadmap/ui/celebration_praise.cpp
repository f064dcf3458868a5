/*
 * Draws the praise banner from one number, the moment t from 0 to 1. A tick of the controller
 * leads to progress(), which picks t, and poseAt() turns t into scale, opacity, shift, rotation
 * and ring. Painting and measuring both start from that pose, so the widget's size and its repaint
 * areas follow what is drawn. relayout() has to run after a change to the pill's layout, because
 * _pill and _bounds feed both. Geometry is kept relative to an anchor, the top centre of the
 * banner's box, and moved into the widget by subtracting _bounds.topLeft().
 */
#include "roadmap/ui/celebration_praise.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <initializer_list>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "roadmap/ui/celebration_praise_controller.h"
#include "roadmap/ui/celebration_style.h"
#include "ui/painting/box_shadow.h"
#include "ui/style/app_fonts.h"

namespace CS = CelebrationStyle;

namespace {

// The packaged icon font of the decorations: one family, solid glyphs at weight 900 and
// outlined ones at 400.
constexpr QStringView kGlyphFamily = u"Font Awesome 6 Free";

// The curve starts at (0, 0) by itself; the end point must be (1, 1) so that a finished stretch
// lands on its end value.
QEasingCurve bezier(QPointF c1, QPointF c2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

struct Curves {
    QEasingCurve linear{QEasingCurve::Linear};
    QEasingCurve easeIn = bezier({0.42, 0}, {1, 1});
    QEasingCurve easeOut = bezier({0, 0}, {0.58, 1});
    QEasingCurve easeInOut = bezier({0.42, 0}, {0.58, 1});
    QEasingCurve easeInBack{QEasingCurve::InBack};
    QEasingCurve easeOutBack{QEasingCurve::OutBack};
    QEasingCurve easeOutCubic{QEasingCurve::OutCubic};
    QEasingCurve elasticOut = [] {
        QEasingCurve curve(QEasingCurve::OutElastic);
        curve.setAmplitude(1.0);
        curve.setPeriod(CS::kElasticPeriod);
        return curve;
    }();
};

// Built once, on first use, and kept for the whole program: a Segment holds its curve by
// reference, so the curves have to outlive each sequence() call.
const Curves &curves() {
    static const Curves all;
    return all;
}

// One stretch of a motion: from a to b while t runs from t1 to t2.
struct Segment {
    qreal t1;
    qreal t2;
    qreal a;
    qreal b;
    const QEasingCurve &curve;
};

// Before the first stretch the first start value, between stretches the last end value.
qreal sequence(qreal t, std::initializer_list<Segment> segments) {
    // At least one stretch is needed, and they must stand in time order. A finished stretch leaves
    // its end value and the loop goes on: for the scale of scaleSlideUp at t = 0.5 the first two
    // leave 1.2 and then 1.0, and the third, which starts at 0.8, returns that 1.0. A stretch with
    // t1 equal to t2 never reaches the division below, as t is then either past its end or before
    // its start.
    qreal value = segments.begin()->a;
    for (const Segment &segment : segments) {
        if (t >= segment.t2) {
            value = segment.b;
            continue;
        }
        if (t < segment.t1) return value;
        const qreal local = (t - segment.t1) / (segment.t2 - segment.t1);
        // The result may leave the range from a to b: the back and elastic curves overshoot, so a
        // scale going from 1.0 to 0 with easeInBack first swells above 1.0.
        return segment.a + (segment.b - segment.a) * segment.curve.valueForProgress(local);
    }
    return value;
}

QFont glyphFont(IconGlyphStyle style, qreal pixelSize) {
    AppFonts::ensureRegistered();
    QFont font(kGlyphFamily.toString());
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(style == IconGlyphStyle::solid ? QFont::Black : QFont::Normal);
    // Without merging, a glyph the icon font lacks is not taken from another font, where it could
    // look quite different.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void paintGlyph(QPainter &painter, const IconGlyph &glyph, const QRectF &box, qreal pixelSize,
                const QColor &color) {
    painter.setFont(glyphFont(glyph.style, pixelSize));
    painter.setPen(color);
    // A code point may need two UTF-16 units, so the string is made from UCS-4 rather than from a
    // single QChar.
    const char32_t codePoint = glyph.codePoint;
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
}

// Used for painting and for measuring in coveredAt(), so a changed shadow also changes the room
// kept for it.
ShadowList pillShadow(const QColor &color) {
    return {ShadowToken{withOpacity(color, CS::kShadowOpacity), QPointF(0, CS::kShadowOffsetY),
                        CS::kShadowBlur, CS::kShadowSpread}};
}

// Qt applies the last call first: a point is scaled, then turned, then moved. The pill must
// therefore be drawn centred on (0, 0), or it would grow and turn about some other point.
QTransform poseTransform(const PraisePose &pose, QPointF centre) {
    QTransform transform;
    transform.translate(centre.x() + pose.shift.x(), centre.y() + pose.shift.y());
    transform.rotateRadians(pose.rotation);
    transform.scale(pose.scale, pose.scale);
    return transform;
}

}  // namespace

// The controller is held by reference and read at each paint, so it must outlive the banner's use
// of it. The accessible name comes from _title because the parameter has been moved from by then.
// Mouse events pass through to whatever lies under the banner.
CelebrationPraise::CelebrationPraise(const CelebrationPraiseController &controller, QString title,
                                     CelebrationPraiseDecoration decoration, QWidget *parent)
    : QWidget(parent),
      _controller(controller),
      _title(std::move(title)),
      _decoration(std::move(decoration)),
      _font(titleFont()),
      _maximumPillWidth(CS::kPillMaxWidth) {
    setObjectName(QStringLiteral("celebrationPraise"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(_title);
    connect(&controller, &CelebrationPraiseController::ticked, this, &CelebrationPraise::onTick);
    relayout();
}

QFont CelebrationPraise::titleFont() {
    return AppFonts::font(AppFonts::kSans.toString(), CS::kTitlePixelSize, CS::kTitleWeight);
}

void CelebrationPraise::setMaximumPillWidth(qreal width) {
    // The lower limit of 1 keeps the width positive in a very narrow room, and also suits
    // qFuzzyCompare, which is of no use near zero.
    const qreal next = std::clamp(width, 1.0, CS::kPillMaxWidth);
    if (qFuzzyCompare(next, _maximumPillWidth)) return;
    _maximumPillWidth = next;
    // The new layout may change both the widget's size and anchorOffset(), so the owner has to
    // place the banner again.
    relayout();
}

QPoint CelebrationPraise::anchorOffset() const {
    // _bounds is relative to the anchor, so the anchor lies at minus its top left corner: bounds
    // starting at (-180, -30) put it at (180, 30) in the widget.
    return QPoint(qRound(-_bounds.left()), qRound(-_bounds.top()));
}

// A still run gets no frames, so it shows the resting moment instead of the controller's value.
// Once the run ends isRunning() is false and the value 1 is used, at which each motion has faded
// or shrunk away.
qreal CelebrationPraise::progress() const {
    return _controller.isStill() && _controller.isRunning() ? restProgress(_decoration.animation)
                                                            : _controller.value();
}

PraisePose CelebrationPraise::poseAt(CelebrationPraiseAnimation animation, qreal t) {
    const Curves &c = curves();
    // The stretches below rely on t staying within 0 and 1.
    t = std::clamp(t, 0.0, 1.0);
    PraisePose pose;
    switch (animation) {
        case CelebrationPraiseAnimation::scaleSlideUp:
            pose.scale = sequence(t, {{0, 0.2, 0, 1.2, c.elasticOut},
                                      {0.2, 0.3, 1.2, 1.0, c.easeOut},
                                      {0.8, 1, 1.0, 0, c.easeInBack}});
            pose.opacity = sequence(t, {{0, 0.1, 0, 1, c.linear}, {0.8, 1, 1, 0, c.linear}});
            // The lift starts at 0.5, well before the pill shrinks and fades from 0.8, so it is
            // already rising when it goes.
            pose.shift = QPointF(0, sequence(t, {{0.5, 1, 0, -CS::kSlideUpLift, c.easeIn}}));
            break;
        case CelebrationPraiseAnimation::confettiBurst:
            pose.scale = sequence(t, {{0, 0.25, 0, 1.15, c.elasticOut},
                                      {0.3, 0.4, 1.15, 1.0, c.easeOut},
                                      {0.8, 1, 1.0, 0, c.easeIn}});
            // The ring spreads fast and then slows: at t = 0.425, half of 0.85, the cubic curve
            // gives 0.875, so the radius is 0.875 * 90 = 78.75. From 0.85 on it stays at 90 while
            // the icons fade out.
            pose.ringRadius = t < CS::kConfettiSpreadUntil
                                  ? CS::kConfettiRadius * c.easeOutCubic.valueForProgress(
                                                              t / CS::kConfettiSpreadUntil)
                                  : CS::kConfettiRadius;
            pose.particleOpacity =
                sequence(t, {{0, 0.15, 0, 1, c.linear}, {0.65, 1, 1, 0, c.linear}});
            break;
        case CelebrationPraiseAnimation::sideSwing:
            pose.shift = QPointF(sequence(t, {{0, 0.3, -CS::kSwingDistance, 0, c.easeOutBack},
                                              {0.7, 1, 0, CS::kSwingDistance, c.easeInBack}}),
                                 0);
            // The pill arrives tilted, straightens at 0.3, rocks to 0.05 and back through to
            // -0.05, then leaves tilted the other way. Each stretch starts at the value the one
            // before ended with, or the pill would jump.
            pose.rotation = sequence(t, {{0, 0.3, -0.25, 0, c.easeOut},
                                         {0.3, 0.5, 0, 0.05, c.easeInOut},
                                         {0.5, 0.7, 0.05, -0.05, c.easeInOut},
                                         {0.7, 1, -0.05, 0.25, c.easeIn}});
            pose.opacity = sequence(t, {{0, 0.15, 0, 1, c.linear}, {0.85, 1, 1, 0, c.linear}});
            break;
    }
    return pose;
}

// These moments depend on the stretches in poseAt() and must change with them. At 0.4 scaleSlideUp
// has settled to scale 1.0 and not begun to lift; at 0.6 the confetti is still opaque, as it fades
// from 0.65; at 0.3 sideSwing is centred and upright, just before it rocks.
qreal CelebrationPraise::restProgress(CelebrationPraiseAnimation animation) {
    switch (animation) {
        case CelebrationPraiseAnimation::scaleSlideUp:
            return 0.4;
        case CelebrationPraiseAnimation::confettiBurst:
            return 0.6;
        case CelebrationPraiseAnimation::sideSwing:
            return 0.3;
    }
    return 0.5;
}

// QTextLayout only finds the line breaks; the text of each line is then cut out of the title and
// measured, so that the pill can shrink to its widest line.
PraisePillLayout CelebrationPraise::layOut(const QString &title, const QFont &font,
                                           qreal maximumPillWidth) {
    // Padding, icon and gap come off the pill's width first. At least 1 is left, so a tiny maximum
    // still gives the layout a positive line width.
    const qreal maxText =
        std::max(1.0, maximumPillWidth - 2 * CS::kPillPaddingX - CS::kIconSize - CS::kIconGap);
    const QFontMetricsF metrics(font);
    QTextLayout layout(title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine(), since it decides where this line
        // ends and the next begins.
        line.setLineWidth(maxText);
        lines.append(line);
    }
    layout.endLayout();

    PraisePillLayout pill;
    pill.lineHeight = metrics.height();
    qreal widest = 0;
    for (qsizetype i = 0; i < lines.size() && i < CS::kTitleMaxLines; ++i) {
        const QTextLine &line = lines.at(i);
        QString text;
        // With more lines than allowed, the last one takes all the rest of the title and is
        // elided. A title of three lines keeps its first, and the text of the second and third
        // becomes one line cut with an ellipsis; a title of exactly two lines is left whole.
        if (i == CS::kTitleMaxLines - 1 && lines.size() > CS::kTitleMaxLines) {
            text = metrics.elidedText(title.mid(line.textStart()).simplified(), Qt::ElideRight,
                                      maxText);
        } else {
            text = title.mid(line.textStart(), line.textLength()).trimmed();
        }
        widest = std::max(widest, metrics.horizontalAdvance(text));
        pill.lines.append(text);
    }
    // Rounded up so that a fraction of a pixel does not clip the widest line, but never beyond the
    // room there is.
    pill.textWidth = std::min(maxText, std::ceil(widest));
    const qreal textHeight = pill.lineHeight * static_cast<qreal>(pill.lines.size());
    pill.size = QSizeF(2 * CS::kPillPaddingX + CS::kIconSize + CS::kIconGap + pill.textWidth,
                       2 * CS::kPillPaddingY + std::max(CS::kIconSize, textHeight));
    return pill;
}

QPointF CelebrationPraise::pillCentre() const {
    // The confetti box is at least 220 high to hold the ring, so a lower pill has its centre at y
    // = 110. The other motions use the pill's own height.
    const qreal boxHeight = _decoration.animation == CelebrationPraiseAnimation::confettiBurst
                                ? std::max(CS::kConfettiSquare, _pill.size.height())
                                : _pill.size.height();
    return QPointF(0, boxHeight / 2);
}

QRectF CelebrationPraise::coveredAt(qreal t) const {
    const PraisePose pose = poseAt(_decoration.animation, t);
    const QPointF centre = pillCentre();
    QRectF covered;
    if (pose.showsPill()) {
        const QMarginsF bleed = BoxShadow::bleed(pillShadow(_decoration.color));
        const QRectF pill(QPointF(-_pill.size.width() / 2, -_pill.size.height() / 2), _pill.size);
        // The shadow's bleed is added before the transform, because the shadow is scaled and
        // turned with the pill. mapRect() gives the upright box around the turned one.
        covered = poseTransform(pose, centre).mapRect(pill.marginsAdded(bleed));
    }
    if (pose.showsParticles()) {
        // paintParticles() gives a large icon a box reaching 22 from its middle, so at the full
        // radius the ring covers 90 + 22 = 112 each way.
        const qreal reach = pose.ringRadius + CS::kParticleLarge;
        covered |= QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach);
    }
    return covered;
}

void CelebrationPraise::relayout() {
    _pill = layOut(_title, _font, _maximumPillWidth);
    QRectF bounds;
    constexpr int kSamples = 200;
    // The overshooting curves make the extremes hard to name, so the motion is sampled at 201
    // moments and the areas united. Moments that show nothing add nothing.
    for (int i = 0; i <= kSamples; ++i) bounds |= coveredAt(static_cast<qreal>(i) / kSamples);
    // The two extra pixels a side give room for antialiased edges and for peaks between two
    // samples.
    _bounds = bounds.adjusted(-2, -2, 2, 2).toAlignedRect();
    resize(_bounds.size().toSize());
    // What was painted under the old layout is unknown here, so the next tick repaints the whole
    // widget.
    _lastPainted = rect();
    update();
}

QRect CelebrationPraise::paintedRect(qreal t) const {
    const QRectF covered = coveredAt(t);
    if (covered.isEmpty()) return {};
    return covered.translated(-_bounds.topLeft()).toAlignedRect().adjusted(-1, -1, 1, 1) & rect();
}

void CelebrationPraise::onTick() {
    const QRect now = paintedRect(progress());
    // The last area is included so that the pill's old place is cleared. At the end of a run the
    // new area is empty and only the old one is repainted.
    update(now | _lastPainted);
    _lastPainted = now;
}

void CelebrationPraise::paintEvent(QPaintEvent *) {
    // An exception must not escape into Qt's event handling, so a failed paint is only logged.
    try {
        const PraisePose pose = poseAt(_decoration.animation, progress());
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        painter.translate(-_bounds.topLeft());
        // The icons come first, so the pill covers them while the ring is still small.
        if (pose.showsParticles()) paintParticles(painter, pose);
        if (pose.showsPill()) paintPill(painter, pose);
    } catch (const std::exception &error) {
        diag::print(u"CelebrationPraise", u"Painting failed: " + describeException(error));
    }
}

void CelebrationPraise::paintParticles(QPainter &painter, const PraisePose &pose) const {
    painter.save();
    painter.setOpacity(pose.particleOpacity);
    const QPointF centre = pillCentre();
    for (int k = 0; k < CS::kConfettiParticles; ++k) {
        const qreal size = k % 2 == 0 ? CS::kParticleLarge : CS::kParticleSmall;
        // Eight icons stand 45 degrees apart, starting at the right. As y grows downwards, k = 2
        // at 90 degrees is straight below the centre.
        const qreal angle = qDegreesToRadians(360.0 / CS::kConfettiParticles * k);
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * pose.ringRadius;
        paintGlyph(painter, _decoration.icon,
                   QRectF(at.x() - size, at.y() - size, 2 * size, 2 * size), size,
                   _decoration.color);
    }
    painter.restore();
}

void CelebrationPraise::paintPill(QPainter &painter, const PraisePose &pose) const {
    painter.save();
    painter.setOpacity(pose.opacity);
    // Combined with the current transform: replacing it would lose the move from anchor to widget
    // made in paintEvent().
    painter.setTransform(poseTransform(pose, pillCentre()), true);
    const QRectF pill(QPointF(-_pill.size.width() / 2, -_pill.size.height() / 2), _pill.size);
    const qreal radius = BoxShadow::clampRadius(pill, CS::kPillRadius);
    BoxShadow::paint(painter, pill, radius, pillShadow(_decoration.color));
    painter.setPen(Qt::NoPen);
    painter.setBrush(CS::kPillFill);
    painter.drawRoundedRect(pill, radius, radius);

    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const qreal innerLeft = pill.left() + CS::kPillPaddingX;
    const qreal innerRight = pill.right() - CS::kPillPaddingX;
    const QRectF icon(rightToLeft ? innerRight - CS::kIconSize : innerLeft, -CS::kIconSize / 2,
                      CS::kIconSize, CS::kIconSize);
    paintGlyph(painter, _decoration.icon, icon, CS::kIconSize, _decoration.color);

    // The pill's width is the sum of paddings, icon, gap and text, so in a right-to-left layout
    // text starting at the left padding ends just one gap before the icon.
    const qreal textLeft = rightToLeft ? innerLeft : icon.right() + CS::kIconGap;
    const qreal textHeight = _pill.lineHeight * static_cast<qreal>(_pill.lines.size());
    painter.setFont(_font);
    painter.setPen(withOpacity(CS::kTitleColor, CS::kTitleOpacity));
    // The lines are centred as a block on y = 0: two lines of 20 start at -20 and 0.
    qreal y = -textHeight / 2;
    for (const QString &line : _pill.lines) {
        painter.drawText(QRectF(textLeft, y, _pill.textWidth, _pill.lineHeight),
                         Qt::AlignCenter | Qt::TextSingleLine, line);
        y += _pill.lineHeight;
    }
    painter.restore();
}

#include "moc_celebration_praise.cpp"
