/*
 * Lays out a single centred card with one column of texts and a Continue button, whose click runs
 * the callback given at construction. Texts and colours are read once in the constructor, so a
 * change of theme or language needs a new widget.
 */
#include "lesson/ui/lesson_step_placeholder.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "roadmap/ui/roadmap_painted.h"
#include "ui/frame_button.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;

namespace {

constexpr int kLessonStepPlaceholderCardMaxWidth = 560;
constexpr int kEmojiSize = 56;

}  // namespace

LessonStepPlaceholder::LessonStepPlaceholder(const QString &emoji, const QString &title,
                                             const QString &subtitle, bool dark,
                                             std::function<void()> onContinue, QWidget *parent)
    : QWidget(parent), _title(title) {
    setObjectName(u"lessonStepPlaceholder"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(L::kSideSpace, 8, L::kSideSpace, L::kSideSpace);
    RoundedFrame *card = makeLessonCard(dark);
    card->setMaximumWidth(kLessonStepPlaceholderCardMaxWidth);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 28);
    column->setSpacing(10);
    auto *picture = makeEmojiLabel(emoji, kEmojiSize);
    picture->setAlignment(Qt::AlignCenter);
    // Its box is the emoji's own size, so the layout, not the label, centres it.
    column->addWidget(picture, 0, Qt::AlignHCenter);
    // Adds to the column's own spacing of 10, so the emoji and the title stand 14 apart.
    column->addSpacing(4);
    auto *name = makeText(title, display(26, 700), L::textStrong(dark));
    name->setObjectName(u"placeholderTitle"_s);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    auto *sub = makeText(subtitle, sans(15, 600), L::accent(dark));
    sub->setAlignment(Qt::AlignCenter);
    column->addWidget(sub);
    auto *note =
        makeText(Transloco::tr("lesson_flow.step_coming_soon"), sans(14, 500), L::textBody(dark));
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addSpacing(12);
    _continue = new VamuButton(Transloco::tr("common.continue"), VamuButton::Variant::Filled);
    _continue->setObjectName(u"stepContinueButton"_s);
    _continue->setIcon(Icon::arrowForward);
    // The light accent in both themes, unlike the subtitle, which follows the dark flag.
    _continue->setAccent(L::kAccentLight);
    connect(_continue, &QAbstractButton::clicked, this, [onContinue = std::move(onContinue)] {
        guardSlot(u"LessonFlow", [&] {
            // Calling an empty std::function throws, so without a callback a click does nothing.
            if (onContinue) onContinue();
        });
    });
    column->addWidget(_continue, 0, Qt::AlignHCenter);
    // The card takes nearly all the width until its maximum stops it, then the two equal stretches
    // share the rest and centre it: in a row 960 wide the card gets 560 and each side about 200.
    // The card becomes this widget's child when the row joins the outer layout.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(card, 100);
    row->addStretch(1);
    outer->addLayout(row);
    // Takes the spare height, which keeps the card at the top.
    outer->addStretch(1);
}

#include "moc_lesson_step_placeholder.cpp"
