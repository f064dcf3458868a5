/*
 * Builds the whole result screen once, in the constructor: a fixed header with the close button,
 * then a scrolling list of the score summary, the result cards and one action button. Session
 * questions and graded answers are matched by question index, and each pair goes through
 * resultCard, which turns it into a framed card with coloured option lines. Score band and pass
 * decision come from ReadingDisplay, so colours, message and button follow from the same
 * percentage. The widgets kept as members serve the accessors; nothing is updated later, so a new
 * result or language needs a new view.
 */
#include "listening/ui/reading_feedback_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "frame/i18n/transloco.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "listening/ui/reading_display.h"
#include "listening/ui/reading_parts.h"
#include "listening/ui/reading_style.h"
#include "roadmap/ui/roadmap_painted.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;
namespace RS = ReadingStyle;

namespace {

constexpr int kMarkIcon = 22;

// The score in a ring with a faint fill, both in the band's colour.
class ScoreCircle final : public QWidget {
public:
    // Adding the content to the layout makes this circle its parent, so the label is deleted
    // together with the circle.
    ScoreCircle(QColor colour, QWidget *content) : _colour(colour) {
        setFixedSize(RS::kScoreCircle, RS::kScoreCircle);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(_colour, 4));
        painter.setBrush(withOpacity(_colour, 0.12));
        // The 4 pixel pen is centred on the outline and reaches 2 pixels beyond it. An inset of 3
        // therefore keeps the whole stroke inside the widget with 1 pixel to spare; without it the
        // ring would be cut flat at the edges.
        painter.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
    }

private:
    QColor _colour;
};

// "Label: option" on a rounded field the width of the card.
QWidget *optionLine(const QString &label, const QString &option, const QColor &ink,
                    const QColor &field) {
    auto *line = new QLabel;
    line->setObjectName(u"optionLine"_s);
    line->setWordWrap(true);
    line->setTextFormat(Qt::RichText);
    // The label is rich text, so both strings are escaped before they enter the markup. An option
    // such as "a < b" goes in as "a &lt; b" and shows as written instead of being read as a tag.
    line->setText(u"<span style=\"font-weight:500\">"_s + label.toHtmlEscaped() +
                  u": </span><span style=\"font-weight:600; color:"_s + ink.name() + u"\">"_s +
                  option.toHtmlEscaped() + u"</span>"_s);
    line->setFont(sans(14, 500));
    // Screen readers get the plain words, without the markup of the visible text.
    line->setAccessibleName(label + u": " + option);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::Window, field);
    line->setPalette(palette);
    line->setAutoFillBackground(false);
    line->setContentsMargins(12, 8, 12, 8);
    // The style sheet paints the field because it can round the corners; automatic filling stays
    // off, as it would fill the square corners too. The contents margins above keep the text off
    // the field's edge.
    line->setStyleSheet(u"QLabel { background: "_s + field.name() + u"; border-radius: 10px; }"_s);
    return line;
}

}  // namespace

// Expects the answers already graded: correctness is read from them and not worked out again here.
// Both callbacks are handed on to the buttons, onExit to the close button and, after a pass, to
// the action button as well.
ReadingFeedbackView::ReadingFeedbackView(const ReadingSession &session,
                                         const QList<ReadingQuestionAnswer> &answers,
                                         qint64 scorePercent, bool dark,
                                         std::function<void()> onExit,
                                         std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"readingFeedbackView"_s);
    const ReadingDisplay::ScoreBand band = ReadingDisplay::scoreBand(scorePercent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *headerBox = new QWidget;
    // The extra 32 are the left and right margins of 16, so what lies inside them is at most the
    // card width. The list below uses the same sum, which keeps the header in line with the cards.
    headerBox->setMaximumWidth(RS::kCardMaxWidth + 32);
    auto *header = new QHBoxLayout(headerBox);
    header->setContentsMargins(16, 12, 16, 12);
    _close = readingIconButton(Icon::close, Transloco::tr("reading.close"), dark, onExit);
    _close->setObjectName(u"feedbackCloseButton"_s);
    // An empty widget as large as the close button sits on the opposite side, so the stretched
    // title is centred on the header and not pushed aside by the button. The button has to exist
    // first, since its size is read here.
    auto *balance = new QWidget;
    balance->setFixedSize(_close->size());
    header->addWidget(balance);
    auto *title =
        readingText(Transloco::tr("reading.results"), 18, 700, L::textStrong(dark), false);
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title, 1);
    header->addWidget(_close);
    layout->addWidget(readingCentred(headerBox));

    auto *listBox = new QWidget;
    listBox->setMaximumWidth(RS::kCardMaxWidth + 32);
    auto *list = new QVBoxLayout(listBox);
    list->setContentsMargins(16, 12, 16, 32);
    list->setSpacing(16);

    auto *summary = new QWidget;
    auto *summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setSpacing(10);
    _score = readingText(QString::number(scorePercent) + u'%', 34, 800, band.colour, false);
    _score->setObjectName(u"feedbackScore"_s);
    summaryColumn->addWidget(new ScoreCircle(band.colour, _score), 0, Qt::AlignHCenter);
    _message = readingText(Transloco::tr(band.messageKey), 20, 700, L::textStrong(dark));
    _message->setObjectName(u"feedbackMessage"_s);
    _message->setAlignment(Qt::AlignCenter);
    summaryColumn->addWidget(_message);
    auto *completed =
        readingText(Transloco::tr("reading.completed_assessment"), 14, 500, L::textBody(dark));
    completed->setAlignment(Qt::AlignCenter);
    summaryColumn->addWidget(completed);
    list->addWidget(readingCard(dark, summary, 24));

    for (qsizetype i = 0; i < session.questions.size(); ++i) {
        // Answers are looked up by their question index, not by their place in the list, so they
        // may come in another order or with gaps. Of two answers to one question the first is
        // used.
        const auto found = std::find_if(
            answers.cbegin(), answers.cend(),
            [i](const ReadingQuestionAnswer &answer) { return answer.questionIndex == i; });
        // A question without an answer still gets a card: it counts as wrong, with no option
        // selected.
        const ReadingQuestionAnswer answer =
            found != answers.cend() ? *found : ReadingQuestionAnswer{i, std::nullopt, false};
        QWidget *card = resultCard(session.questions.at(i), answer, i, dark);
        _cards.append(card);
        list->addWidget(card);
    }

    const bool passed = ReadingDisplay::passes(scorePercent);
    // One button is made, never both: a pass leaves the lesson, anything less goes to the retry
    // callback. Its object name differs as well, so code that looks it up by name must know the
    // outcome.
    if (passed) {
        _action = readingActionButton(Transloco::tr("reading.finish_lesson"), RS::kGreen, onExit);
        _action->setObjectName(u"finishButton"_s);
    } else {
        _action = readingActionButton(u"Try Again"_s, RS::kCoral, onRetry);
        _action->setObjectName(u"tryAgainButton"_s);
    }
    list->addWidget(_action, 0, Qt::AlignHCenter);
    // The stretch takes up spare height, so a short list stays at the top and its cards are not
    // pulled apart.
    list->addStretch(1);
    // Only the list scrolls; the header was added to the outer layout and stays in place. The
    // stretch factor gives the scroll area the height the header leaves over.
    layout->addWidget(makeLessonScrollArea(readingCentred(listBox)), 1);
}

