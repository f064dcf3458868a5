/*
 * Draws and drives the sentence scramble and the fill-in-the-blank game, and picks the view for a
 * given exercise content. In both games a rules object holds the progress: a tap or button press
 * changes it, and once the rules accept the change a render pass redraws the widgets from it. The
 * lasting widgets are built in the constructor, which must happen before the first render because
 * that writes into them. When the rules report no question left, the closing sound plays and the
 * finished card takes the place of the game.
 */
#include "lesson/ui/exercise_games.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <type_traits>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "lesson/focus_drill_cubit.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "practice/ui/practice_controls.h"
#include "roadmap/ui/roadmap_painted.h"
#include "ui/keyboard_access.h"
#include "ui/vamu_button.h"
#include "vocabulary/ui/scramble_board.h"

using namespace Qt::StringLiterals;
namespace C = PracticeColors;
namespace L = LessonStyle;

namespace {

constexpr int kScrambleDot = 8;
constexpr int kBlankDot = 10;
// Shared by both games. In the scramble the height sizes the reserved area as well as the button
// in it, so the two must stay equal.
constexpr int kActionWidth = 200;
constexpr int kActionHeight = 50;
constexpr int kScrambleMaxWidth = 760;
constexpr int kBlankMaxWidth = 800;
// The accent of the fill-in-the-blank game: title, current dot, selected option, gap and check
// button. The scramble uses C::kCyan instead.
const QColor kSky{0x0E, 0xA5, 0xE9};

// A dot of a game's progress row.
QWidget *makeDot(int size, const QColor &colour) {
    auto *dot = new QWidget;
    dot->setFixedSize(size, size);
    dot->setAttribute(Qt::WA_StyledBackground, true);
    // Half the size as radius turns the square into a circle: 8 gives 4 px, 10 gives 5 px. HexArgb
    // keeps the colour's alpha, which a plain name() would drop.
    dot->setStyleSheet(u"background: %1; border-radius: %2px;"_s.arg(colour.name(QColor::HexArgb),
                                                                     QString::number(size / 2)));
    return dot;
}

// Empties a layout whose items are widgets. takeAt(0) shifts the rest forward, so the loop runs
// until it returns null. Widgets inside a nested layout would not be reached, so such content has
// to be wrapped in a widget first, as the question card is.
void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Hidden at once: until its deletion a taken widget would still paint where it was,
        // and through the glass of the card that replaces it.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Deferred because the widget may hold the very button whose click led here: choosing
            // an option redraws the question, and deleting the tile at once would destroy it in
            // the middle of its own signal.
            widget->deleteLater();
        }
        // A taken item belongs to the caller; deleting it does not delete the widget it wrapped.
        delete item;
    }
}

// A column at most `maxWidth` wide, centred in a scroll area that fills the game.
QScrollArea *centredScroll(QWidget *column, int maxWidth) {
    column->setMaximumWidth(maxWidth);
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(L::kSideSpace, 8, L::kSideSpace, L::kSideSpace);
    // With 100 of 102 stretch shares the column gets nearly the whole row until it reaches its
    // maximum width; from there on the two outer stretches split what is left and keep it centred.
    row->addStretch(1);
    row->addWidget(column, 100);
    row->addStretch(1);
    return makeLessonScrollArea(holder);
}

// How an option of the fill-in-the-blank game is drawn in one look.
struct OptionPaint {
    QColor frame;
    QColor tint;  // transparent: the plain glass fill
    QColor ink;
    // Pen width of the frame in px; the marked looks raise it to 2.
    qreal width = 1.5;
    bool bold = false;
    // Applies to the whole tile, frame and fill included, not just to the text.
    qreal opacity = 1;
};

// Maps a look to its colours and weights. The green and red inks differ by theme, light on dark
// and dark on light, while the frame and tint keep the same tone in both.
OptionPaint optionPaint(FillInBlank::OptionLook look, bool dark) {
    using Look = FillInBlank::OptionLook;
    // A look that marks the option: a 2 px frame and a light tint in its tone, bold ink.
    const auto marked = [](const QColor &tone, qreal tint, const QColor &ink) {
        return OptionPaint{tone, withOpacity(tone, tint), ink, 2, true, 1};
    };
    // The fields left out keep the struct's defaults: a 1.5 px frame, medium weight, full opacity.
    const OptionPaint plain{L::textMuted(dark), Qt::transparent, C::text(dark)};
    switch (look) {
        case Look::selected:
            return marked(kSky, 0.12, kSky);
        case Look::right:
            return marked(C::kGreen, 0.15,
                          dark ? QColor(0x6E, 0xE7, 0xB7) : QColor(0x06, 0x5F, 0x46));
        case Look::wrong:
            return marked(C::kRed, 0.15,
                          dark ? QColor(0xFC, 0xA5, 0xA5) : QColor(0x99, 0x1B, 0x1B));
        case Look::faded: {
            // Copied from plain so that both keep the same colours and differ in opacity alone.
            OptionPaint faded = plain;
            faded.opacity = 0.5;
            return faded;
        }
        case Look::plain:
            break;
    }
    return plain;
}

