/*
 * Builds the labels, word display, record button, phase header, progress pills, navigation icon
 * and error box of the practice screens. The animated controls share one pattern: a setter
 * compares the new state with the old, keeps what is drawn at that moment as the starting point,
 * sends a tween from 0 to 1, and paintEvent blends by the tween's value. A setter must therefore
 * read the current look before it stores the new state. Tween ticks only request a repaint, while
 * button clicks and the restarting of endless animations run through guardSlot.
 */
#include "practice/ui/practice_controls.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "ui/cross_fade_label.h"
#include "ui/keyboard_access.h"
#include "ui/motion.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"
#include "ui/tween.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
namespace C = PracticeColors;

QColor PracticeColors::text(bool dark) { return dark ? Tokens::kWhite : kInk; }

// The label comes back without a parent, so the layout it is added to takes it over. The colour is
// set through the palette's WindowText role, which QLabel uses for plain text, so no style sheet
// is involved. The size is in pixels, and the weight is on the scale where 400 is normal and 700
// bold.
QLabel *makePracticeLabel(const QString &text, int pixelSize, int weight, const QColor &colour,
                          bool italic) {
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

namespace {

constexpr auto kRecordLabelFade = 180ms;

}  // namespace

CrossFadeLabel *makeRecordLabelLine(const QString &name) {
    auto *label = new CrossFadeLabel(kRecordLabelFade);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // A fixed height keeps the controls around the line in place when its text changes or is
    // empty.
    label->setFixedHeight(22);
    return label;
}

namespace {

constexpr int kWordSize = 18;
constexpr int kHiddenHeight = 22;
constexpr QMargins kHiddenMargins{4, 8, 4, 8};
constexpr int kCircle = 80;
constexpr int kStarCount = PracticeState::kMaxStars;
constexpr int kStarSize = 18;
constexpr int kPillHeight = 10;
constexpr int kPillGap = 6;
constexpr auto kWordColourChange = 300ms;
constexpr auto kGlyphCrossFade = 200ms;
constexpr auto kFillChange = 250ms;
constexpr auto kPillLookChange = 180ms;

// Only a spoken word has a colour of its own. A change between two other states still runs the
// tween, but between equal colours, so nothing visible happens.
QColor wordColour(PracticeWordState state, bool dark) {
    return state == PracticeWordState::spoken ? C::kGreen : C::text(dark);
}

// Measuring in sizeHint and drawing in paintEvent both use this font; if they differed, words
// would be cut off or spaced unevenly.
QFont wordFont() {
    QFont font;
    font.setPixelSize(kWordSize);
    font.setWeight(QFont::Normal);
    return font;
}

// Repeats a 0-to-1 run while `repeat` holds; with reduced motion it rests at 0.
void loop(Tween *tween, std::chrono::milliseconds period, const std::function<bool()> &repeat) {
    // Tested on each call, so a run that ends after its condition has turned false comes to rest
    // instead of starting again.
    if (Motion::reduced() || !repeat()) {
        tween->jumpTo(0);
        return;
    }
    // A run in progress is left alone, so repeated calls from setLook do not make the animation
    // jump back. The finished handlers call this function again to begin the next round.
    if (tween->isRunning()) return;
    tween->jumpTo(0);
    tween->animateTo(1, period);
}

}  // namespace

// --- PracticeWordDisplay -----------------------------------------------------------------------

PracticeWordDisplay::PracticeWordDisplay(QString word, PracticeWordState state, bool hidden,
                                         bool dark, QWidget *parent)
    : QWidget(parent),
      _word(std::move(word)),
      _state(state),
      _hidden(hidden),
      _dark(dark),
      _pop(new Tween(0, QEasingCurve::OutCubic, this)),
      _fromColour(wordColour(state, dark)),
      _tint(new Tween(1, QEasingCurve::Linear, this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(_pop, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
    connect(_tint, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
    // A hidden word gets no accessible name, or a screen reader would give away what the learner
    // is meant to recall.
    if (!_hidden) setAccessibleName(_word);
}

// The width follows the letter count and not the real text width: a word of five letters gives 10
// * 5 + 8 = 58 by 22.
QSize PracticeWordDisplay::hiddenBox(const QString &word) {
    return {10 * int(word.size()) + 8, kHiddenHeight};
}

QSize PracticeWordDisplay::sizeHint() const {
    // The margins are added on both sides, so the 58 by 22 box of a five-letter word becomes a
    // widget of 66 by 38. paintEvent takes the same margins off again.
    if (_hidden) return hiddenBox(_word).grownBy(kHiddenMargins);
    // Exactly the text: the sentence's own gap is the only space between two words.
    const QFontMetrics metrics(wordFont());
    // The height is 18 * 1.35 = 24.3, rounded up to 25.
    return {metrics.horizontalAdvance(_word), qCeil(kWordSize * 1.35)};
}

// The tint rests at 1, where the result is simply the colour of the current state; below 1 it is a
// mix with the colour the change started from.
QColor PracticeWordDisplay::colour() const {
    return lerpColor(_fromColour, wordColour(_state, _dark), _tint->value());
}

void PracticeWordDisplay::setState(PracticeWordState state) {
    if (state == _state) return;
    const bool pops = state == PracticeWordState::spoken;
    // Must be read before the state changes, since colour() depends on it. A change in the middle
    // of a fade then continues from the mixed colour on screen without a jump.
    _fromColour = colour();
    _state = state;
    _tint->jumpTo(0);
    _tint->animateTo(1, kWordColourChange);
    if (pops) {
        _pop->jumpTo(0);
        _pop->animateTo(1, 300ms);
    }
    update();
}

void PracticeWordDisplay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_hidden) {
        const QRect box = rect().marginsRemoved(kHiddenMargins);
        QPen pen(_dark ? withOpacity(Tokens::kWhite, 0.35) : QColor(0xCB, 0xD5, 0xE1), 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setDashPattern({2.5, 1.5});  // in pen widths: dashes 5 long, every 8
        painter.setPen(pen);
        // QRect's bottom is the last row inside the box: a 66 by 38 widget has its box from 8 to
        // 29, so the line lies at 28. Its ends are drawn in by 1 to leave room for the round caps
        // of the 2 wide pen.
        const qreal y = box.bottom() - 1;
        painter.drawLine(QPointF(box.left() + 1, y), QPointF(box.right() - 1, y));
        return;
    }
    // Up to 1.15 and back over the pop's two halves.
    const qreal t = _pop->value();
    // The scale is 1.075 at t = 0.25, 1.15 at 0.5 and 1.075 again at 0.75. As t is eased by
    // OutCubic, the peak comes early, after roughly 62 of the 300 ms, and the return takes the
    // rest.
    const qreal scale = _pop->isRunning() ? 1.0 + 0.15 * (t < 0.5 ? t * 2 : (1 - t) * 2) : 1.0;
    // Scaling works from the origin, so the centre is moved there first and back afterwards;
    // otherwise the word would drift to the lower right as it grows.
    painter.translate(rect().center());
    painter.scale(scale, scale);
    painter.translate(-rect().center());
    painter.setFont(wordFont());
    painter.setPen(colour());
    painter.drawText(rect(), Qt::AlignCenter, _word);
}

// --- PulseRippleButton -------------------------------------------------------------------------

PulseRippleButton::PulseRippleButton(QWidget *parent)
    : QAbstractButton(parent),
      _ripple(new Tween(0, QEasingCurve::Linear, this)),
      _spin(new Tween(0, QEasingCurve::Linear, this)),
      _glyphFade(new Tween(1, QEasingCurve::Linear, this)),
      _fromFill(C::kRed),
      _fillFade(new Tween(1, QEasingCurve::Linear, this)) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Half of the circle's diameter, so the focus ring gets a radius of 40 and follows the round
    // shape.
    setProperty(KeyboardAccess::kFocusRingRadius, kCircle / 2);
    for (Tween *tween : {_ripple, _spin, _glyphFade, _fillFade}) {
        connect(tween, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
    }
    // A tween runs once, so the endless ripple and spin come from starting it again at each finish
    // for as long as the condition holds.
    connect(_ripple, &Tween::finished, this, [this] {
        guardSlot(u"PracticeCubit",
                  [this] { loop(_ripple, 1500ms, [this] { return isRippling(); }); });
    });
    connect(_spin, &Tween::finished, this, [this] {
        guardSlot(u"PracticeCubit", [this] { loop(_spin, 900ms, [this] { return _processing; }); });
    });
}

// Takes the whole look at once and animates only what differs. For example, going from recording
// to processing stops the ripple, starts the spin and fades the stop square into the arc, while
// the fill stays red.
void PulseRippleButton::setLook(bool recording, bool processing,
                                std::optional<PulseButtonResult> result) {
    // Both values are read before the fields change, because fill() and the comparison below
    // depend on the old result.
    const QColor fillBefore = fill();
    const bool succeededBefore = _result == PulseButtonResult::success;
    _recording = recording;
    _processing = processing;
    _result = result;
    if (const Glyph next = glyph(); next != _shownGlyph) {
        // A change in mid-fade starts from the glyph that was arriving.
        _fadingGlyph = _shownGlyph;
        _shownGlyph = next;
        _glyphFade->jumpTo(0);
        _glyphFade->animateTo(1, kGlyphCrossFade);
    }
    // Only entering or leaving success changes the fill; recording, processing and retry all share
    // the red. Leaving success halfway through its fade starts from the half-green colour.
    if (succeededBefore != (_result == PulseButtonResult::success)) {
        _fromFill = fillBefore;
        _fillFade->jumpTo(0);
        _fillFade->animateTo(1, kFillChange);
    }
    // Called on every change, since this both starts a loop whose condition has become true and
    // puts one at rest whose condition no longer holds.
    loop(_ripple, 1500ms, [this] { return isRippling(); });
    loop(_spin, 900ms, [this] { return _processing; });
    update();
}

// A result ends the ripple even while recording is still set.
bool PulseRippleButton::isRippling() const { return _recording && !_result; }

qreal PulseRippleButton::glyphShown() const { return _glyphFade->value(); }

QColor PulseRippleButton::fill() const {
    return lerpColor(_fromFill, _result == PulseButtonResult::success ? C::kGreen : C::kRed,
                     _fillFade->value());
}

// The order is the priority: processing hides a result, and a result hides recording. With
// recording and retry both set, the cross is shown and not the stop square.
PulseRippleButton::Glyph PulseRippleButton::glyph() const {
    if (_processing) return Glyph::processing;
    if (_result == PulseButtonResult::success) return Glyph::success;
    if (_result == PulseButtonResult::retry) return Glyph::retry;
    if (_recording) return Glyph::stop;
    return Glyph::mic;
}

void PulseRippleButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (isRippling()) {
        const qreal t = _ripple->value();
        // The ring grows from the button's edge to the widget's full width while its opacity falls
        // from 0.3 to 0; halfway it is at 0.15. It is drawn first, so the button covers its
        // middle.
        const qreal diameter = kCircle + (width() - kCircle) * t;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(C::kRed, (1 - t) * 0.3));
        painter.drawEllipse(centre, diameter / 2, diameter / 2);
    }
    const QRectF circle(centre.x() - kCircle / 2.0, centre.y() - kCircle / 2.0, kCircle, kCircle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(Tokens::kBlack, 0.12));
    painter.drawEllipse(circle.translated(0, 3));
    painter.setBrush(fill());
    painter.setPen(QPen(Tokens::kWhite, 4));
    // A pen is centred on the outline, so half of its width of 4 is taken off each side to keep
    // the white rim inside the 80 circle.
    painter.drawEllipse(circle.adjusted(2, 2, -2, -2));
    // The pale veil of a disabled button lies over the fill and the rim but under the glyph, which
    // keeps its full white.
    if (!isEnabled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Tokens::kWhite, 0.25));
        painter.drawEllipse(circle);
    }
    // The two opacities add up to 1: at 0.25 the old glyph is drawn at 0.75 and the new one at
    // 0.25. Once the fade is over only the new one is painted.
    const qreal shown = _glyphFade->value();
    if (shown < 1) paintGlyph(painter, _fadingGlyph, 1 - shown);
    paintGlyph(painter, _shownGlyph, shown);
}

