/*
 * Builds the results page of one listening section from a finished feedback state. The constructor
 * lays out a fixed header with the close button, and below it a scroll area with the score, one
 * card per graded question, the action button and the transcript. Which action the button offers
 * is settled once, from the score and whether this is the last section, and picks its label, icon,
 * colour and callback together. The view reads the state only while it is built, so a later state
 * needs a new view.
 */
#include "listening/ui/listening_feedback_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "frame/i18n/transloco.h"
#include "listening/ui/listening_style.h"
#include "listening/ui/listening_widgets.h"
#include "ui/icon_badge.h"
#include "ui/vamu_button.h"
#include "vocabulary/define_word_cubit.h"
#include "vocabulary/ui/definable_text.h"

using namespace Qt::StringLiterals;
namespace S = ListeningStyle;
namespace W = ListeningWidgets;
using ListeningRules::FeedbackAction;
using ListeningRules::OptionMark;

namespace {

// Shows the score circle with a message and a detail line. The object names and the "key" property
// let other code find the labels and tell which detail was meant without comparing translated
// text.
QWidget *scoreCard(qint64 score, bool dark) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setSpacing(8);
    column->addWidget(new ListeningScoreCircle(score), 0, Qt::AlignHCenter);
    auto *message = W::text(Transloco::tr(ListeningRules::scoreMessageKey(score)), 20, 800,
                            S::textStrong(dark), 0, Qt::AlignCenter);
    message->setObjectName(u"scoreMessage"_s);
    column->addWidget(message);
    const QString detailKey = ListeningRules::scoreDetailKey(score);
    // The text is chosen here and not looked up through detailKey, because the one for a low score
    // takes the pass mark as a parameter. This condition and scoreDetailKey have to change
    // together.
    const QString detail =
        score < ListeningRules::kPassPercent
            ? Transloco::tr("listening.score_below_min",
                            {{"min", QString::number(ListeningRules::kPassPercent)}})
            : Transloco::tr("listening.completed_section");
    auto *detailText = W::text(detail, 14, 500, S::textBody(dark), 0, Qt::AlignCenter);
    detailText->setObjectName(u"scoreDetail"_s);
    detailText->setProperty("key", detailKey);
    column->addWidget(detailText);
    return W::card(body, dark);
}

// Shows one question with all its options judged. The index counts from 0 and the heading from 1,
// so index 0 is headed "1. ". The tone, green or red by the stored grade, colours both the mark
// and the card's border.
QWidget *resultCard(qsizetype index, const ListeningQuestion &question,
                    const QuestionAnswer &answer, bool dark) {
    auto *body = new QWidget;
    body->setObjectName(u"resultCard"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QColor tone = answer.isCorrect ? S::kGreen : S::kRed;
    auto *header = new QHBoxLayout;
    auto *mark = new IconBadge(answer.isCorrect ? Icon::checkCircle : Icon::close, tone,
                               withOpacity(tone, 0.14), 26);
    mark->setObjectName(answer.isCorrect ? u"correctMark"_s : u"wrongMark"_s);
    header->addWidget(mark, 0, Qt::AlignTop);
    header->addWidget(W::text(QString::number(index + 1) + u". " + question.question, 16, 800,
                              S::textStrong(dark)),
                      1);
    column->addLayout(header);
    for (qsizetype j = 0; j < question.options.size(); ++j) {
        const OptionMark optionMark =
            ListeningRules::optionMark(j, question.correctIndex, answer.selectedIndex);
        // Stays empty for an option that is marked neither correct nor wrong.
        QString badge;
        if (optionMark == OptionMark::correct)
            badge = Transloco::tr("listening.correct_answer");
        else if (optionMark == OptionMark::wrong)
            badge = Transloco::tr("listening.your_answer");
        // The test for a value comes first: without an answer no row is selected, and the line
        // after the loop says so instead.
        const bool selected = answer.selectedIndex && *answer.selectedIndex == j;
        auto *row = new ListeningOptionRow(
            question.options.at(j),
            {.selected = selected, .mark = optionMark, .badge = badge, .judged = true}, dark);
        row->setObjectName(u"resultOption"_s);
        column->addWidget(row);
    }
    if (!answer.selectedIndex) {
        auto *none = W::text(Transloco::tr("listening.no_answer"), 13, 700, S::kRed);
        none->setObjectName(u"noAnswer"_s);
        column->addWidget(none);
    }
    GlassContainer::Look look;
    look.padding = QMargins(18, 18, 18, 18);
    look.borderRadius = 20;
    look.color = S::glassFill(dark);
    look.borderColor = tone;
    look.blur = 12;
    return new GlassContainer(body, look);
}

}  // namespace