// A tappable option of the fill-in-the-blank game, drawn from its look.
class BlankOption final : public QAbstractButton {
public:
    // The look is fixed for the tile's lifetime; a change of selection or a check makes new tiles
    // in renderQuestion() rather than updating these.
    BlankOption(const QString &text, FillInBlank::OptionLook look, bool dark)
        : _look(look), _dark(dark) {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(48);
        // A button's fixed height would keep it at its hint inside the taller row its width asks.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Makes the look readable from outside through the object's properties, as the class has
        // no getter for it.
        setProperty("optionLook", int(look));
        // Same radius as the rounded frame in paintEvent(), so the focus ring follows its corners.
        setProperty(KeyboardAccess::kFocusRingRadius, 14);
    }
    // Independent of the text: a long option wraps inside the tile instead of asking for more
    // room.
    [[nodiscard]] QSize sizeHint() const override { return {160, 52}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // Four times as wide as high.
    [[nodiscard]] int heightForWidth(int width) const override { return std::max(48, width / 4); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const OptionPaint paint = optionPaint(_look, _dark);
        // Set before anything is drawn, since the painter applies it only to what follows; this is
        // what fades a whole tile.
        painter.setOpacity(paint.opacity);
        painter.setPen(QPen(paint.frame, paint.width));
        // An alpha of zero serves as the sign for "no tint", so a look that should show the glass
        // fill must leave its tint fully transparent.
        painter.setBrush(paint.tint.alpha() ? paint.tint : L::glassFill(_dark));
        // The pen is centred on the path, so a 2 px frame reaches 1 px outwards; the inset of 1 px
        // keeps it from being cut at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        QFont font = this->font();
        font.setPixelSize(16);
        font.setWeight(paint.bold ? QFont::Bold : QFont::Medium);
        painter.setFont(font);
        painter.setPen(paint.ink);
        painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
    }

private:
    FillInBlank::OptionLook _look;
    bool _dark;
};

}  // namespace

// --- sentence scramble ---------------------------------------------------------------------

SentenceScrambleGameView::SentenceScrambleGameView(SentenceScrambleExercises exercises,
                                                   ExerciseGameContext context, QWidget *parent)
    : ExerciseGame(std::move(context), parent) {
    setObjectName(u"sentenceScrambleGame"_s);
    // Dealt in the body and not in the initializer list: _random is declared after _game, so it
    // would not be constructed yet when _game is initialized.
    _game = SentenceScrambleGame::start(std::move(exercises), _random);
    // Must be known before build() and render(), which both branch on it.
    _unusable = !_game.playable();
    build();
    render();
}