void PulseRippleButton::paintGlyph(QPainter &painter, Glyph glyph, qreal opacity) const {
    if (opacity <= 0) return;
    // Opacity, pen and brush are restored at the end, so the second glyph of a cross-fade does not
    // inherit the settings of the first.
    painter.save();
    painter.setOpacity(opacity);
    const QPointF centre = QRectF(rect()).center();
    auto iconBox = [&](qreal size) {
        return QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size);
    };
    switch (glyph) {
        case Glyph::processing: {
            QPen pen(Tokens::kWhite, 5);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the minus sign
            // makes the arc turn clockwise. A value of 0.25 gives -1440, a quarter turn.
            const int start = int(-_spin->value() * 360 * 16);
            // The arc covers 270 degrees, and the gap is what makes the turning visible. The box
            // is drawn in by 3 so that the 5 wide pen stays within it.
            painter.drawArc(iconBox(40).adjusted(3, 3, -3, -3), start, 270 * 16);
            break;
        }
        case Glyph::success:
            Icons::paint(painter, Icon::check, iconBox(44), Tokens::kWhite);
            break;
        case Glyph::retry:
            Icons::paint(painter, Icon::close, iconBox(44), Tokens::kWhite);
            break;
        case Glyph::stop:
            painter.setPen(Qt::NoPen);
            painter.setBrush(Tokens::kWhite);
            painter.drawRoundedRect(iconBox(26), 4, 4);
            break;
        case Glyph::mic:
            Icons::paint(painter, Icon::mic, iconBox(32), Tokens::kWhite);
            break;
    }
    painter.restore();
}