// currentSectionIndex must be a valid index into the session's sections, as at() does not accept
// one outside the list. _kind is set before the body runs, which needs it for the action button.
ListeningFeedbackView::ListeningFeedbackView(const ListeningFeedback &state, bool dark,
                                             Actions actions, WordHelp help, QWidget *parent)
    : QWidget(parent),
      _kind(ListeningRules::feedbackAction(state.scorePercent, state.isLastSection)) {
    setObjectName(u"listeningFeedbackView"_s);
    const ListeningSection &section = state.session.sections.at(state.currentSectionIndex);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *title = W::text(Transloco::tr("listening.results"), 24, 800, S::textStrong(dark), 1);
    header->addWidget(title, 1);
    auto *close =
        new ListeningRoundButton(Icon::close, Transloco::tr("listening.back"), 44, false, dark);
    close->setObjectName(u"feedbackCloseButton"_s);
    W::onClick(close, actions.close);
    header->addWidget(close);
    column->addLayout(header);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"feedbackScroll"_s);
    // Lets the holder follow the width of the view; with the horizontal bar off, the content has
    // to fit that width.
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 24);
    auto *content = new QWidget;
    // The column grows up to this width; in a wider view the stretches on both sides share the
    // rest and keep it centred.
    content->setMaximumWidth(S::kReadyMaxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *items = new QVBoxLayout(content);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(14);
    centre->addStretch(0);
    centre->addWidget(content, 1);
    centre->addStretch(0);

    items->addWidget(scoreCard(state.scorePercent, dark));
    // Stops at the shorter list, so five questions with four answers give four cards and no index
    // runs past the end.
    for (qsizetype i = 0; i < section.questions.size() && i < state.answers.size(); ++i)
        items->addWidget(resultCard(i, section.questions.at(i), state.answers.at(i), dark));

    // The starting icon and colour are those of tryAgain, which is why that case sets only the
    // label and the callback.
    QString label;
    Icon glyph = Icon::refresh;
    QColor tint = S::kAmber;
    std::function<void()> run;
    switch (_kind) {
        case FeedbackAction::tryAgain:
            label = Transloco::tr("listening.try_again");
            run = actions.retrySection;
            break;
        case FeedbackAction::finish:
            label = Transloco::tr("listening.finish_short");
            glyph = Icon::check;
            tint = S::kGreen;
            run = actions.finish;
            break;
        case FeedbackAction::continueToPart:
            // The index counts from 0 and the button names the following part: at index 0 it says
            // part 2.
            label = Transloco::tr("listening.continue_to_part",
                                  {{"part", QString::number(state.currentSectionIndex + 2)}});
            glyph = Icon::arrowForward;
            tint = S::kCyanAction;
            run = actions.nextSection;
            break;
    }
    _action = new VamuButton(label, VamuButton::Variant::Filled);
    _action->setObjectName(u"feedbackActionButton"_s);
    _action->setIcon(glyph);
    _action->setAccent(tint);
    W::onClick(_action, run);
    auto *actionRow = new QHBoxLayout;
    actionRow->addStretch(1);
    actionRow->addWidget(_action);
    items->addLayout(actionRow);

    // Without any segments there is no transcript, and the page ends with the action button.
    if (QWidget *transcript = buildTranscript(state, dark, help)) items->addWidget(transcript);
    items->addStretch(1);
    // The holder gets its layout before this call; a layout added afterwards would leave it
    // invisible in the scroll area.
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    // Qt links the tab order only within one window, so this waits until the scroll area, and the
    // button with it, has been placed in this view.
    setTabOrder(close, _action);
}