void SentenceScrambleGameView::build() {
    auto *column = new QWidget;
    auto *inside = new QVBoxLayout(column);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(14);
    auto *title = makePracticeLabel(Transloco::tr("exercises.sentence_scramble.title"), 24, 800,
                                    C::text(dark()));
    title->setAlignment(Qt::AlignCenter);
    inside->addWidget(title);
    // This branch leaves the counter, dots, prompt, board and action area null, which is why
    // render() has to return early for an unusable game.
    if (_unusable) {
        // Nothing here can be put in order: say so rather than deal a broken sentence.
        RoundedFrame *card = makeLessonCard(dark());
        card->setObjectName(u"exerciseUnusable"_s);
        auto *box = new QVBoxLayout(card);
        box->setContentsMargins(24, 24, 24, 24);
        auto *text =
            makePracticeLabel(Transloco::tr("exercises.unusable"), 16, 600, L::textBody(dark()));
        text->setAlignment(Qt::AlignCenter);
        box->addWidget(text);
        inside->addWidget(card);
        inside->addStretch(1);
        _scroll = centredScroll(column, kScrambleMaxWidth);
        setBody(_scroll);
        return;
    }
    auto *progress = new QHBoxLayout;
    progress->setSpacing(12);
    // The 1 is only a starting text; the constructor calls render() right after build(), and that
    // writes the real position.
    _counter = makeQuestionCounter(1, int(_game.exercises.exercises.size()), dark());
    progress->addWidget(_counter);
    progress->addStretch(1);
    _dots = new QHBoxLayout;
    _dots->setSpacing(6);
    progress->addLayout(_dots);
    inside->addLayout(progress);

    RoundedFrame *card = makeLessonCard(dark());
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 18, 20, 18);
    cardColumn->setSpacing(14);
    _prompt = makePracticeLabel({}, 18, 600, C::text(dark()));
    _prompt->setObjectName(u"scramblePrompt"_s);
    _prompt->setAttribute(Qt::WA_StyledBackground, true);
    _prompt->setContentsMargins(14, 12, 14, 12);
    // The rule names the label's own object name, so it reaches no other widget; renaming the
    // label without changing the rule would lose the background.
    _prompt->setStyleSheet(u"#scramblePrompt { background: %1; border-radius: 12px; }"_s.arg(
        withOpacity(C::kCyan, 0.12).name(QColor::HexArgb)));
    cardColumn->addWidget(_prompt);
    // The callbacks are, in order, a tap on a bank word, a tap on an answer word and a move inside
    // the answer. The board gets its contents back through setValues(), so a move the rules refuse
    // leaves the shown order as it was last rendered.
    _board = new ScrambleBoard({
        [this](const ScrambledToken &token) { tap(token, true); },
        [this](const ScrambledToken &token) { tap(token, false); },
        [this](int from, int to) {
            if (_game.reorder(from, to)) render();
        },
    });
    cardColumn->addWidget(_board);
    inside->addWidget(card);

    _actionArea = new QWidget;
    _actionArea->setObjectName(u"scrambleActionArea"_s);
    // Reserves the button's place even while there is no button, so the layout does not jump when
    // the first word is placed or the last one taken back.
    _actionArea->setFixedSize(kActionWidth, kActionHeight);
    auto *area = new QVBoxLayout(_actionArea);
    area->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(_actionArea, 0, Qt::AlignHCenter);
    inside->addStretch(1);
    _scroll = centredScroll(column, kScrambleMaxWidth);
    setBody(_scroll);
}

// Redraws everything that depends on _game and can be called again at any time; callers change the
// rules first and then call this.
void SentenceScrambleGameView::render() {
    // Both cases lack the widgets written to below: an unusable game never built them, and a
    // finished one has had its body replaced by the card.
    if (_unusable || isFinished()) return;
    const SentenceScrambleExercise *sentence = _game.current();
    if (!sentence) return;
    const int total = int(_game.exercises.exercises.size());
    _counter->setText(questionCountText(_game.currentIndex + 1, total));
    clearLayout(_dots);
    // Only the current sentence stands out; dots of sentences already passed go back to the track
    // colour.
    for (int i = 0; i < total; ++i)
        _dots->addWidget(
            makeDot(kScrambleDot, i == _game.currentIndex ? C::kCyan : L::track(dark())));
    _prompt->setText(sentence->sourceText);

    ScrambleBoardValues values;
    values.bankWords = _game.bank;
    values.answerWords = _game.answer;
    values.showFeedback = _game.checked;
    // Three states: no value before a check, then true or false. Without the empty state an
    // unchecked answer would look like a wrong one.
    values.isCorrect = _game.checked ? std::optional(_game.correct) : std::nullopt;
    values.correctSentence = SentenceScramble::correctSentence(*sentence);
    values.isDark = dark();
    values.accentColor = C::kCyan;
    _board->setValues(values);

    // Read before the old button is hidden, because hiding a focused widget takes its focus away.
    const bool hadFocus = _action && _action->hasFocus();
    if (_action) {
        _actionArea->layout()->removeWidget(_action);
        _action->hide();
        // Not deleted at once, as render() also runs from this button's own click through act().
        _action->deleteLater();
        _action = nullptr;
    }
    // An empty text means no button. The cases are tested in this order: right answer, wrong
    // answer, unchecked answer with at least one word; an empty answer matches none of them.
    QString text;
    QColor colour = C::kCyan;
    Icon icon = Icon::check;
    if (_game.checked && _game.correct) {
        text = Transloco::tr(_game.isLast() ? "exercises.finish" : "exercises.next_question");
        colour = C::kGreen;
        icon = Icon::arrowForward;
    } else if (_game.checked) {
        text = Transloco::tr("practice.controls.try_again");
        colour = C::kRed;
        icon = Icon::refresh;
    } else if (!_game.answer.isEmpty()) {
        text = Transloco::tr("exercises.check_answer");
    }
    if (text.isEmpty()) return;
    _action =
        VamuButton::make(u"scrambleAction"_s, text, VamuButton::Variant::Filled, icon, colour);
    _action->setFullWidth(true);
    _action->setFixedHeight(kActionHeight);
    // One handler serves every label. act() decides from the same flags as the text above, so a
    // new case has to be added in both places or the button will do something other than it says.
    connect(_action, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"Exercises", [this] { act(); }); });
    _actionArea->layout()->addWidget(_action);
    // After a check the focus moves to the button wherever it was, so the keyboard can go straight
    // on. Otherwise it is only handed over from the button just replaced.
    if (hadFocus || _game.checked) _action->setFocus(Qt::OtherFocusReason);
}