// --- PracticePhaseHeader -----------------------------------------------------------------------

namespace {

// A row of stars of which the first few are lit. The star just awarded springs up from nothing,
// and the others keep their full size.
class StarRow final : public QWidget {
public:
    explicit StarRow(bool dark, QWidget *parent = nullptr)
        : QWidget(parent), _dark(dark), _grow(new Tween(1, QEasingCurve::OutElastic, this)) {
        // There is a gap of 2 between stars and none after the last: three stars would take 3 * 18
        // + 2 * 2 = 58.
        setFixedSize(kStarCount * kStarSize + (kStarCount - 1) * 2, kStarSize);
        QObject::connect(_grow, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
    }
    void setValues(int lit, std::optional<int> awarded) {
        // The same index given again does not replay the animation, so other updates of the header
        // leave the star alone. A call without an index in between makes the same star count as
        // new again.
        const bool fresh = awarded && awarded != _awarded;
        _lit = lit;
        _awarded = awarded;
        if (fresh) {
            _grow->jumpTo(0);
            _grow->animateTo(1, 600ms);
        }
        update();
    }
    [[nodiscard]] int lit() const { return _lit; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor faint = _dark ? withOpacity(Tokens::kWhite, 0.18) : QColor(0xDD, 0xD6, 0xFE);
        for (int i = 0; i < kStarCount; ++i) {
            // An empty optional equals no index, so without an award each star is drawn at full
            // size. The elastic curve passes 1 on its way, which makes the star briefly larger
            // than its box.
            const qreal scale = (_awarded == i) ? _grow->value() : 1.0;
            const QRectF box(i * (kStarSize + 2), 0, kStarSize, kStarSize);
            const QPointF c = box.center();
            const qreal size = kStarSize * scale;
            Icons::paint(painter, Icon::star,
                         QRectF(c.x() - size / 2, c.y() - size / 2, size, size),
                         i < _lit ? C::kAmber : faint);
        }
    }

private:
    bool _dark;
    int _lit = 0;
    std::optional<int> _awarded;
    Tween *_grow;
};

// Mastery leaves the switch for the last return, which would also serve a value outside the
// enumeration.
QString phaseKey(MasteryPhase phase) {
    switch (phase) {
        case MasteryPhase::imprint:
            return u"practice.phase_header.imprint"_s;
        case MasteryPhase::fade:
            return u"practice.phase_header.fade"_s;
        case MasteryPhase::mastery:
            break;
    }
    return u"practice.phase_header.mastery"_s;
}

}  // namespace

// Creates the parts once with their fixed styles; setValues changes only texts and stars
// afterwards. The stretch after the phase pill pushes the XP chip, the stars and the count to the
// far end.
PracticePhaseHeader::PracticePhaseHeader(bool dark, QWidget *parent)
    : QWidget(parent), _dark(dark) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _phase = new QLabel;
    _phase->setObjectName(u"practicePhasePill"_s);
    _phase->setStyleSheet(
        u"QLabel { color: %1; background: %2; border-radius: 13px; padding: 4px 12px; "
        u"font-weight: 700; font-size: 12px; letter-spacing: 1px; }"_s.arg(
            (dark ? QColor(0xC4, 0xB5, 0xFD) : C::kIndigo).name(),
            withOpacity(C::kViolet, dark ? 0.22 : 0.12).name(QColor::HexArgb)));
    row->addWidget(_phase);
    row->addStretch(1);
    _xp = new QLabel;
    _xp->setObjectName(u"practiceXpChip"_s);
    _xp->setStyleSheet(
        u"QLabel { color: #B45309; background: %1; border-radius: 12px; "
        u"padding: 3px 10px; font-weight: 700; font-size: 13px; }"_s.arg(
            withOpacity(C::kAmber, dark ? 0.9 : 0.18).name(QColor::HexArgb)));
    // In dark mode the chip's amber is almost opaque, so the brown text is swapped for a dark blue
    // that stands out against it.
    if (dark) _xp->setStyleSheet(_xp->styleSheet().replace(u"#B45309"_s, u"#1B2238"_s));
    row->addWidget(_xp);
    _starRow = new StarRow(dark);
    _starRow->setObjectName(u"practiceStarRow"_s);
    row->addWidget(_starRow);
    _count = new QLabel;
    _count->setObjectName(u"practiceStarCount"_s);
    _count->setStyleSheet(
        u"QLabel { color: %1; font-weight: 700; font-size: 13px; }"_s.arg(C::text(dark).name()));
    row->addWidget(_count);
    // Fills the texts at once, so the header is never shown with empty labels before the first
    // real update.
    setValues(MasteryPhase::imprint, 0, kStarCount, 0, std::nullopt);
}

