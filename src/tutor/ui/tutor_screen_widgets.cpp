/*
 * Paints the tutor screen's own widgets: the round avatar, the icon buttons, the talk button with
 * its colour blend, and the wrapped transcript text. Setters store the new look and schedule a
 * repaint, and the paint handlers derive the picture from the stored values. The transcript text
 * also asks for a new layout, because its height depends on how the words wrap. Its measuring and
 * its painting both go through lines(), which keeps them in agreement.
 */
#include "tutor/ui/tutor_screen_widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "ui/motion.h"
#include "ui/style/tokens.h"
#include "ui/tween.h"

using namespace Qt::StringLiterals;
namespace T = TutorScreenTokens;

namespace {

constexpr std::chrono::milliseconds kTalkBlend{300};

// Resume leaves the switch and takes the white below. Without a default branch, a compiler can
// warn when a new look is added and not handled.
QColor discColor(TutorViewRules::TalkLook look) {
    switch (look) {
        case TutorViewRules::TalkLook::Start:
            return Tokens::kWarningOrange;
        case TutorViewRules::TalkLook::Stop:
            return Tokens::kDangerRed;
        case TutorViewRules::TalkLook::Resume:
            break;
    }
    return Qt::white;
}

QColor blended(const QColor &from, const QColor &to, qreal t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// Measuring and painting must share this font, otherwise the lines would break at different places
// than they are drawn.
QFont transcriptFont(const QFont &base) {
    QFont font = base;
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    return font;
}

}  // namespace

// --- avatar ------------------------------------------------------------------------------------

TutorAvatar::TutorAvatar(int side, QWidget *parent) : QWidget(parent), _side(side) {
    setFixedSize(side, side);
    // Loads the default picture and the initial M, so the widget can be painted before a voice is
    // set.
    setVoice(std::nullopt);
}

void TutorAvatar::setVoice(const std::optional<Voice> &voice) {
    const QString asset = voice ? voice->avatarAsset : T::kDefaultAvatar.toString();
    const QString initial = voice ? voice->displayName.left(1).toUpper() : u"M"_s;
    // The screen calls this on each render; stopping here avoids reading the image from disk again
    // for an unchanged voice.
    if (asset == _asset && initial == _initial) return;
    _asset = asset;
    _initial = initial;
    // The asset path is relative and is resolved against the program's directory, not the working
    // directory, which depends on how the program was launched.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(asset);
    _picture = QPixmap(path);
    setAccessibleName(voice ? voice->displayName : QString());
    update();
}

void TutorAvatar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath circle;
    circle.addEllipse(box);
    painter.setClipPath(circle);
    // A file that could not be loaded leaves a null pixmap, and painting goes on to the gradient
    // and the initial.
    if (!_picture.isNull()) {
        painter.drawPixmap(box.toRect(), _picture);
        return;
    }
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, T::kAvatarLight);
    fill.setColorAt(1, Tokens::kBrandIndigo);
    painter.fillRect(box, fill);
    QFont font = painter.font();
    // The letter scales with the disc: a side of 280 leaves a box of 278 and gives a font of 116
    // px.
    font.setPixelSize(int(box.height() * 0.42));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, _initial);
}

// --- round icon button -------------------------------------------------------------------------

RoundIconButton::RoundIconButton(Icon icon, int side, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _side(side) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void RoundIconButton::setColors(QColor fill, QColor glyph) {
    _fill = std::move(fill);
    _glyph = std::move(glyph);
    update();
}

void RoundIconButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(underMouse() ? _fill.lighter(130) : _fill);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    // The symbol takes 46 percent of the side and is centred: at 56 px it is 25.76 px wide and
    // starts at 15.12.
    const qreal glyph = _side * 0.46;
    Icons::paint(painter, _icon,
                 QRectF((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph), _glyph,
                 layoutDirection());
}

// --- talk button -------------------------------------------------------------------------------

TalkButton::TalkButton(QWidget *parent)
    : QAbstractButton(parent),
      _from(discColor(_look)),
      _blend(new Tween(1, QEasingCurve::InOutCubic, this)) {
    setFixedSize(T::kTalkTapArea, T::kTalkTapArea);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(_blend, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize TalkButton::sizeHint() const { return {T::kTalkTapArea, T::kTalkTapArea}; }

void TalkButton::setLook(TutorViewRules::TalkLook look) {
    if (look == _look) return;
    // Freezes the colour now on screen as the new starting point, so a change in the middle of a
    // blend does not jump. It has to run before _look and the tween are reset, since it reads
    // both: at a value of 0.5 the next blend starts from the halfway colour.
    _from = blended(_from, discColor(_look), _blend->value());
    _look = look;
    _blend->jumpTo(0);
    _blend->animateTo(1, kTalkBlend);
    update();
}

void TalkButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QColor fill = blended(_from, discColor(_look), _blend->value());
    const QRectF disc((width() - T::kTalkDisc) / 2.0, (height() - T::kTalkDisc) / 2.0, T::kTalkDisc,
                      T::kTalkDisc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(T::kDiscShadow);
    painter.drawEllipse(disc.translated(0, 3));
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    const bool stop = _look == TutorViewRules::TalkLook::Stop;
    // The symbol and its colour switch at once while the disc behind them still blends. White
    // cannot be used on the white Resume disc, so that look takes ink.
    const QColor glyph = _look == TutorViewRules::TalkLook::Resume ? T::kInk : QColor(Qt::white);
    const qreal side = T::kTalkDisc * 0.45;
    Icons::paint(painter, stop ? Icon::stop : Icon::mic,
                 QRectF(disc.center().x() - side / 2, disc.center().y() - side / 2, side, side),
                 glyph);
}

// --- transcript text ---------------------------------------------------------------------------

TranscriptCardText::TranscriptCardText(QWidget *parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets a parent layout ask heightForWidth(), as the height follows from the line count at the
    // given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TranscriptCardText::setText(const QString &text) {
    if (text == _text) return;
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// Wraps the text with the transcript font. Empty text or a width of zero or less gives no lines,
// and so a height of zero.
QStringList TranscriptCardText::lines(int width) const {
    QStringList result;
    if (_text.isEmpty() || width <= 0) return result;
    const QFont font = transcriptFont(this->font());
    const QFontMetricsF metrics(font);
    // simplified() turns line breaks and runs of spaces into single spaces, so the wrapping alone
    // decides where lines end.
    QTextLayout layout(_text.simplified(), font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // With three lines stored, the fourth takes the whole remaining text rather than its own
        // wrapped part. elidedText() shortens it only if it is too wide, so a text of exactly four
        // lines stays complete.
        if (result.size() == T::kTranscriptLines - 1) {
            const QString rest = layout.text().mid(line.textStart());
            result.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        result.append(layout.text().mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

int TranscriptCardText::heightForWidth(int width) const {
    const QFontMetrics metrics(transcriptFont(font()));
    return int(lines(width).size()) * metrics.lineSpacing();
}

QSize TranscriptCardText::sizeHint() const {
    // The height is measured at 480 px, narrower than the 560 px hint, so the hint leans towards
    // more lines rather than too few.
    return {T::kTranscriptMaxWidth, heightForWidth(T::kTranscriptMaxWidth - 80)};
}

void TranscriptCardText::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = transcriptFont(this->font());
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetrics metrics(font);
    int y = 0;
    for (const QString &line : lines(width())) {
        painter.drawText(QRect(0, y, width(), metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}

#include "moc_tutor_screen_widgets.cpp"