void SentenceScrambleGameView::tap(const ScrambledToken &token, bool fromBank) {
    if (!_game.tap(token, fromBank)) return;
    render();
    // An empty bank means every word is placed and checking is the next step, so the action area
    // is brought into view, which may lie below the fold for a long sentence.
    if (_game.bank.isEmpty()) revealSoon(_scroll, _actionArea);
}

// Runs the step the button currently names. check() may give no verdict; then nothing is drawn and
// no sound is played.
void SentenceScrambleGameView::act() {
    if (_game.checked && _game.correct) {
        nextSentence();
    } else if (_game.checked) {
        _game.retry();
        render();
    } else if (const std::optional<bool> verdict = _game.check()) {
        render();
        sounds().playOutcome(*verdict);
    }
}

void SentenceScrambleGameView::nextSentence() {
    // Reached from the button and from a left fling, so the conditions are tested here again.
    // Without the finished test, a late fling could play the closing sound and build the card
    // twice.
    if (!_game.checked || isFinished()) return;
    // next() returns true when there is no sentence left; false means a new one is current and has
    // to be drawn.
    if (!_game.next(_random)) {
        render();
        return;
    }
    sounds().playFinished();
    // Filled by position: after the three texts come no button icon, a green title, a full-width
    // button, 500 px at most and no extra widget. Reordering the fields of FinishedCard would
    // change the meaning here.
    showFinishedCard({Transloco::tr("exercises.excellent"),
                      Transloco::tr("exercises.unscramble_success"),
                      Transloco::tr("exercises.finish"), std::nullopt, true, true, 500, nullptr});
}

// Both limits are strict: 1200 ends the game, -1200 moves on if the answer was checked, and 600 or
// exactly 1000 does nothing. The right fling needs no progress, and it is also the way out of an
// unusable game, whose card has no button.
void SentenceScrambleGameView::fling(qreal velocity) {
    if (velocity > kFlingVelocity) {
        complete();
    } else if (velocity < -kFlingVelocity && _game.checked) {
        // A quick move on, right or wrong.
        nextSentence();
    }
}

// --- fill in the blank ---------------------------------------------------------------------

FillInBlankGameView::FillInBlankGameView(FillInBlankExercises exercises,
                                         ExerciseGameContext context, QWidget *parent)
    : ExerciseGame(std::move(context), parent) {
    setObjectName(u"fillInBlankGame"_s);
    // Has to be set before build(), which already reads the number of questions.
    _game.exercises = std::move(exercises);
    build();
    renderQuestion();
}

void FillInBlankGameView::build() {
    auto *column = new QWidget;
    auto *inside = new QVBoxLayout(column);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(16);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(
        makePracticeLabel(Transloco::tr("exercises.fill_in_blank.title"), 24, 800, kSky));
    // Without questions this reads 0 of 0 instead of 1 of 0.
    _counter = makeQuestionCounter(std::min(1, _game.total()), _game.total(), dark());
    titles->addWidget(_counter);
    header->addLayout(titles, 1);
    _dots = new QHBoxLayout;
    _dots->setSpacing(6);
    header->addLayout(_dots);
    inside->addLayout(header);
    // Holds one card at a time. The header above it survives from question to question, while
    // renderQuestion() swaps what is in here.
    _page = new QWidget;
    _page->setObjectName(u"fillInBlankPage"_s);
    auto *page = new QVBoxLayout(_page);
    page->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(_page);
    inside->addStretch(1);
    setBody(centredScroll(column, kBlankMaxWidth));
}