// maxStars affects only the text after the slash; the row draws its fixed number of stars whatever
// is passed. The phase text is put in capitals here, and phaseText returns it that way.
void PracticePhaseHeader::setValues(MasteryPhase phase, int stars, int maxStars, qint64 xp,
                                    std::optional<int> awardedStarIndex) {
    _phase->setText(Transloco::tr(phaseKey(phase)).toUpper());
    _xp->setText(u"+"_s + QString::number(xp) + u" XP"_s);
    static_cast<StarRow *>(_starRow)->setValues(stars, awardedStarIndex);
    _count->setText(QString::number(stars) + u'/' + QString::number(maxStars));
}

QString PracticePhaseHeader::phaseText() const { return _phase->text(); }
QString PracticePhaseHeader::starsText() const { return _count->text(); }
// Gives back the number last set, not a count of stars actually drawn, so a value above the row's
// length comes back unchanged.
int PracticePhaseHeader::litStars() const { return static_cast<StarRow *>(_starRow)->lit(); }

// --- DrillProgressBar --------------------------------------------------------------------------

namespace {

// One segment of the progress bar. It holds the look it comes from and the look it goes to, and
// draws the blend of the two.
class ProgressPill final : public QAbstractButton {
public:
    ProgressPill(bool dark, bool tappable, QWidget *parent = nullptr)
        : QAbstractButton(parent),
          _dark(dark),
          _from(lookFor(false, false)),
          _to(_from),
          _blend(new Tween(1, QEasingCurve::Linear, this)) {
        // The widget is 8 higher than the drawn pill, which leaves room for the glow and gives a
        // larger area to click.
        setFixedHeight(kPillHeight + 8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Without a tap handler the pill is disabled and skipped by the Tab key, so it acts as a
        // plain indicator.
        setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
        setEnabled(tappable);
        if (tappable) setCursor(Qt::PointingHandCursor);
        connect(_blend, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
    }
    void setLook(bool current, bool completed) {
        // The placed flag matters when the first look is neither current nor completed. That
        // equals the defaults, and returning early then would make the first real change appear
        // without its animation.
        if (_placed && current == _current && completed == _completed) return;
        _current = current;
        _completed = completed;
        const DrillProgressBar::PillLook next = lookFor(current, completed);
        if (!_placed) {
            // A new pill starts in its look; only changes move.
            _placed = true;
            _from = _to = next;
            update();
            return;
        }
        // Reads the blend on screen before the target is replaced, so a change during a running
        // fade goes on from there.
        _from = look();
        _to = next;
        _blend->jumpTo(0);
        _blend->animateTo(1, kPillLookChange);
    }
    [[nodiscard]] bool isCurrent() const { return _current; }
    [[nodiscard]] bool isCompleted() const { return _completed; }
    // The look drawn now, on its way from the last one.
    [[nodiscard]] DrillProgressBar::PillLook look() const {
        // Halfway from an idle pill to the current one, the border is 1.0 + 0.2 * 0.5 = 1.1 wide
        // and the glow has reached about half its strength.
        const qreal t = _blend->value();
        return {lerpColor(_from.fill, _to.fill, t), lerpColor(_from.border, _to.border, t),
                _from.borderWidth + (_to.borderWidth - _from.borderWidth) * t,
                lerpColor(_from.glow, _to.glow, t)};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the widget's height of 18 the pill of 10 starts at 4. The side inset of 1 leaves room
        // for the border and the wider glow.
        const QRectF pill(1, (height() - kPillHeight) / 2.0, width() - 2, kPillHeight);
        const DrillProgressBar::PillLook now = look();
        if (now.glow.alpha() > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(now.glow);
            painter.drawRoundedRect(pill.adjusted(-1, -2, 1, 2), 6, 6);
        }
        painter.setPen(QPen(now.border, now.borderWidth));
        painter.setBrush(now.fill);
        painter.drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
    }

private:
    [[nodiscard]] DrillProgressBar::PillLook lookFor(bool current, bool completed) const {
        const QColor accent = _dark ? C::kCyan : C::kIndigo;
        // The idle glow is the accent colour at zero opacity instead of a plain transparent one,
        // so it fades in without passing through another hue.
        DrillProgressBar::PillLook look{withOpacity(Tokens::kWhite, _dark ? 0.16 : 0.58),
                                        withOpacity(Tokens::kWhite, 0.18), 1.0,
                                        withOpacity(accent, 0)};
        if (current) {
            look.fill = accent;
            look.border = withOpacity(Tokens::kWhite, 0.5);
            look.borderWidth = 1.2;
            look.glow = withOpacity(accent, 0.4);
        }
        // Only the fill is replaced, so a pill that is both current and completed is green but
        // keeps the border and glow that mark the position.
        if (completed) look.fill = C::kGreen;
        if (!_dark && !current && !completed) look.border = QColor(0xCB, 0xD5, 0xE1);
        return look;
    }

    bool _dark;
    bool _current = false;
    bool _completed = false;
    bool _placed = false;
    DrillProgressBar::PillLook _from;
    DrillProgressBar::PillLook _to;
    Tween *_blend;
};

}  // namespace

// The tap handler must be given here, because each pill decides when it is created whether it can
// be clicked.
DrillProgressBar::DrillProgressBar(bool dark, std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent), _dark(dark), _onTap(std::move(onTap)), _row(new QHBoxLayout(this)) {
    setObjectName(u"drillProgressBar"_s);
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(kPillGap);
}

// Pills are reused, so a changed position can fade. The count is adjusted only at the end of the
// row: going from five to three deletes the last two, and the first three keep their looks and
// their indices.
void DrillProgressBar::setValues(int count, int current, const QSet<int> &completed) {
    QList<QAbstractButton *> existing = pills();
    while (existing.size() > count) delete existing.takeLast();
    for (qsizetype i = existing.size(); i < count; ++i) {
        auto *pill = new ProgressPill(_dark, bool(_onTap));
        // Each click handler keeps its own copy of the index. It stays right because pills are
        // never inserted or removed in the middle.
        const int index = int(i);
        connect(pill, &QAbstractButton::clicked, this, [this, index] {
            guardSlot(u"PracticeCubit", [&] {
                if (_onTap) _onTap(index);
            });
        });
        _row->addWidget(pill, 1);
        existing.append(pill);
    }
    for (int i = 0; i < count; ++i) {
        auto *pill = static_cast<ProgressPill *>(existing[i]);
        pill->setLook(i == current, completed.contains(i));
        // Set again on each call because the total is part of the name. Positions are spoken from
        // 1, so index 0 of 5 is announced with current 1 and total 5.
        pill->setAccessibleName(Transloco::tr(
            "focus_drill.progress",
            {{u"current"_s, QString::number(i + 1)}, {u"total"_s, QString::number(count)}}));
    }
}

// The index must belong to an existing pill. The result is the look at this moment, so during a
// fade it lies between the old and the new one.
DrillProgressBar::PillLook DrillProgressBar::lookOf(int index) const {
    return static_cast<const ProgressPill *>(pills().at(index))->look();
}

// The layout is the only record of the pills, so there is no second list to keep in step. The
// order is that of the row, starting at index 0.
QList<QAbstractButton *> DrillProgressBar::pills() const {
    QList<QAbstractButton *> found;
    for (int i = 0; i < _row->count(); ++i)
        if (auto *button = qobject_cast<QAbstractButton *>(_row->itemAt(i)->widget()))
            found.append(button);
    return found;
}

// --- DrillNavIcon ------------------------------------------------------------------------------

DrillNavIcon::DrillNavIcon(Icon icon, std::function<void()> onPressed, const QString &tooltip,
                           bool dark, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _dark(dark) {
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The button shows only an icon, so the tooltip also serves as its name for screen readers.
    if (!tooltip.isEmpty()) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
    }
    // Must come before the connection below, which moves the callback away. A button without a
    // callback stays disabled and is drawn in the paler colour.
    setEnabled(bool(onPressed));
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        guardSlot(u"PracticeCubit", [&] {
            if (onPressed) onPressed();
        });
    });
}

void DrillNavIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = isEnabled() ? C::text(_dark)
                                      : (_dark ? withOpacity(Tokens::kWhite, 0.28)
                                               : withOpacity(QColor(0x85, 0x90, 0xAB), 0.45));
    const QRectF box = QRectF(rect()).adjusted(10, 10, -10, -10);
    // The layout direction is passed along, so the drawing can take a right-to-left interface into
    // account.
    Icons::paint(painter, _icon, box, colour, layoutDirection());
}

// --- DrillErrorMessage -------------------------------------------------------------------------

DrillErrorMessage::DrillErrorMessage(const QString &message, QWidget *parent)
    : QLabel(message, parent) {
    setObjectName(u"drillErrorMessage"_s);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(12, 12, 12, 12);
    setStyleSheet(u"QLabel { color: #EF4444; font-size: 14px; font-weight: 600; }"_s);
}

// Paints the rounded red tint first and lets QLabel draw its text over it. The inner block ends
// the first painter before the base class opens its own, as a widget can have only one active
// painter at a time.
void DrillErrorMessage::paintEvent(QPaintEvent *event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(C::kRed, 0.1));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    QLabel::paintEvent(event);
}

#include "moc_practice_controls.cpp"
