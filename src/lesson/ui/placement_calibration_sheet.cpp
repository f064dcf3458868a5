/*
 * Asks two single-choice questions and hands both answers to a callback once each has one. A click
 * on an option stores the answer in _feel or _self and calls refresh(), which restyles all cards
 * and fades the continue button to match. The optionals are the only record of the choice; the
 * cards merely display it. The option tables, the card lists and the enum values are tied together
 * by position, so they have to change together.
 */
#include "lesson/ui/placement_calibration_sheet.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "roadmap/ui/roadmap_painted.h"
#include "ui/frame_button.h"
#include "ui/tween.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;

namespace {

constexpr qreal kOptionRadius = 16;

// One answer: the enum value as an int, the translation key of its text, and the name used in the
// card's object name.
struct Option {
    int value;
    const char *key;
    const char *name;
};

// The entries have to stand in the order of the enum's values, counted from 0. Cards are appended
// in this order, and option() and refresh() use the enum value as the index into that list. The
// same holds for kSelfOptions.
constexpr Option kFeelOptions[] = {
    {static_cast<int>(FeelAnswer::tooEasy), "calibration.feel.too_easy", "tooEasy"},
    {static_cast<int>(FeelAnswer::aboutRight), "calibration.feel.about_right", "aboutRight"},
    {static_cast<int>(FeelAnswer::hard), "calibration.feel.hard", "hard"},
};
constexpr Option kSelfOptions[] = {
    {static_cast<int>(SelfAnswer::justStarting), "calibration.self.just_starting", "justStarting"},
    {static_cast<int>(SelfAnswer::gettingThere), "calibration.self.getting_there", "gettingThere"},
    {static_cast<int>(SelfAnswer::comfortable), "calibration.self.comfortable", "comfortable"},
};

// The selection is captured by value, so a look never changes its state; showSelected() installs a
// fresh one instead.
FrameButton::Look optionLook(bool selected, bool dark) {
    FrameButton::Look look;
    look.fill = [selected, dark](const AppTheme &, bool hovered) {
        if (selected) return withOpacity(L::accent(dark), dark ? 0.16 : 0.08);
        // Hovering makes the same glass fill fully opaque.
        return hovered ? withOpacity(L::glassFill(dark), 1.0) : L::glassFill(dark);
    };
    look.border = [selected, dark](const AppTheme &, bool) {
        return selected ? L::accent(dark) : L::glassBorder(dark);
    };
    look.radius = kOptionRadius;
    look.padding = QMargins(18, 15, 16, 15);
    look.fadeWhenDisabled = false;
    return look;
}

// Makes a card in its unselected state. The object name joins group and option, as in
// feel_tooEasy, so the two questions' cards stay distinct.
FrameButton *optionCard(const Option &option, bool dark, const QString &group) {
    auto *card = new FrameButton(optionLook(false, dark));
    card->setObjectName(group + u"_"_s + QString::fromLatin1(option.name));
    card->setMinimumHeight(52);
    auto *label = makeText(Transloco::tr(option.key), sans(16, 500), L::textStrong(dark), false);
    label->setObjectName(u"optionLabel"_s);
    card->add(label, 1);
    auto *check =
        new FrameIcon(Icon::checkCircle, 22, [dark](const AppTheme &) { return L::accent(dark); });
    // showSelected() finds the label and the check mark by their object names, so a rename has to
    // be made in both places.
    check->setObjectName(u"optionCheck"_s);
    check->setVisible(false);
    card->add(check);
    // The visible text sits in a child label, not in the button itself, so the button has to be
    // told its name for screen readers.
    card->setAccessibleName(label->text());
    return card;
}

// Sets every visible sign of selection outright in either direction, so it can be repeated on a
// card whose state has not changed.
void showSelected(FrameButton *card, bool selected, bool dark) {
    card->setLook(optionLook(selected, dark));
    if (auto *label = card->findChild<QLabel *>(u"optionLabel"_s))
        label->setFont(sans(16, selected ? 800 : 500));
    if (auto *check = card->findChild<QWidget *>(u"optionCheck"_s)) check->setVisible(selected);
    card->setProperty("selected", selected);
}

QLabel *question(const QString &text, bool dark) {
    auto *label = makeText(text, sans(17, 700), L::textStrong(dark));
    return label;
}

}  // namespace

