/*
 * Builds the question screen once and afterwards only restyles it. The constructor lays out the
 * header, the title and one card per question, wires each option row to the caller's actions and
 * records the rows in _options by question and option index. present() walks that record to mark
 * the chosen rows and to enable or disable the submit button. A click changes nothing here by
 * itself: it calls the select action, and the mark moves when present() is given the new answers.
 */
#include "listening/ui/listening_questions_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "frame/i18n/transloco.h"
#include "listening/ui/listening_rules.h"
#include "listening/ui/listening_style.h"
#include "listening/ui/listening_widgets.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace S = ListeningStyle;
namespace W = ListeningWidgets;

ListeningQuestionsView::ListeningQuestionsView(const ListeningQuestions &state, bool dark,
                                               Actions actions, QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"listeningQuestionsView"_s);
    // at() needs an index inside the list, so the state must hold at least one section and a valid
    // current index.
    const ListeningSection &section = state.session.sections.at(state.currentSectionIndex);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *back = new ListeningPill(Icon::arrowBack, Transloco::tr("listening.back"), dark);
    back->setObjectName(u"questionsBackButton"_s);
    W::onClick(back, actions.back);
    header->addWidget(back);
    // The stored index counts from 0, the label from 1: index 0 of three sections reads as 1 and
    // 3.
    const QString current = QString::number(state.currentSectionIndex + 1);
    const QString total = QString::number(state.session.sections.size());
    auto *part =
        W::text(Transloco::tr("listening.part_indicator", {{"current", current}, {"total", total}}),
                14, 700, S::textBody(dark), 1, Qt::AlignTrailing | Qt::AlignVCenter);
    part->setObjectName(u"questionsPartIndicator"_s);
    // The stretch gives the label the rest of the row, which lets its trailing alignment reach the
    // far edge.
    header->addWidget(part, 1);
    column->addLayout(header);
    auto *title = W::text(
        Transloco::tr("listening.comprehension_questions_title", {{"title", state.session.title}}),
        22, 800, S::textStrong(dark), 3);
    title->setObjectName(u"questionsTitle"_s);
    column->addWidget(title);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the holder must both leave their background unpainted, or they would cover
    // what lies behind the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 24);
    auto *content = new QWidget;
    content->setMaximumWidth(S::kQuestionsMaxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *cards = new QVBoxLayout(content);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(14);
    // The content takes the width until it reaches its maximum; beyond that the two spacers share
    // the rest and keep it centred.
    centre->addStretch(0);
    centre->addWidget(content, 1);
    centre->addStretch(0);

    // The keyboard goes from the back button through every option to the two buttons.
    QList<QWidget *> stops{back};
    for (qsizetype i = 0; i < section.questions.size(); ++i) {
        const ListeningQuestion &question = section.questions.at(i);
        auto *body = new QWidget;
        auto *rows = new QVBoxLayout(body);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        auto *asked = W::text(QString::number(i + 1) + u". " + question.question, 16, 800,
                              S::textStrong(dark));
        asked->setObjectName(u"questionText"_s);
        rows->addWidget(asked);
        QList<ListeningOptionRow *> options;
        for (qsizetype j = 0; j < question.options.size(); ++j) {
            auto *row = new ListeningOptionRow(question.options.at(j), {}, dark);
            row->setObjectName(u"option_%1_%2"_s.arg(i).arg(j));
            // The handler outlives the constructor's parameters, so it keeps its own copy of the
            // callback and takes both indices by value.
            const auto select = actions.select;
            W::onClick(row, [select, i, j] { select(i, j); });
            rows->addWidget(row);
            stops.append(row);
            options.append(row);
        }
        // Appended even when a question has no options, so that positions in _options stay equal
        // to question indices.
        _options.append(options);
        cards->addWidget(W::card(body, dark, 18, 20));
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _replay =
        new VamuButton(Transloco::tr("listening.replay_audio"), VamuButton::Variant::Outlined);
    _replay->setObjectName(u"replayButton"_s);
    _replay->setIcon(Icon::replay);
    _replay->setAccent(S::accent(dark));
    W::onClick(_replay, actions.replay);
    _submit = new VamuButton(u"OK"_s, VamuButton::Variant::Filled);
    _submit->setObjectName(u"submitButton"_s);
    _submit->setAccent(S::accent(dark));
    W::onClick(_submit, actions.submit);
    buttons->addWidget(_replay, 1);
    buttons->addWidget(_submit, 1);
    cards->addLayout(buttons);
    cards->addStretch(1);
    stops << _replay << _submit;

    // The holder has its layout and cards by now, as QScrollArea expects; the scroll area then
    // owns it.
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    // setTabOrder() needs both widgets in the same window, so the chain is made only after
    // everything has been placed under this view. Without questions it runs from back to replay to
    // submit.
    for (qsizetype i = 1; i < stops.size(); ++i) setTabOrder(stops.at(i - 1), stops.at(i));
    // Comes last because it uses the rows in _options and the submit button.
    present(state.answers);
}

// Compares by index, so at most one row of a question is marked, even if two options have the same
// text. With the answers {2, none}, question 0 marks row 2 and question 1 marks nothing. The loop
// follows the built rows: questions beyond a shorter list show as unanswered, and surplus answers
// are ignored.
void ListeningQuestionsView::present(const QList<std::optional<qint64>> &answers) {
    _answers = answers;
    for (qsizetype i = 0; i < _options.size(); ++i) {
        // No option has a negative index: -1 stands for no answer.
        const qint64 chosen = i < answers.size() ? answers.at(i).value_or(-1) : -1;
        for (qsizetype j = 0; j < _options.at(i).size(); ++j)
            _options.at(i).at(j)->setLook({.selected = chosen == j});
    }
    _submit->setEnabled(ListeningRules::allAnswered(answers));
}

// Answers null for an index outside the built rows, so callers must check the result.
ListeningOptionRow *ListeningQuestionsView::option(qint64 question, qint64 option) const {
    if (question < 0 || question >= _options.size()) return nullptr;
    const QList<ListeningOptionRow *> &row = _options.at(question);
    return option >= 0 && option < row.size() ? row.at(option) : nullptr;
}

#include "moc_listening_questions_view.cpp"