// Builds the heading with its hint and one row per transcript segment: an avatar beside a bubble
// of text whose words can be looked up. Returns null when the transcript yields no segments, so
// the caller has to test the result.
QWidget *ListeningFeedbackView::buildTranscript(const ListeningFeedback &state, bool dark,
                                                const WordHelp &help) {
    const ListeningSection &section = state.session.sections.at(state.currentSectionIndex);
    const QList<ListeningRules::TranscriptSegment> segments =
        ListeningRules::parseSegments(section.transcript);
    if (segments.isEmpty()) return nullptr;
    auto *box = new QWidget;
    box->setObjectName(u"transcriptColumn"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->addWidget(
        W::text(Transloco::tr("listening.transcript"), 18, 800, S::textStrong(dark)));
    auto *hint =
        new ListeningPill(Icon::touchApp, Transloco::tr("listening.transcript_define_hint"), dark);
    hint->setObjectName(u"defineHint"_s);
    hint->setIconColor(S::accent(dark));
    hint->setCompact(true);
    hint->setPassive();
    heading->addWidget(hint);
    heading->addStretch(1);
    column->addLayout(heading);

    auto *turns = new QWidget;
    auto *rows = new QVBoxLayout(turns);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    const QColor accents[] = {S::accent(dark), S::second(dark)};
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const ListeningRules::TranscriptSegment &segment = segments.at(i);
        // The colour follows the position, not the speaker: segments 0, 2 and 4 take the first
        // accent, 1 and 3 the second. The name, highlight and underline of a segment share it.
        const QColor accent = accents[i % 2];
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        // Kept for a segment without a speaker, which also gets no name line.
        ListeningSpeakerAvatar::Kind kind = ListeningSpeakerAvatar::Kind::narrator;
        if (segment.speaker) {
            const QString gender =
                ListeningRules::speakerGender(section.speakers, *segment.speaker);
            // The male avatar is the fallback for any gender that showsFemaleAvatar turns down.
            kind = ListeningRules::showsFemaleAvatar(gender) ? ListeningSpeakerAvatar::Kind::female
                                                             : ListeningSpeakerAvatar::Kind::male;
        }
        auto *avatar = new ListeningSpeakerAvatar(kind);
        avatar->setObjectName(u"speakerAvatar"_s);
        row->addWidget(avatar, 0, Qt::AlignTop);
        auto *bubble = new QWidget;
        bubble->setObjectName(u"transcriptSegment"_s);
        auto *lines = new QVBoxLayout(bubble);
        lines->setContentsMargins(12, 8, 12, 8);
        lines->setSpacing(2);
        if (segment.speaker) {
            auto *name = W::text(*segment.speaker, 13, 800, accent, 1);
            name->setObjectName(u"speakerName"_s);
            lines->addWidget(name);
        }
        WordTextView::Look look;
        look.pixelSize = 16;
        look.color = S::textStrong(dark);
        look.highlightColor = accent;
        look.underlineColor = accent;
        // Leading follows the layout direction: left in left-to-right languages, right in the
        // others.
        look.alignment = Qt::AlignLeading;
        // Carries only the context of a look-up: the session's language and level and the user's
        // own language. The word is left empty, as this request is for the whole segment.
        const DefineWordRequest where{.word = {},
                                      .targetLanguage = state.session.targetLanguage,
                                      .sourceLanguage = help.nativeLanguage,
                                      .cefrLevel = state.session.cefrLevel,
                                      .scenarioId = std::nullopt};
        lines->addWidget(new DefinableText(segment.text, look, where, help.makeLookup));
        row->addWidget(bubble, 1);
        rows->addLayout(row);
    }
    column->addWidget(W::card(turns, dark, 16, 20));
    return box;
}

#include "moc_listening_feedback_view.cpp"
