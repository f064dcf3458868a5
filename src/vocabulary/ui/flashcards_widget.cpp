/*
 * Runs a deck of cards, one at a time: a click or key turns the card, rating tiles take the
 * counter's place, and a rating turns it back, tells the owner and slides on. FlashcardsWidget
 * builds a new FlashcardCard for each position, holding two FlashcardFace widgets that give way to
 * pictures of themselves during the turn. Tweens drive the movements, and the index advances only
 * when the slide has ended. After the last rating a timer calls onComplete and the deck takes no
 * more flips or ratings.
 */
#include "vocabulary/ui/flashcards_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtMath>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "ui/style/app_fonts.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"
#include "ui/tween.h"
#include "vocabulary/ui/flashcard_style.h"
#include "vocabulary/ui/tts_sound_button.h"

using namespace Qt::StringLiterals;
namespace C = FlashcardColors;

namespace {

constexpr qreal kFaceRadius = 24;
constexpr int kFacePadding = 24;
constexpr int kCircleButton = 44;
constexpr int kCircleIcon = 22;
constexpr int kRatingWidth = 104;
constexpr int kRatingHeight = 76;
constexpr int kRatingGap = 12;
constexpr int kRatingRise = 12;
constexpr int kFeedbackRise = 14;
constexpr int kFeedbackTop = 12;
// The share of its size a card still has when it has slid fully away.
constexpr qreal kOtherPageScale = 0.9;

using StudyStyle::ink;
using StudyStyle::muted;
// A default argument is lost through a function pointer, so a lambda stands in for the label
// helper and leaves out the italic flag.
constexpr auto makeLabelFlashcardsWidget = [](const QString &text, int size, int weight,
                                              const QColor &colour) {
    return StudyStyle::label(text, size, weight, colour);
};
constexpr auto makeIconFlashcardsWidget = StudyStyle::icon;

// The part of speech in the interface language; the value itself when no text exists.
QString localizedPartOfSpeech(const QString &value) {
    // " Noun " looks up "vocabulary.pos.noun".
    const QString key = u"vocabulary.pos."_s + value.trimmed().toLower();
    const QString text = Transloco::tr(key);
    // A lookup that returns its own key counts as a missing text.
    return text == key ? value : text;
}

// Translates the two English prefixes it knows and passes other lines through trimmed. "Part of
// speech: noun" gets both its label and its value translated; for a pronunciation only the label
// changes.
QString localizedDetailLine(const QString &raw) {
    const QString line = raw.trimmed();
    static const QRegularExpression pronunciation(u"^pronunciation:\\s*"_s,
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression partOfSpeech(u"^part of speech:\\s*"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
    // The pattern is anchored at the start, so the captured length is also where the value begins:
    // in "Pronunciation:  abc" the match takes 16 characters, both spaces included, and the rest
    // is "abc".
    if (const QRegularExpressionMatch found = pronunciation.match(line); found.hasMatch())
        return Transloco::tr("flashcards.pronunciation") + u": "_s +
               line.mid(found.capturedLength());
    if (const QRegularExpressionMatch found = partOfSpeech.match(line); found.hasMatch())
        return Transloco::tr("flashcards.part_of_speech") + u": "_s +
               localizedPartOfSpeech(line.mid(found.capturedLength()));
    return line;
}

// The feedback pill: the rating's colour behind white text, rising in as it fades in.
class FeedbackPill final : public QWidget {
public:
    explicit FeedbackPill(QWidget *parent) : QWidget(parent) {
        setObjectName(u"flashcardFeedback"_s);
        // The pill floats over the card, and clicks on it have to reach the card below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(AppFonts::font(AppFonts::kSans.toString(), 15, 700));
    }
    void setValues(const QString &text, const QColor &colour) {
        _text = text;
        _colour = colour;
        const QFontMetrics metrics(font());
        // Leaves 20 pixels at each side and 10 above and below: a text of 80 by 18 gives a pill of
        // 120 by 38. The owner has to place the pill again afterwards, since its centre depends on
        // this width.
        resize(metrics.horizontalAdvance(_text) + 40, metrics.height() + 20);
        update();
    }
    void setEntrance(qreal entrance) {
        _entrance = entrance;
        update();
    }
    [[nodiscard]] QString text() const { return _text; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(std::clamp(_entrance, 0.0, 1.0));
        // The widget stays where it is and only the drawing moves: at entrance 0 it sits 14 pixels
        // low, at 0.5 it sits 7 low, and at 1 it is in place.
        const QRectF box =
            QRectF(rect()).adjusted(1, 1, -1, -1).translated(0, (1 - _entrance) * kFeedbackRise);
        QPainterPath pill;
        pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(pill, withOpacity(_colour, 0.88));
        painter.setPen(QPen(withOpacity(Tokens::kWhite, 0.35), 1));
        painter.drawPath(pill);
        painter.setPen(Tokens::kWhite);
        painter.drawText(box, Qt::AlignCenter, _text);
    }

private:
    QString _text;
    QColor _colour;
    qreal _entrance = 1;
};

// Projects the face turned by `degrees` about the card's vertical centre line.
QTransform turnAbout(const QRectF &box, qreal degrees) {
    const qreal radians = qDegreesToRadians(degrees);
    // The cosine narrows the width, and the third column makes the divisor depend on x, so one
    // side grows as it comes nearer while the other shrinks. At 0 degrees this is the identity,
    // and at 90 the cosine is 0 and the face is seen edge on.
    const QTransform turn(std::cos(radians), 0, -FlashcardCard::kPerspective * std::sin(radians), 0,
                          1, 0, 0, 0, 1);
    const QPointF centre = box.center();
    // Qt applies the products from left to right: the centre goes to the origin, the turn happens
    // there, and the last step moves it back. Without the first move the face would turn about its
    // left edge.
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * turn *
           QTransform::fromTranslate(centre.x(), centre.y());
}

}  // namespace

// The order is part of the contract: it sets the tiles from left to right and the keys 1 to 3. The
// qualities are 0, 3 and 4, so the second tile reports 3, not its position. rate() finds an entry
// by quality, which has to stay unique.
const QList<FlashcardRating> &flashcardRatings() {
    static const QList<FlashcardRating> kRatings{
        {"flashcards.rating.dont_know", C::kDontKnow, Icon::close, 0,
         "flashcards.feedback.keep_going"},
        {"flashcards.rating.unsure", C::kUnsure, Icon::helpOutline, 3,
         "flashcards.feedback.almost"},
        {"flashcards.rating.know", C::kKnow, Icon::check, 4, "flashcards.feedback.good_job"},
    };
    return kRatings;
}

// No details give an empty string, which the back face takes as a sign to leave out the divider
// and the text.
QString localizedFlashcardDetails(const QStringList &details) {
    QStringList lines;
    for (const QString &line : details) lines.append(localizedDetailLine(line));
    return lines.join(u'\n');
}

// --- faces ------------------------------------------------------------------------------------

FlashcardFace::FlashcardFace(const Inputs &inputs, QWidget *parent)
    : QWidget(parent), _accent(inputs.front ? C::kFront : C::kBack), _dark(inputs.dark) {
    setObjectName(inputs.front ? u"flashcardFront"_s : u"flashcardBack"_s);
    // Text sizes are fixed when the face is built, so a change between wide and narrow needs a new
    // face.
    const int textSize = inputs.wide ? 32 : 26;
    const int labelSize = inputs.wide ? 14 : 12;
    const int detailSize = inputs.wide ? 15 : 14;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kFacePadding, kFacePadding, kFacePadding, 16);
    outer->setSpacing(8);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content fills the viewport when it is short, which gives the stretches above and below
    // room to centre it; longer text scrolls and leaves the card's size alone.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The face paints its own rounded ground, and an opaque scroll area would hide it.
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addStretch(1);

    auto *label = makeLabelFlashcardsWidget(
        Transloco::tr(inputs.front ? "flashcards.question" : "flashcards.answer").toUpper(),
        labelSize, 800, _accent);
    label->setObjectName(u"flashcardFaceLabel"_s);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addSpacing(8);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    if (inputs.front) {
        TtsSoundButton::Look look;
        look.variant = TtsSoundButton::Variant::circle;
        look.size = kCircleButton;
        look.iconSize = kCircleIcon;
        look.color = C::kFront;
        look.cachedColor = C::kBack;
        look.backgroundColor = withOpacity(C::kFront, 0.12);
        look.cachedBackgroundColor = withOpacity(C::kBack, 0.12);
        look.tooltip = Transloco::tr("vocabulary.listen");
        auto *speaker = new TtsSoundButton(
            inputs.tts,
            {inputs.card.front, inputs.targetLanguage, std::nullopt, inputs.ttsMode, inputs.cached},
            look);
        // setCachedWords() finds the button by this name to update it in place, so the two have to
        // change together.
        speaker->setObjectName(u"flashcardSpeaker"_s);
        row->addWidget(speaker, 0, Qt::AlignVCenter);
    }
    auto *text = makeLabelFlashcardsWidget(inputs.front ? inputs.card.front : inputs.card.back,
                                           textSize, 800, ink(inputs.dark));
    text->setObjectName(u"flashcardText"_s);
    text->setAlignment(Qt::AlignCenter);
    row->addWidget(text, 1);
    row->addStretch(1);
    column->addLayout(row);

    if (!inputs.front) {
        const QString details = localizedFlashcardDetails(inputs.card.details);
        if (!details.isEmpty()) {
            auto *divider = new QFrame;
            divider->setFixedHeight(1);
            // The eight-digit form keeps the alpha; the usual name() would drop it and draw the
            // line solid.
            divider->setStyleSheet(u"background: %1;"_s.arg(
                withOpacity(ink(inputs.dark), 0.12).name(QColor::HexArgb)));
            column->addWidget(divider);
            auto *detail = makeLabelFlashcardsWidget(details, detailSize, 500, muted(inputs.dark));
            detail->setObjectName(u"flashcardDetails"_s);
            detail->setAlignment(Qt::AlignCenter);
            column->addWidget(detail);
        }
        auto *chip = new QWidget;
        chip->setObjectName(u"flashcardLevelChip"_s);
        // The id selector limits the style to the chip, so the icon and text inside do not get a
        // ground and corners of their own.
        chip->setStyleSheet(u"#flashcardLevelChip { background: %1; border-radius: 12px; }"_s.arg(
            withOpacity(C::kBack, 0.14).name(QColor::HexArgb)));
        auto *chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(10, 4, 12, 4);
        chipRow->setSpacing(6);
        chipRow->addWidget(makeIconFlashcardsWidget(Icon::schedule, C::kBack, 14));
        // Repetitions are shown as the level, and the ease is rounded to one decimal, so 2.36
        // reads 2.4.
        auto *chipText = makeLabelFlashcardsWidget(
            Transloco::tr("flashcards.level_ease",
                          {{u"level"_s, QString::number(inputs.card.repetitions)},
                           {u"ease"_s, QString::number(inputs.card.easeFactor, 'f', 1)}}),
            12, 700, C::kBack);
        chipText->setWordWrap(false);
        chipText->setObjectName(u"flashcardLevelText"_s);
        chipRow->addWidget(chipText);
        column->addWidget(chip, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    // The content already has its filled layout here; a layout added after setWidget() would leave
    // it unseen.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The hint sits outside the scroll area and stays in view below long text.
    auto *hint = new QHBoxLayout;
    hint->setSpacing(6);
    hint->addStretch(1);
    hint->addWidget(makeIconFlashcardsWidget(Icon::touchApp, muted(inputs.dark), 16));
    auto *hintText = makeLabelFlashcardsWidget(Transloco::tr("flashcards.tap_to_flip"), 12, 600,
                                               muted(inputs.dark));
    hintText->setWordWrap(false);
    hint->addWidget(hintText);
    hint->addStretch(1);
    outer->addLayout(hint);
}

void FlashcardFace::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel of inset leaves room for the outer half of the two-pixel outline.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, kFaceRadius, kFaceRadius);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    if (_dark) {
        fill.setColorAt(0, QColor(0x1E, 0x29, 0x3B, 235));
        fill.setColorAt(1, QColor(0x0F, 0x17, 0x2A, 235));
    } else {
        fill.setColorAt(0, withOpacity(Tokens::kWhite, 0.96));
        fill.setColorAt(1, QColor(0xF5, 0xF7, 0xFF, 240));
    }
    painter.fillPath(shape, fill);
    painter.setPen(QPen(withOpacity(_accent, 0.7), 2));
    painter.drawPath(shape);
}

// --- the card ---------------------------------------------------------------------------------

FlashcardCard::FlashcardCard(FlashcardFace *front, FlashcardFace *back, QWidget *parent)
    : QAbstractButton(parent),
      _front(front),
      _back(back),
      _turn(new Tween(0, QEasingCurve::OutBack, this)) {
    setObjectName(u"flashcardCard"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setProperty("vamuFocusRingRadius", kFaceRadius);
    // The card takes over both faces, which arrive without a parent, and deletes them with itself.
    _front->setParent(this);
    _back->setParent(this);
    // Each step of the turn checks again which face belongs on show, then repaints the picture at
    // the new angle.
    connect(_turn, &Tween::valueChanged, this, [this] {
        showFaces();
        update();
    });
    showFaces();
}

// Turns the card to the given side; asking for the side it already has does nothing. The
// accessible name changes at once, ahead of the animation, so assistive tools hear the new side
// without waiting.
void FlashcardCard::setFlipped(bool flipped) {
    if (flipped == _flipped) return;
    _flipped = flipped;
    setAccessibleName(_flipped ? Transloco::tr("flashcards.answer")
                               : Transloco::tr("flashcards.question"));
    // Both faces as they stand now, for the frames of the turn.
    for (FlashcardFace *face : {_front, _back})
        if (face->layout()) face->layout()->activate();
    // Taken anew for each turn, so the pictures include later changes such as the speaker's cached
    // colours. The layouts are activated just before because a hidden face may have layout work
    // pending.
    _frontShot = _front->grab();
    _backShot = _back->grab();
    _turn->animateTo(_flipped ? 1 : 0, kFlipDuration);
    // Has to follow animateTo(), since showFaces() asks whether the turn is running; it then hides
    // both faces and leaves the card to the pictures.
    showFaces();
    update();
}

// The OutBack curve swings past its goal before settling, so the angle can briefly go above 180 on
// the way to the back and below 0 on the way to the front.
qreal FlashcardCard::angle() const { return _turn->value() * 180; }

bool FlashcardCard::isTurning() const { return _turn->isRunning(); }

// The sides change over at a quarter turn, when the card is edge on and the switch cannot be seen.
FlashcardFace *FlashcardCard::visibleFace() const { return angle() <= 90 ? _front : _back; }

// At rest one live face is shown, so its button and scrolling work. During the turn both are
// hidden, because child widgets are painted over their parent and would cover the picture drawn in
// paintEvent().
void FlashcardCard::showFaces() {
    const bool turning = _turn->isRunning();
    _front->setVisible(!turning && !_flipped);
    _back->setVisible(!turning && _flipped);
}

// The hidden face is resized as well, so that the picture taken for the next turn has the right
// size.
void FlashcardCard::resizeEvent(QResizeEvent *) {
    _front->setGeometry(rect());
    _back->setGeometry(rect());
}

void FlashcardCard::paintEvent(QPaintEvent *) {
    // At rest the visible face covers the card and paints itself.
    if (!_turn->isRunning()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal degrees = angle();
    const bool front = degrees <= 90;
    // The back is turned half a revolution further, so that it reads the right way round.
    painter.setTransform(turnAbout(rect(), front ? degrees : degrees - 180));
    painter.drawPixmap(QPointF(0, 0), front ? _frontShot : _backShot);
}

// --- rating tiles -----------------------------------------------------------------------------

FlashcardRatingButton::FlashcardRatingButton(const FlashcardRating &rating, bool dark,
                                             QWidget *parent)
    : QAbstractButton(parent), _rating(rating), _dark(dark) {
    setObjectName(u"flashcardRating"_s + QString::number(rating.quality));
    setText(Transloco::tr(rating.labelKey));
    setAccessibleName(text());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the tile when the pointer enters or leaves, which the hover tint below
    // depends on.
    setAttribute(Qt::WA_Hover);
    setFont(AppFonts::font(AppFonts::kSans.toString(), 13, 700));
    setFixedSize(sizeHint());
}

QSize FlashcardRatingButton::sizeHint() const { return {kRatingWidth, kRatingHeight}; }

void FlashcardRatingButton::setEntrance(qreal progress) {
    _entrance = progress;
    update();
}

void FlashcardRatingButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clamped so that a progress outside 0 to 1 still gives a valid opacity.
    painter.setOpacity(std::clamp(_entrance, 0.0, 1.0));
    // Moves everything drawn after it: the tile starts 12 pixels low and rises into place, while
    // its clickable area stays still.
    painter.translate(0, (1 - _entrance) * kRatingRise);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath tile;
    tile.addRoundedRect(box, 16, 16);
    painter.fillPath(tile,
                     _dark ? withOpacity(Tokens::kWhite, 0.08) : withOpacity(Tokens::kWhite, 0.78));
    // Pressed is tested first, as the pointer is normally over a pressed tile too.
    const qreal tint = isDown() ? 0.28 : (underMouse() ? 0.2 : 0.12);
    painter.fillPath(tile, withOpacity(_rating.colour, tint));
    painter.setPen(QPen(withOpacity(_rating.colour, 0.7), 1.5));
    painter.drawPath(tile);
    Icons::paint(painter, _rating.icon, QRectF(box.center().x() - 13, box.top() + 10, 26, 26),
                 _rating.colour);
    painter.setPen(ink(_dark));
    painter.setFont(font());
    // In a tile of 104 by 76 the inner box is 102 wide, which leaves 90 pixels for the label; a
    // longer translation ends in an ellipsis.
    const QRectF textBox(box.left() + 6, box.top() + 42, box.width() - 12, 22);
    painter.drawText(textBox, Qt::AlignCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

// --- the deck ---------------------------------------------------------------------------------

FlashcardsWidget::FlashcardsWidget(Inputs inputs, ITtsService *tts, QWidget *parent)
    : QWidget(parent),
      _inputs(std::move(inputs)),
      _tts(tts),
      _dark(Theme::isDark()),
      _ratingEntrance(new Tween(1, QEasingCurve::OutCubic, this)),
      _feedbackEntrance(new Tween(1, QEasingCurve::OutCubic, this)),
      _page(new Tween(0, QEasingCurve::InOutCubic, this)),
      _feedbackTimer(new Motion::Timer(this)),
      _completion(new Motion::Timer(this)) {
    setObjectName(u"flashcardsWidget"_s);
    setFocusPolicy(Qt::StrongFocus);
    // An empty deck gets a message and nothing else. No slot, card or pill is built, which is why
    // the methods below test those pointers before they use them.
    if (_inputs.flashcards.isEmpty()) {
        auto *column = new QVBoxLayout(this);
        _empty = makeLabelFlashcardsWidget(Transloco::tr("flashcards.no_flashcards"), 16, 600,
                                           ink(_dark));
        _empty->setObjectName(u"flashcardsEmpty"_s);
        _empty->setAlignment(Qt::AlignCenter);
        column->addWidget(_empty);
        return;
    }

    // Counter and rating tiles share this strip below the card, and renderSlot() shows one of them
    // at a time. Its height is fixed, so the card does not move when they change places.
    _slot = new QWidget(this);
    _slot->setObjectName(u"flashcardSlot"_s);
    auto *slotRow = new QHBoxLayout(_slot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    _counter = makeLabelFlashcardsWidget({}, 16, 700, muted(_dark));
    _counter->setObjectName(u"flashcardCounter"_s);
    _counter->setAlignment(Qt::AlignCenter);
    slotRow->addWidget(_counter);
    _ratingRow = new QWidget;
    auto *ratings = new QHBoxLayout(_ratingRow);
    ratings->setContentsMargins(0, 0, 0, 0);
    ratings->setSpacing(kRatingGap);
    ratings->addStretch(1);
    for (const FlashcardRating &rating : flashcardRatings()) {
        auto *button = new FlashcardRatingButton(rating, _dark);
        // Copied into the handler, which outlives this loop's variable.
        const int quality = rating.quality;
        connect(button, &QAbstractButton::clicked, this,
                [this, quality] { guardSlot(u"FlashcardsWidget", [&] { rate(quality); }); });
        ratings->addWidget(button);
        _ratings.append(button);
    }
    ratings->addStretch(1);
    slotRow->addWidget(_ratingRow);

    // The pill is in no layout; placeFeedback() moves it by hand and showCard() raises it above
    // each new card.
    auto *pill = new FeedbackPill(this);
    pill->hide();
    _feedback = pill;

    connect(_ratingEntrance, &Tween::valueChanged, this, [this](qreal value) {
        for (FlashcardRatingButton *button : _ratings) button->setEntrance(value);
    });
    connect(_feedbackEntrance, &Tween::valueChanged, this,
            [pill](qreal value) { pill->setEntrance(value); });
    // The slide has no widget of its own: each step places the card again from the tween's value.
    connect(_page, &Tween::valueChanged, this, [this] { placeCard(); });
    connect(_page, &Tween::finished, this, [this] {
        guardSlot(u"FlashcardsWidget", [this] {
            // Only a slide that has reached its end moves the deck on.
            if (_page->value() < 1) return;
            // Reset before the next card is built, because showCard() places the card by this
            // value and would otherwise put it a full width to the left.
            _page->jumpTo(0);
            showCard(_currentIndex + 1);
        });
    });
    _feedbackTimer->setSingleShot(true);
    connect(_feedbackTimer, &Motion::Timer::timeout, this, [this] {
        if (!_feedbackText) return;
        _feedbackText.reset();
        _feedback->hide();
    });
    _completion->setSingleShot(true);
    // The owner may answer onComplete by replacing this deck. Coming from a timer, the call is
    // clear of the click or key that gave the last rating.
    connect(_completion, &Motion::Timer::timeout, this, [this] {
        guardSlot(u"FlashcardsWidget", [this] {
            if (_inputs.onComplete) _inputs.onComplete();
        });
    });
    showCard(0);
}

// Gives the counter as the learner sees it: empty while the tiles have its place, or when the deck
// has no cards.
QString FlashcardsWidget::counterText() const {
    if (!_counter || _isFlipped) return {};
    return _counter->text();
}

// Measures the window, not the deck. Until the deck has a parent it is its own window, so the
// first answer may be provisional; resizeEvent() asks again once the deck has been placed.
bool FlashcardsWidget::usesWideCard() const { return window()->width() >= kWideWindow; }

QRect FlashcardsWidget::cardArea() const { return {0, 0, width(), height() - kSlotHeight}; }

// Replaces the card with a new one for the given index, question side up; an index outside the
// deck is ignored. It is used for the first card, for the next one after a slide, and for the same
// one when the text sizes have to change.
void FlashcardsWidget::showCard(int index) {
    if (index < 0 || index >= _inputs.flashcards.size()) return;
    // Noted before the old card is hidden, since hiding it takes its focus away.
    const bool hadFocus = _card && _card->hasFocus();
    if (_card) {
        _card->hide();
        // Deferred, so that an event still being handled by the old card can finish.
        _card->deleteLater();
    }
    _currentIndex = index;
    _isFlipped = false;
    _wide = usesWideCard();
    const FlashcardItem &item = _inputs.flashcards[index];
    // Stays unset while the cached words are unknown, which differs from a known "not cached".
    std::optional<bool> cached;
    if (_inputs.cachedWords) cached = _inputs.cachedWords->contains(item.front);
    const FlashcardFace::Inputs front{
        item, true, _dark, _wide, _tts, _inputs.targetLanguage, _inputs.ttsMode, cached};
    FlashcardFace::Inputs back = front;
    back.front = false;
    _card = new FlashcardCard(new FlashcardFace(front), new FlashcardFace(back), this);
    _card->setAccessibleName(Transloco::tr("flashcards.question"));
    _card->setAccessibleDescription(item.front);
    connect(_card, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"FlashcardsWidget", [this] { toggleFlip(); }); });
    placeCard();
    // A child added to a parent already on screen stays hidden until it is shown.
    _card->show();
    // The new card is the topmost child and would cover a pill still showing the last rating's
    // message.
    if (_feedback) _feedback->raise();
    // Focus on the old card, or on the deck itself, passes to the new card, so a learner on the
    // keyboard goes on without a click.
    if (hadFocus || hasFocus()) _card->setFocus(Qt::OtherFocusReason);
    renderSlot();
}

// Updates the speaker in place, so the card keeps its side and focus. The set is stored for cards
// built later; if it is unset, the present speaker keeps what it has. Only the front is searched
// because the back has no speaker.
void FlashcardsWidget::setCachedWords(std::optional<QSet<QString>> cachedWords) {
    _inputs.cachedWords = std::move(cachedWords);
    if (!_card || !_inputs.cachedWords) return;
    auto *speaker = _card->front()->findChild<TtsSoundButton *>(u"flashcardSpeaker"_s);
    if (!speaker) return;
    SpeechRequest request = speaker->request();
    request.cached = _inputs.cachedWords->contains(request.text);
    speaker->setRequest(std::move(request));
}

void FlashcardsWidget::renderSlot() {
    if (!_slot) return;
    // Index 2 in a deck of ten reads "3 / 10".
    _counter->setText(QString::number(_currentIndex + 1) + u" / "_s +
                      QString::number(_inputs.flashcards.size()));
    _counter->setVisible(!_isFlipped);
    _ratingRow->setVisible(_isFlipped);
}

// Turns the card either way, from a click or a key. After the last rating it does nothing, so the
// finished card keeps its question side until the owner acts.
void FlashcardsWidget::toggleFlip() {
    if (!_card || _completing) return;
    _isFlipped = !_isFlipped;
    _card->setFlipped(_isFlipped);
    renderSlot();
    if (_isFlipped) {
        // Starts the tiles unseen each time; without the jump they would stand at the 1 left by
        // the last entrance.
        _ratingEntrance->jumpTo(0);
        _ratingEntrance->animateTo(1, kRatingEntrance);
        // Called only when the answer is uncovered, not on the way back.
        if (_inputs.onFlip) _inputs.onFlip();
    }
}

// Takes one rating for the present card and starts the move to the next. The index does not change
// until the slide ends, so a second rating during the slide would count for the same card; the
// check for a running slide refuses it.
void FlashcardsWidget::rate(int quality) {
    if (_currentIndex >= _inputs.flashcards.size() || _completing || _page->isRunning()) return;
    const QList<FlashcardRating> &ratings = flashcardRatings();
    const auto rating = std::find_if(ratings.cbegin(), ratings.cend(),
                                     [quality](const auto &r) { return r.quality == quality; });
    // A quality without an entry in the table shows no pill but is still reported below.
    if (rating != ratings.cend()) showFeedback(*rating);
    // The rating tiles go: a keyboard learner carries on from the card.
    const bool keepFocus = _ratingRow->isAncestorOf(QApplication::focusWidget()) || hasFocus();
    // Done before renderSlot() hides the tiles, because Qt would move the focus of a hidden widget
    // to some other one.
    if (keepFocus && _card) _card->setFocus(Qt::OtherFocusReason);
    _isFlipped = false;
    // The card turns back to its question while it slides away.
    if (_card) _card->setFlipped(false);
    renderSlot();
    const QString cardId = _inputs.flashcards[_currentIndex].id;
    if (_inputs.onRating) _inputs.onRating(cardId, quality);
    // In a deck of three this holds at index 2; no slide starts then, and the completion timer
    // takes its place.
    if (_currentIndex == _inputs.flashcards.size() - 1) {
        // The last card stays; the owner hears of the end a moment after the last rating.
        _completing = true;
        _completion->start(kCompletionDelay);
        return;
    }
    // A finished slide calls showCard() with the next index from the handler in the constructor.
    _page->jumpTo(0);
    _page->animateTo(1, kPageDuration);
}

void FlashcardsWidget::showFeedback(const FlashcardRating &rating) {
    _feedbackText = Transloco::tr(rating.feedbackKey);
    _feedbackColor = rating.colour;
    // The constructor assigns nothing but a FeedbackPill to this pointer, so the static cast
    // holds.
    auto *pill = static_cast<FeedbackPill *>(_feedback);
    pill->setValues(*_feedbackText, _feedbackColor);
    // Follows setValues(), which has just changed the width that the centring uses.
    placeFeedback();
    pill->show();
    pill->raise();
    _feedbackEntrance->jumpTo(0);
    _feedbackEntrance->animateTo(1, kFeedbackEntrance);
    _feedbackTimer->start(kFeedbackStay);
}

// Sets the card's geometry from the window's class, the deck's size and the slide's progress. It
// keeps nothing between calls, so both the tween and a resize can call it at any moment.
void FlashcardsWidget::placeCard() {
    if (!_card) return;
    const QRect area = cardArea();
    QRect box = area;
    if (usesWideCard()) {
        const QSize size(std::min(kWideCard.width(), area.width()),
                         std::min(kWideCard.height(), area.height()));
        // The added pixel makes up for QRect::center() rounding down: in an area 1000 wide the
        // centre is 499, and a card 800 wide starts at 499 - 400 + 1 = 100, with equal margins.
        box = QRect(QPoint(area.center().x() - size.width() / 2 + 1,
                           area.center().y() - size.height() / 2 + 1),
                    size);
    }
    // Leaving for the next page: the card slides away, shrinking as the pages do.
    const qreal page = _page->value();
    if (page > 0) {
        // Halfway through, the scale is 1 - 0.1 * 0.5 = 0.95 and the card has moved left by half
        // the area's width; at the end it has 0.9 of its size and has moved a whole width.
        const qreal scale = 1 - (1 - kOtherPageScale) * page;
        const QSize size(qRound(box.width() * scale), qRound(box.height() * scale));
        box = QRect(QPoint(box.center().x() - size.width() / 2 - qRound(page * area.width()),
                           box.center().y() - size.height() / 2),
                    size);
    }
    _card->setGeometry(box);
}

// Centres the pill near the top of the card area by its present width, whatever the card itself is
// doing.
void FlashcardsWidget::placeFeedback() {
    if (!_feedback) return;
    const QRect area = cardArea();
    _feedback->move(area.center().x() - _feedback->width() / 2, area.top() + kFeedbackTop);
}

// Keeps the strip at the bottom and fits the rest to the new size. A card is not rebuilt while its
// answer shows or a slide runs, since showCard() would turn it back or break the movement; a later
// resize or the next card brings the right text sizes.
void FlashcardsWidget::resizeEvent(QResizeEvent *) {
    if (!_slot) return;
    _slot->setGeometry(0, height() - kSlotHeight, width(), kSlotHeight);
    // The faces' text sizes follow the window: a change of class builds the card again.
    if (_card && usesWideCard() != _wide && !_isFlipped && !_page->isRunning())
        showCard(_currentIndex);
    placeCard();
    placeFeedback();
}

// Paints nothing, so the page's backdrop shows around the card.
void FlashcardsWidget::paintEvent(QPaintEvent *) {}

// Serves the deck when it has the focus, and also keys that a focused card leaves unhandled, which
// Qt passes up to the parent. A focused card takes Space itself and clicks, which ends in the same
// toggleFlip().
void FlashcardsWidget::keyPressEvent(QKeyEvent *event) {
    guardSlot(u"FlashcardsWidget", [&] {
        if (!_card) {
            QWidget::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                toggleFlip();
                return;
            case Qt::Key_1:
            case Qt::Key_2:
            case Qt::Key_3:
                if (_isFlipped) {
                    // The digit keys have consecutive codes, so Key_2 gives 1, the second entry,
                    // and its quality 3 goes to rate().
                    const int slot = event->key() - Qt::Key_1;
                    rate(flashcardRatings()[slot].quality);
                }
                // On the question side the digits do nothing, yet they count as handled and go no
                // further up.
                return;
            default:
                QWidget::keyPressEvent(event);
        }
    });
}

#include "moc_flashcards_widget.cpp"
