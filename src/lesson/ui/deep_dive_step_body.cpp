/*
 * Shows a phrase drill as one of three faces, wait, empty notice or card, and rebuilds that face
 * from scratch at each state change. Control runs in a loop: a click calls the cubit, the cubit
 * emits stateChanged, and render() replaces the content with what the new state asks for. The
 * title and progress bar sit outside the replaced part and last as long as the widget. The
 * pointers to the face's controls are valid until the next render() and null when the current face
 * lacks that control. Leaving goes through _onContinue, either on the cubit's request or straight
 * from the empty face.
 */
#include "lesson/ui/deep_dive_step_body.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "practice/ui/practice_controls.h"
#include "roadmap/ui/roadmap_painted.h"
#include "speech/tts_service.h"
#include "ui/vamu_button.h"
#include "ui/wrap_layout.h"
#include "vocabulary/ui/tts_sound_button.h"

using namespace Qt::StringLiterals;
namespace C = PracticeColors;
namespace L = LessonStyle;
using OptionState = DeepDiveState::OptionState;

namespace {

constexpr int kDeepDiveStepBodyMaxWidth = 620;

}  // namespace

QString highlightedPhraseHtml(const QString &sentence, const QString &phrase,
                              const QColor &highlight) {
    const std::optional<PhraseSpan> span = phraseSpan(sentence, phrase);
    if (!span) return sentence.toHtmlEscaped();
    return sentence.left(span->start).toHtmlEscaped() +
           u"<span style=\"color:%1; font-weight:800\">"_s.arg(highlight.name()) +
           sentence.mid(span->start, span->length).toHtmlEscaped() + u"</span>"_s +
           sentence.mid(span->start + span->length).toHtmlEscaped();
}