PlacementCalibrationSheet::PlacementCalibrationSheet(bool dark, Submit onSubmit, QWidget *parent)
    : QWidget(parent), _dark(dark), _onSubmit(std::move(onSubmit)) {
    setObjectName(u"placementCalibrationSheet"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget;
    auto *centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    // The margins lie inside body, so the limit includes the wide pair of them and the content
    // itself can still reach kCalibrationMaxWidth.
    body->setMaximumWidth(L::kCalibrationMaxWidth + 2 * Tokens::Space::kXxl);
    centring->addWidget(body);
    outer->addWidget(makeLessonScrollArea(holder));

    _column = new QVBoxLayout(body);
    _column->setSpacing(12);
    // Comes after _column is created, because fitMargins() uses it without a test.
    fitMargins();
    auto *title = makeText(Transloco::tr("calibration.title"),
                           display(L::kCalibrationTitleSize, 700), L::textStrong(dark));
    title->setObjectName(u"calibrationTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    _column->addWidget(title);
    auto *subtitle =
        makeText(Transloco::tr("calibration.subtitle"), sans(15, 500), L::textBody(dark));
    subtitle->setAlignment(Qt::AlignCenter);
    _column->addWidget(subtitle);

    _column->addSpacing(14);
    _column->addWidget(question(Transloco::tr("calibration.feel.question"), dark));
    for (const Option &option : kFeelOptions) {
        FrameButton *card = optionCard(option, dark, u"feel"_s);
        const auto answer = static_cast<FeelAnswer>(option.value);
        // Each handler carries its own answer. A later click replaces the earlier choice, and
        // clicking the chosen card again keeps it, so a question once answered stays answered.
        connect(card, &QAbstractButton::clicked, this, [this, answer] {
            _feel = answer;
            refresh();
        });
        _column->addWidget(card);
        _feelOptions.append(card);
    }
    _column->addSpacing(14);
    _column->addWidget(question(Transloco::tr("calibration.self.question"), dark));
    for (const Option &option : kSelfOptions) {
        FrameButton *card = optionCard(option, dark, u"self"_s);
        const auto answer = static_cast<SelfAnswer>(option.value);
        connect(card, &QAbstractButton::clicked, this, [this, answer] {
            _self = answer;
            refresh();
        });
        _column->addWidget(card);
        _selfOptions.append(card);
    }
    _column->addSpacing(20);

    FrameButton::Look pillLook;
    pillLook.fill = [dark](const AppTheme &, bool hovered) {
        return withOpacity(L::accent(dark), hovered ? 0.22 : 0.14);
    };
    pillLook.border = [dark](const AppTheme &, bool) { return L::accent(dark); };
    // A radius of half the height makes the ends full half circles.
    pillLook.radius = L::kContinuePillHeight / 2.0;
    pillLook.fadeWhenDisabled = false;
    _continue = new FrameButton(pillLook);
    _continue->setObjectName(u"calibrationContinueButton"_s);
    _continue->setFixedSize(L::kContinuePillWidth, L::kContinuePillHeight);
    auto *cta = makeText(Transloco::tr("calibration.cta"), sans(16, 800), L::accent(dark), false);
    cta->setAlignment(Qt::AlignCenter);
    _continue->add(cta, 1, Qt::AlignCenter);
    _continue->setAccessibleName(cta->text());
    _continueOpacity = new QGraphicsOpacityEffect(_continue);
    _continueOpacity->setOpacity(L::kContinueDimmed);
    // The button takes ownership of the effect; _continueOpacity only refers to it.
    _continue->setGraphicsEffect(_continueOpacity);
    // Starts from the opacity just set on the effect, so the first fade begins without a jump.
    _fade = new Tween(L::kContinueDimmed, QEasingCurve::OutCubic, this);
    connect(_fade, &Tween::valueChanged, this,
            [this](qreal value) { _continueOpacity->setOpacity(value); });
    connect(_continue, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"Placement", [this] {
            // The dimmed button is not disabled and still receives clicks. This test is what holds
            // back a submission until both questions are answered.
            if (!_feel || !_self || !_onSubmit) return;
            _onSubmit(*_feel, *_self);
        });
    });
    _column->addWidget(_continue, 0, Qt::AlignHCenter);
    _column->addStretch(1);
    // Needs the cards, the button and the tween, so it stands last. It gives the sheet its
    // unanswered look.
    refresh();
}

// An index outside the list yields a null pointer, not an error.
FrameButton *PlacementCalibrationSheet::option(FeelAnswer answer) const {
    return _feelOptions.value(static_cast<int>(answer));
}

FrameButton *PlacementCalibrationSheet::option(SelfAnswer answer) const {
    return _selfOptions.value(static_cast<int>(answer));
}

// Reads the effect itself, so during a fade it gives the value of the moment, not the one being
// approached.
qreal PlacementCalibrationSheet::continueOpacity() const { return _continueOpacity->opacity(); }

// Brings every card and the button in line with _feel and _self. With _feel holding the value 1,
// card 1 is shown selected while cards 0 and 2 are reset; an empty optional selects none.
void PlacementCalibrationSheet::refresh() {
    for (qsizetype i = 0; i < _feelOptions.size(); ++i)
        showSelected(_feelOptions[i], _feel && static_cast<int>(*_feel) == i, _dark);
    for (qsizetype i = 0; i < _selfOptions.size(); ++i)
        showSelected(_selfOptions[i], _self && static_cast<int>(*_self) == i, _dark);
    _continue->setCursor(canContinue() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // After the first answer the target is still the dimmed value; the second makes it 1.0.
    // Changing an answer later asks for 1.0 again, so the button stays bright.
    _fade->animateTo(canContinue() ? 1.0 : L::kContinueDimmed, L::kContinueFade);
}

void PlacementCalibrationSheet::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitMargins();
}

// Picks the side margins by the top-level window's width, so they are set again on each resize;
// the constructor's call may come before the sheet is in its window.
void PlacementCalibrationSheet::fitMargins() {
    const int side =
        window()->width() > L::kCompactWidth ? Tokens::Space::kXxl : Tokens::Space::kXl;
    _column->setContentsMargins(side, Tokens::Space::kXxl, side, Tokens::Space::kXxl);
}

#include "moc_placement_calibration_sheet.cpp"