// Returns a card that has no parent yet; the caller's list layout adopts it. The inner column is
// filled first and put into the framed card at the end.
QWidget *ReadingFeedbackView::resultCard(const ReadingQuestion &question,
                                         const ReadingQuestionAnswer &answer, qsizetype index,
                                         bool dark) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    const QColor markColour = answer.isCorrect ? RS::kGreen : RS::kRed;
    // The icon asks for its colour when it needs one, after this method has returned, so the
    // lambda holds a copy of the colour and no reference to the local.
    auto *mark = new FrameIcon(answer.isCorrect ? Icon::checkCircle : Icon::close, kMarkIcon,
                               [markColour](const AppTheme &) { return markColour; });
    mark->setObjectName(answer.isCorrect ? u"correctMark"_s : u"wrongMark"_s);
    top->addWidget(mark, 0, Qt::AlignTop);
    top->addWidget(readingText(question.question, 16, 700, L::textStrong(dark)), 1);
    column->addLayout(top);
    // A right answer skips this line, because the learner's option would be the same as the
    // correct one shown below.
    if (!answer.isCorrect) {
        const QString chosen =
            ReadingDisplay::optionText(question, answer.selectedIndex.value_or(0));
        column->addWidget(optionLine(Transloco::tr("reading.your_answer"), chosen, RS::kWrongText,
                                     RS::kWrongField));
    }
    column->addWidget(optionLine(Transloco::tr("reading.correct_answer"),
                                 ReadingDisplay::optionText(question, question.correctIndex),
                                 RS::kRightText, RS::kRightField));
    if (!question.explanation.isEmpty()) {
        auto *box = new QWidget;
        box->setObjectName(u"explanationBox"_s);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        row->addWidget(
            new FrameIcon(Icon::lightbulb, 18, [](const AppTheme &) { return RS::kOrange; }), 0,
            Qt::AlignTop);
        row->addWidget(readingText(question.explanation, 14, 500, L::textBody(dark)), 1);
        // Selecting by object name keeps the border off the icon and the text inside the box. The
        // colour is written with its alpha, as in #99102030 for an alpha of 153; the plain colour
        // name would drop it and give a solid border.
        box->setStyleSheet(u"#explanationBox { border: 1px solid "_s +
                           withOpacity(L::textMuted(dark), 0.6).name(QColor::HexArgb) +
                           u"; border-radius: 12px; }"_s);
        // Has Qt draw the style sheet's border on this plain container.
        box->setAttribute(Qt::WA_StyledBackground);
        column->addWidget(box);
    }
    RoundedFrame *card = makeLessonCard(dark);
    card->setObjectName(u"resultCard"_s);
    // Lets code that holds only the card find out which question it belongs to.
    card->setProperty("questionIndex", static_cast<int>(index));
    // The look is copied, changed in its border alone and set again, so the card keeps the rest of
    // the lesson card's look.
    RoundedFrame::Look look = card->look();
    look.border = withOpacity(answer.isCorrect ? RS::kGreen : RS::kRed, RS::kResultBorderOpacity);
    card->setLook(look);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->addWidget(body);
    return card;
}

QString ReadingFeedbackView::message() const { return _message->text(); }
QString ReadingFeedbackView::scoreText() const { return _score->text(); }

#include "moc_reading_feedback_view.cpp"