// Builds the question card anew after a selection, a check or a move to the next question, so
// nothing in the card needs to be updated in place.
void FillInBlankGameView::renderQuestion() {
    if (isFinished()) return;
    const int total = _game.total();
    _counter->setText(questionCountText(std::min(_game.currentIndex + 1, total), total));
    clearLayout(_dots);
    for (int i = 0; i < total; ++i) {
        // Green means passed, not answered correctly. At index 2 of 5 the first two dots are
        // green, the third is blue and the last two are in the track colour.
        const QColor colour = i == _game.currentIndex  ? kSky
                              : i < _game.currentIndex ? C::kGreen
                                                       : L::track(dark());
        _dots->addWidget(makeDot(kBlankDot, colour));
    }
    // The focused widget is about to be replaced, so its object name is remembered instead of its
    // pointer. The names depend on the role or the option's index and are therefore the same in
    // the new card.
    QString focused;
    if (QWidget *focus = QApplication::focusWidget(); focus && _page->isAncestorOf(focus))
        focused = focus->objectName();
    clearLayout(_page->layout());
    // These point into the card just scheduled for deletion. They are reset before the early
    // return below, so the getters report nothing rather than a dying widget when there is no
    // question.
    _options.clear();
    _action = nullptr;
    _feedback = nullptr;
    _sentence = nullptr;
    const FillInBlankExercise *question = _game.current();
    if (!question) return;  // no questions: the header alone

    RoundedFrame *card = makeLessonCard(dark());
    card->setObjectName(u"fillInBlankCard"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(18);
    const FillInBlank::SentenceParts parts = FillInBlank::split(question->sentenceWithBlank);
    // The label shows rich text, so the chosen word is escaped. An unfilled gap uses ten
    // non-breaking spaces, because ordinary ones would collapse to a single space and leave hardly
    // any underline.
    const QString gap = _game.selected ? u"<b style=\"color:%1\">%2</b>"_s.arg(
                                             kSky.name(), _game.selected->toHtmlEscaped())
                                       : QString(10, QChar(0xA0));
    _sentence = makePracticeLabel({}, 18, 500, C::text(dark()));
    _sentence->setObjectName(u"fillInBlankSentence"_s);
    _sentence->setTextFormat(Qt::RichText);
    // All the values go into a single arg() call. With chained calls, a sentence that itself
    // contains something like "%2" would have it replaced by the next value.
    _sentence->setText(
        u"<div style=\"line-height:160%\">%1<span style=\"text-decoration: "
        "underline; text-decoration-color:%2\">&nbsp;%3&nbsp;</span>%4</div>"_s.arg(
            parts.before.toHtmlEscaped(), kSky.name(), gap, parts.after.toHtmlEscaped()));
    _sentence->setAccessibleName(parts.before + u" ___ "_s + parts.after);
    column->addWidget(_sentence);

    auto *grid = new QGridLayout;
    grid->setSpacing(16);
    for (int i = 0; i < question->options.size(); ++i) {
        const QString &option = question->options[i];
        // An option is known to the rules by its text, not its index: the same string is compared
        // for the look and passed to select().
        auto *tile = new BlankOption(
            option,
            FillInBlank::optionLook(option, _game.selected, _game.checked, question->correctAnswer),
            dark());
        tile->setObjectName(u"fillInBlankOption%1"_s.arg(i));
        if (_game.checked) {
            // After the check the tiles only display the verdict: no click handler is connected
            // and the Tab key skips them.
            tile->setFocusPolicy(Qt::NoFocus);
        } else {
            // The option is captured by value because the handler runs long after the loop's
            // reference has gone out of scope.
            connect(tile, &QAbstractButton::clicked, this, [this, option] {
                guardSlot(u"Exercises", [&] {
                    if (_game.select(option)) renderQuestion();
                });
            });
        }
        _options.append(tile);
        // Two per row: option 3 lands in row 1, column 1.
        grid->addWidget(tile, i / 2, i % 2);
    }
    column->addLayout(grid);

    QString label = Transloco::tr("exercises.check_answer");
    QColor colour = kSky;
    if (_game.checked) {
        label = Transloco::tr(_game.correct ? "common.continue" : "welcome.got_it");
        colour = _game.correct ? C::kGreen : C::kRed;
    }
    _action = VamuButton::make(u"fillInBlankAction"_s, label, VamuButton::Variant::Filled,
                               std::nullopt, colour);
    _action->setFixedWidth(kActionWidth);
    // Unlike the scramble's button this one is present from the start, but disabled until an
    // option is chosen.
    _action->setEnabled(_game.checked || _game.selected.has_value());
    connect(_action, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"Exercises", [this] { act(); }); });
    column->addWidget(_action, 0, Qt::AlignHCenter);

    if (_game.checked) {
        _feedback = new QWidget;
        _feedback->setObjectName(u"fillInBlankFeedback"_s);
        auto *feedback = new QVBoxLayout(_feedback);
        feedback->setContentsMargins(0, 0, 0, 0);
        auto *row = new QHBoxLayout;
        auto *mark = new QLabel;
        const QColor tone = _game.correct ? C::kGreen : C::kRed;
        mark->setPixmap(
            Icons::make(_game.correct ? Icon::checkCircle : Icon::error, tone, 28).pixmap(28, 28));
        row->addStretch(1);
        row->addWidget(mark);
        row->addWidget(makePracticeLabel(
            Transloco::tr(_game.correct ? "exercises.excellent" : "exercises.incorrect"), 17, 800,
            tone));
        row->addStretch(1);
        feedback->addLayout(row);
        // There is no retry, so this is where the learner gets to see the right answer.
        if (!_game.correct) {
            auto *answer =
                makePracticeLabel(Transloco::tr("exercises.correct_answer_label",
                                                {{u"answer"_s, question->correctAnswer}}),
                                  15, 600, L::textBody(dark()));
            answer->setObjectName(u"fillInBlankCorrectAnswer"_s);
            answer->setAlignment(Qt::AlignCenter);
            feedback->addWidget(answer);
        }
        column->addWidget(_feedback);
    }
    _page->layout()->addWidget(card);
    // The card has joined the page by now, so its widgets are part of a window and can take the
    // focus. After a check the tiles refuse it, which leaves the action button.
    if (_game.checked) {
        _action->setFocus(Qt::OtherFocusReason);
    } else if (!focused.isEmpty()) {
        QList<QWidget *> shown{_action};
        for (QAbstractButton *option : _options) shown.append(option);
        for (QWidget *again : shown)
            if (again->objectName() == focused) again->setFocus(Qt::OtherFocusReason);
    }
}