// Takes over the drill but only borrows `tts`, which is handed on to the sound buttons. `dark` is
// fixed here, so a theme change needs a new widget. The drill must not be null, since its scenario
// is read while the title is built.
DeepDiveStepBody::DeepDiveStepBody(std::unique_ptr<DeepDiveCubit> drill, ITtsService *tts,
                                   bool dark, std::function<void()> onContinue, QWidget *parent)
    : QWidget(parent),
      _drill(std::move(drill)),
      _tts(tts),
      _dark(dark),
      _onContinue(std::move(onContinue)) {
    setObjectName(u"deepDiveStepBody"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(L::kSideSpace, 8, L::kSideSpace, L::kSideSpace);
    auto *column = new QWidget;
    column->setMaximumWidth(kDeepDiveStepBodyMaxWidth);
    auto *inside = new QVBoxLayout(column);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(12);
    auto *name = makePracticeLabel(_drill->scenario().name, 20, 800, L::textStrong(dark));
    name->setObjectName(u"deepDiveTitle"_s);
    // Caps the title at two lines and a little slack: a line spacing of 24 px gives 52.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    inside->addWidget(name);
    inside->addWidget(makePracticeLabel(Transloco::tr("progress_bar_subtitle.deep_dive"), 14, 500,
                                        L::textBody(dark)));
    _progress = new DrillProgressBar(dark, {});
    inside->addWidget(_progress);
    // Holds the one widget that render() swaps; everything else in the column stays.
    _contentLayout = new QVBoxLayout;
    _contentLayout->setContentsMargins(0, 0, 0, 0);
    inside->addLayout(_contentLayout);
    inside->addStretch(1);
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The weight of 100 against 1 and 1 gives the column nearly all the width until it reaches its
    // 620 px maximum; the two stretches then share the rest and keep it centred.
    row->addWidget(column, 100);
    row->addStretch(1);
    QScrollArea *scroll = makeLessonScrollArea(holder);
    scroll->setObjectName(u"deepDiveScroll"_s);
    outer->addWidget(scroll);

    // The inner lambda borrows `state` by reference, so it has to run before guardSlot returns.
    // The same holds for the option tiles below.
    connect(_drill.get(), &DeepDiveCubit::stateChanged, this,
            [this](const DeepDiveState &state) { guardSlot(u"DeepDive", [&] { render(state); }); });
    connect(_drill.get(), &DeepDiveCubit::continueRequested, this, [this] {
        guardSlot(u"DeepDive", [this] {
            if (_onContinue) _onContinue();
        });
    });
    // Draws the state the drill already has, so the body is not blank until the first change
    // arrives.
    render(_drill->state());
    // Opening waits for the event loop, so the constructor has returned and the caller can finish
    // its setup before the drill starts. With `this` as context, the call is dropped if the widget
    // is gone by then.
    QTimer::singleShot(0, this, [this] { guardSlot(u"DeepDive", [this] { _drill->open(); }); });
}

// Runs while the members and child widgets still exist: _drill is destroyed after this body, and
// the children after that.
DeepDiveStepBody::~DeepDiveStepBody() { _drill->close(); }

// Replaces the whole face instead of patching it, so no look or connection of an earlier state can
// linger. The order matters: note the focus, retire the old content, clear the pointers, then
// build.
void DeepDiveStepBody::render(const DeepDiveState &state) {
    // The control the keyboard was on comes back after the rebuild.
    QString focused;
    // Has to come before the old content is hidden, since hiding a focused widget takes the focus
    // from it. Focus outside this body is ignored.
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focused = focus->objectName();
    _progress->setVisible(!state.phrases.isEmpty());
    QSet<int> done;
    // Turns attempted ids into positions for the bar: with phrases a, b, c and attempts on a and
    // c, `done` is {0, 2}. An empty queue is passed on as position -1.
    for (int i = 0; i < state.phrases.size(); ++i)
        if (state.attemptedIds.contains(state.phrases[i].id)) done.insert(i);
    _progress->setValues(int(state.phrases.size()),
                         state.queue.isEmpty() ? -1 : state.queue.first(), done);
    if (_content) {
        // Deletion is deferred because a click on a button inside this very content can lead here,
        // and deleting the sender during its own signal would crash. Hiding it takes it off the
        // screen and out of the layout's space until then.
        _content->hide();
        _content->deleteLater();
    }
    // These all point into the retired content. Cleared here, they are set again only by the
    // builder that creates them.
    _skip = nullptr;
    _emptyContinue = nullptr;
    _options.clear();
    _sentence = nullptr;
    _translation = nullptr;
    _note = nullptr;
    _wordChips.clear();
    _practiceAgain = nullptr;
    _save = nullptr;
    _continue = nullptr;
    // Loading is tested first, so a wait shows even if a card is at hand. The card test after it
    // is what lets makeCard() dereference currentCard() unchecked.
    if (state.loading) {
        _face = Face::loading;
        _content = makeLoading(state);
    } else if (!state.currentCard()) {
        _face = Face::empty;
        _content = makeEmpty();
    } else {
        _face = Face::card;
        _content = makeCard(state);
    }
    _contentLayout->addWidget(_content);
    if (!focused.isEmpty())
        if (auto *again = _content->findChild<QWidget *>(focused); again && again->isVisible())
            again->setFocus(Qt::OtherFocusReason);
}

QWidget *DeepDiveStepBody::makeLoading(const DeepDiveState &state) {
    auto *box = new QWidget;
    box->setObjectName(u"deepDiveLoading"_s);
    QVBoxLayout *column =
        makeLessonWait(box, Transloco::tr("deep_dive.preparing"), 15, 500, 48, _dark).column;
    // Without leave to skip, no button is made and _skip stays null. It joins the wait's own
    // column, below the message.
    if (state.canSkip()) {
        _skip = VamuButton::make(u"deepDiveSkip"_s, Transloco::tr("deep_dive.skip"),
                                 VamuButton::Variant::Text, std::nullopt, L::accent(_dark));
        connect(_skip, &QAbstractButton::clicked, this,
                [this] { guardSlot(u"DeepDive", [this] { _drill->skip(); }); });
        column->addWidget(_skip, 0, Qt::AlignHCenter);
    }
    return box;
}

QWidget *DeepDiveStepBody::makeEmpty() {
    RoundedFrame *card = makeLessonCard(_dark);
    card->setObjectName(u"deepDiveEmpty"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(14);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::make(Icon::checkCircle, C::kGreen, 40).pixmap(40, 40));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text = makePracticeLabel(Transloco::tr("deep_dive.empty"), 16, 600, C::text(_dark));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    _emptyContinue =
        VamuButton::make(u"deepDiveEmptyContinue"_s, Transloco::tr("reading.continue_button"),
                         VamuButton::Variant::Filled, Icon::arrowForward, L::accent(_dark));
    // There is no card to advance past here, so this button calls _onContinue itself instead of
    // asking the drill, as the card's Continue does.
    connect(_emptyContinue, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"DeepDive", [this] {
            if (_onContinue) _onContinue();
        });
    });
    column->addWidget(_emptyContinue, 0, Qt::AlignHCenter);
    return card;
}

