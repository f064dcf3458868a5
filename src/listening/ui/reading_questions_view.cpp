/*
 * Builds the scrolling question cards and keeps them in step with a list of answers. The view
 * stores no answers: a click on an option only reports its question and option index through the
 * select action, and the screen changes when setAnswers is called with the new list. That one call
 * updates the count, the bar, the rows and the submit button. A row keeps a chosen flag, which its
 * fill, border and round mark read. The rows are created once, in session order, so an index pair
 * means the same option for the view's whole life.
 */
#include "listening/ui/reading_questions_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/slot_guard.h"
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

constexpr int kMarkSize = 20;
constexpr int kDotSize = 10;
constexpr qreal kBorder = 1;
constexpr qreal kChosenBorder = 1.5;
constexpr int kChosenWeight = 600;
constexpr int kOptionWeight = 500;

// The option's round mark; the row paints it through its chosen flag.
class ReadingOptionMark final : public QWidget {
public:
    // The mark holds a pointer to its row instead of a flag of its own, so the two can't disagree
    // about the choice.
    ReadingOptionMark(const ReadingOptionRow *row, bool dark) : _row(row), _dark(dark) {
        setFixedSize(kMarkSize, kMarkSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = _row->isChosen() ? RS::kViolet : L::textMuted(_dark);
        painter.setPen(QPen(ink, 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 px pen straddles the outline, so the ring is drawn 1 px inside: on the 20 px
        // widget the outline is 18 px across and the stroke ends exactly at the edge. The 10 px
        // dot then leaves 3 px free inside the ring.
        const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.drawEllipse(ring);
        if (!_row->isChosen()) return;
        painter.setPen(Qt::NoPen);
        painter.setBrush(RS::kViolet);
        const QPointF centre = ring.center();
        painter.drawEllipse(centre, kDotSize / 2.0, kDotSize / 2.0);
    }

private:
    const ReadingOptionRow *_row;
    bool _dark;
};

}  // namespace

ReadingOptionRow::ReadingOptionRow(const QString &text, bool dark, QWidget *parent)
    : FrameButton({}, parent), _dark(dark) {
    setObjectName(u"readingOption"_s);
    FrameButton::Look look;
    look.radius = Tokens::Radius::kMedium;
    look.padding = {14, 12, 14, 12};
    look.spacing = 12;
    look.fadeWhenDisabled = false;
    // Reads _chosen on each call, so setChosen needs no new look. The chosen test comes first,
    // which keeps the violet while the row is hovered.
    look.fill = [this](const AppTheme &, bool hovered) {
        if (_chosen) return withOpacity(RS::kViolet, _dark ? 0.22 : 0.14);
        return hovered ? L::rowHover(_dark) : withOpacity(L::glassFill(_dark), 0.6);
    };
    setLook(look);
    _mark = new ReadingOptionMark(this, dark);
    add(_mark, 0, Qt::AlignTop);
    _label = makeText(text, sans(15, kOptionWeight), L::textStrong(dark));
    add(_label, 1);
    setAccessibleName(text);
    // Lets the row's height follow its width, since a text that wraps needs more height in a
    // narrow row.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString ReadingOptionRow::text() const { return _label->text(); }

void ReadingOptionRow::setChosen(bool chosen) {
    // setAnswers calls this for every row, so the early return limits the restyling to rows whose
    // state really flips.
    if (chosen == _chosen) return;
    _chosen = chosen;
    _label->setFont(sans(15, chosen ? kChosenWeight : kOptionWeight));
    // Colour and weight tell a screen reader nothing, so the state is also given in words and
    // emptied when the choice moves away.
    setAccessibleDescription(chosen ? u"selected"_s : QString());
    _mark->update();
    update();
}

void ReadingOptionRow::paintEvent(QPaintEvent *event) {
    FrameButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = _chosen ? kChosenBorder : kBorder;
    const QColor border = _chosen ? RS::kViolet : L::glassBorder(_dark);
    painter.setPen(QPen(border, width));
    painter.setBrush(Qt::NoBrush);
    // Half the pen width keeps the whole stroke inside the widget: a 1.5 pen moves the rectangle
    // in by 0.75. Without this the outer half would be clipped.
    const qreal inset = width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                            Tokens::Radius::kMedium, Tokens::Radius::kMedium);
}

ReadingQuestionsView::ReadingQuestionsView(const ReadingSession &session,
                                           const QList<std::optional<qint64>> &answers, bool dark,
                                           Actions actions, QWidget *parent)
    : QWidget(parent), _questionCount(session.questions.size()) {
    setObjectName(u"readingQuestionsView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *headerBox = new QWidget;
    // The extra 32 covers the two 16 px side margins, so the content itself is at most
    // kCardMaxWidth wide. The list below uses the same sum and lines up with the header.
    headerBox->setMaximumWidth(RS::kCardMaxWidth + 32);
    auto *header = new QHBoxLayout(headerBox);
    header->setContentsMargins(16, 12, 16, 12);
    _back = readingIconButton(Icon::arrowBack, Transloco::tr("common.back"), dark, actions.back);
    _back->setObjectName(u"questionsBackButton"_s);
    header->addWidget(_back);
    auto *title =
        readingText(Transloco::tr("reading.assessment"), 18, 700, L::textStrong(dark), false);
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title, 1);
    _counter = readingText(QString(), 14, 700, L::textBody(dark), false);
    _counter->setObjectName(u"questionsCounter"_s);
    _counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _counter->setMinimumWidth(_back->width());
    header->addWidget(_counter);
    layout->addWidget(readingCentred(headerBox));

    _progress = new ReadingProgressLine(RS::kGreen, L::track(dark));
    layout->addWidget(_progress);

    auto *listBox = new QWidget;
    listBox->setMaximumWidth(RS::kCardMaxWidth + 32);
    auto *list = new QVBoxLayout(listBox);
    list->setContentsMargins(16, 20, 16, 32);
    list->setSpacing(16);
    for (qsizetype q = 0; q < session.questions.size(); ++q) {
        const ReadingQuestion &question = session.questions.at(q);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto *asked = readingText(QString::number(q + 1) + u". " + question.question, 17, 700,
                                  L::textStrong(dark));
        asked->setObjectName(u"questionText"_s);
        column->addWidget(asked);
        QList<ReadingOptionRow *> rows;
        for (qsizetype o = 0; o < question.options.size(); ++o) {
            auto *row = new ReadingOptionRow(question.options.at(o), dark);
            // The indices are captured by value and start at 0: the second option of the first
            // question calls select(0, 1). An empty select is skipped, since calling an empty
            // std::function throws.
            QObject::connect(row, &QAbstractButton::clicked, row, [select = actions.select, q, o] {
                guardSlot(u"ReadingPage", [&] {
                    if (select) select(q, o);
                });
            });
            column->addWidget(row);
            rows.append(row);
        }
        // Appended even when a question has no options, so that _rows keeps the same indices as
        // the session's questions.
        _rows.append(rows);
        list->addWidget(readingCard(dark, body, 18));
    }
    _submit =
        readingActionButton(Transloco::tr("reading.submit_answers"), RS::kGreen, actions.submit);
    _submit->setObjectName(u"submitAnswersButton"_s);
    list->addWidget(_submit, 0, Qt::AlignHCenter);
    list->addStretch(1);
    layout->addWidget(makeLessonScrollArea(readingCentred(listBox)), 1);
    // Has to come last: it uses the counter, the bar, the rows and the submit button made above.
    setAnswers(answers);
}

// Expects one entry per question, empty where there is no answer yet. With 3 of 4 answered, the
// bar stands at 0.75 and the submit button stays disabled.
void ReadingQuestionsView::setAnswers(const QList<std::optional<qint64>> &answers) {
    const qsizetype answered = ReadingDisplay::answeredCount(answers);
    _counter->setText(QString::number(answered) + u' ' + Transloco::tr("reading.of") + u' ' +
                      QString::number(_questionCount));
    _progress->setFraction(_questionCount > 0
                               ? static_cast<qreal>(answered) / static_cast<qreal>(_questionCount)
                               : 0.0);
    // Runs over the rows, not the answers, so a shorter list leaves the remaining questions
    // unchosen and extra entries are ignored. Each option is set either way, which also clears the
    // previous choice.
    for (qsizetype q = 0; q < _rows.size(); ++q) {
        // No option has a negative index: -1 stands for no answer.
        const qint64 chosen = q < answers.size() ? answers.at(q).value_or(-1) : -1;
        for (qsizetype o = 0; o < _rows.at(q).size(); ++o)
            _rows.at(q).at(o)->setChosen(chosen == o);
    }
    _submit->setEnabled(answered == answers.size());
}

QString ReadingQuestionsView::counterText() const { return _counter->text(); }

#include "moc_reading_questions_view.cpp"