// Two presses per question: the first checks, the second goes on whether the answer was right or
// wrong.
void FillInBlankGameView::act() {
    if (!_game.checked) {
        if (const std::optional<bool> verdict = _game.check()) {
            renderQuestion();
            sounds().playOutcome(*verdict);
        }
        return;
    }
    if (!_game.next()) {
        renderQuestion();
        // The press left the focus on the action button, which is disabled on a fresh question, so
        // the keyboard starts at the first option.
        if (!_options.isEmpty()) _options.first()->setFocus(Qt::OtherFocusReason);
        return;
    }
    sounds().playFinished();
    showFinishedCard({Transloco::tr("exercises.exercise_complete"),
                      Transloco::tr("exercises.all_questions_completed"),
                      Transloco::tr("exercises.finish"), std::nullopt, true, true, 500, nullptr});
}

// --- the games by content --------------------------------------------------------------------

ExerciseGame *makeExerciseGame(const ExerciseContent &content, ExerciseGameContext context) {
    // Static because the swipe game takes the source by reference and may outlive this call. The
    // scramble game has a source of its own.
    static SystemRandomSource random;
    // The return type is spelled out since std::visit needs the same type from every alternative,
    // while the branches create different classes. The view is created without a parent, so the
    // caller has to give it one or delete it.
    return std::visit(
        [&](const auto &data) -> ExerciseGame * {
            using T = std::decay_t<decltype(data)>;
            // The last branch takes whatever the tests before it did not name, so a new kind of
            // content needs its own test ahead of it. One branch runs per call, so the context is
            // moved from once.
            if constexpr (std::is_same_v<T, SentenceScrambleExercises>)
                return new SentenceScrambleGameView(data, std::move(context));
            else if constexpr (std::is_same_v<T, FillInBlankExercises>)
                return new FillInBlankGameView(data, std::move(context));
            else if constexpr (std::is_same_v<T, MatchingPairsExercise>)
                return new MatchingPairsGameView(data, std::move(context));
            else
                return new SwipeGameView(data, std::move(context), random);
        },
        content);
}

#include "moc_exercise_games.cpp"