QWidget *DeepDiveStepBody::makeCard(const DeepDiveState &state) {
    const PhraseCard &card = *state.currentCard();
    const QString language = _drill->scenario().targetLanguage;
    // One flag decides the rest of the card: the translation, the locked options, the language
    // note and the word chips all depend on a chosen option.
    const bool answered = state.chosenOption.has_value();
    RoundedFrame *frame = makeLessonCard(_dark);
    frame->setObjectName(u"deepDiveCard"_s);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);

    // The key expression in its sentence.
    column->addWidget(
        makePracticeLabel(Transloco::tr("deep_dive.key_expression"), 12, 700, L::accent(_dark)));
    auto *sentenceRow = new QHBoxLayout;
    _sentence = makePracticeLabel({}, 19, 600, C::text(_dark));
    _sentence->setObjectName(u"deepDiveSentence"_s);
    // Set explicitly because automatic detection looks for tags: an escaped sentence with no
    // marked phrase has none, and its entities would show as typed.
    _sentence->setTextFormat(Qt::RichText);
    _sentence->setText(highlightedPhraseHtml(card.sentenceTarget, card.phrase, C::kAmber));
    sentenceRow->addWidget(_sentence, 1);
    TtsSoundButton::Look speakLook;
    speakLook.variant = TtsSoundButton::Variant::circle;
    speakLook.color = L::accent(_dark);
    auto *speak = new TtsSoundButton(
        _tts, SpeechRequest{card.sentenceTarget, language, std::nullopt, TtsMode::defaultMode, {}},
        speakLook);
    speak->setObjectName(u"deepDiveSpeak"_s);
    speak->setAccessibleName(Transloco::tr("reading.listen_button"));
    sentenceRow->addWidget(speak, 0, Qt::AlignTop);
    column->addLayout(sentenceRow);
    // Held back until an answer is given, as the translation would give away the meaning being
    // asked for.
    if (answered) {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        column->addWidget(line);
        column->addWidget(makePracticeLabel(Transloco::tr("reading.show_translations"), 12, 700,
                                            L::textMuted(_dark)));
        _translation = makePracticeLabel(card.sentenceSource, 15, 400, L::textBody(_dark));
        _translation->setObjectName(u"deepDiveTranslation"_s);
        column->addWidget(_translation);
    }

    // The meaning question.
    if (card.meaningChoice.isUsable()) {
        // With an unusable question the heading and tiles are left out, while the sentence and the
        // queue's moves remain.
        column->addWidget(
            makePracticeLabel(Transloco::tr("deep_dive.choose_meaning"), 15, 700, C::text(_dark)));
        for (int i = 0; i < card.meaningChoice.options.size(); ++i) {
            // Each look differs by more than colour: neutral is outlined without an icon, correct
            // is filled with a check, wrong is filled with a cross.
            const OptionState look = state.optionState(i);
            const QColor accent = look == OptionState::correct ? C::kGreen
                                  : look == OptionState::wrong ? C::kRed
                                                               : L::textBody(_dark);
            const std::optional<Icon> icon =
                look == OptionState::correct ? std::optional(Icon::check)
                : look == OptionState::wrong ? std::optional(Icon::close)
                                             : std::nullopt;
            auto *tile =
                VamuButton::make(u"deepDiveOption%1"_s.arg(i), card.meaningChoice.options[i],
                                 look == OptionState::neutral ? VamuButton::Variant::Outlined
                                                              : VamuButton::Variant::Filled,
                                 icon, accent);
            tile->setFullWidth(true);
            // Keeps the look readable from outside the tile, as the enum's integer value.
            tile->setProperty("optionState", int(look));
            // The first answer stands: once there is one, the rebuilt tiles get no click handler
            // and leave the tab order, but stay enabled.
            if (!answered)
                connect(tile, &QAbstractButton::clicked, this,
                        [this, i] { guardSlot(u"DeepDive", [&] { _drill->chooseOption(i); }); });
            else
                tile->setFocusPolicy(Qt::NoFocus);
            _options.append(tile);
            column->addWidget(tile);
        }
    }

    // What the answer opens: the language note and the words to hear.
    if (answered) {
        if (!card.explanation.isEmpty()) {
            _note = new QWidget;
            _note->setObjectName(u"deepDiveLanguageNote"_s);
            auto *note = new QVBoxLayout(_note);
            note->setContentsMargins(0, 4, 0, 4);
            note->addWidget(makePracticeLabel(
                u"\U0001F4A1 "_s + Transloco::tr("deep_dive.language_note"), 13, 700, C::kAmber));
            auto *text = makePracticeLabel({}, 14, 400, L::textBody(_dark));
            text->setTextFormat(Qt::RichText);
            // Both texts go into a rich-text label, so both are escaped. An empty phrase drops the
            // quotation marks along with it.
            const QString quoted =
                card.phrase.isEmpty()
                    ? QString()
                    : u"<b>\u201C"_s + card.phrase.toHtmlEscaped() + u"\u201D</b>&nbsp;&nbsp;"_s;
            text->setText(quoted + card.explanation.toHtmlEscaped());
            note->addWidget(text);
            column->addWidget(_note);
        }
        if (!card.wordBreakdown.isEmpty()) {
            column->addWidget(makePracticeLabel(Transloco::tr("deep_dive.tap_to_hear"), 12, 600,
                                                L::textMuted(_dark)));
            auto *chips = new QWidget;
            auto *wrap = new WrapLayout(chips, 8);
            for (const PhraseWordToken &token : card.wordBreakdown) {
                auto *chip = new QWidget;
                // The chips share this name on purpose of the style sheet below: its selector
                // matches the chip by name, which keeps the border off the label and button
                // inside.
                chip->setObjectName(u"deepDiveWordChip"_s);
                auto *row = new QHBoxLayout(chip);
                row->setContentsMargins(10, 2, 2, 2);
                row->addWidget(makePracticeLabel(token.token, 14, 600, C::text(_dark)));
                TtsSoundButton::Look look;
                look.size = 32;
                look.iconSize = 16;
                look.color = L::accent(_dark);
                auto *hear = new TtsSoundButton(
                    _tts, SpeechRequest{token.token, language, std::nullopt, TtsMode::vocab, {}},
                    look);
                hear->setAccessibleName(token.token);
                row->addWidget(hear);
                // Lets a plain QWidget paint the border its style sheet asks for.
                chip->setAttribute(Qt::WA_StyledBackground, true);
                // The ARGB form keeps the colour's alpha, which the default form of name() would
                // drop.
                chip->setStyleSheet(
                    u"#deepDiveWordChip { border: 1px solid %1; border-radius: 12px; }"_s.arg(
                        withOpacity(L::accent(_dark), 0.4).name(QColor::HexArgb)));
                _wordChips.append(chip);
                wrap->addWidget(chip);
            }
            column->addWidget(chips);
        }
    }

    // The moves of the queue.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The card on show still counts in the queue, so two entries mean one more to come and an
    // arrow, while a single entry gets the check mark.
    const bool more = state.queue.size() > 1;
    _practiceAgain =
        VamuButton::make(u"deepDivePracticeAgain"_s, Transloco::tr("deep_dive.practice_again"),
                         VamuButton::Variant::Outlined, Icon::replay, L::textBody(_dark));
    _save = VamuButton::make(u"deepDiveSave"_s, Transloco::tr("deep_dive.save"),
                             VamuButton::Variant::Outlined, Icon::bookmark, C::kAmber);
    _continue = VamuButton::make(u"deepDiveContinue"_s, Transloco::tr("deep_dive.continue"),
                                 VamuButton::Variant::Filled,
                                 more ? Icon::arrowForward : Icon::check, L::accent(_dark));
    connect(_practiceAgain, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"DeepDive", [this] { _drill->practiceAgain(); }); });
    // Save and Continue make the same move and differ only in the flag passed to advance().
    connect(_save, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"DeepDive", [this] { _drill->advance(true); }); });
    connect(_continue, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"DeepDive", [this] { _drill->advance(false); }); });
    // Equal stretch gives the three buttons equal shares of the row.
    for (VamuButton *action : {_practiceAgain, _save, _continue}) {
        action->setFullWidth(true);
        actions->addWidget(action, 1);
    }
    column->addLayout(actions);
    return frame;
}

#include "moc_deep_dive_step_body.cpp"
