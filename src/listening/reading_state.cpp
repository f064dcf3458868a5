/*
 * Writes the reading page's state as one line of text, naming the active variant and its fields.
 * ReadingState::toString passes the stored variant to a visitor, which calls on the session and on
 * each graded answer for their own text. The states are only read.
 */
#include "listening/reading_state.h"

#include <QStringList>

#include "listening/session_rules.h"

using namespace Qt::StringLiterals;

// An unanswered question prints null for its selection: ReadingQuestionAnswer(questionIndex: 1,
// selectedIndex: null, isCorrect: false).
QString ReadingQuestionAnswer::toString() const {
    return u"ReadingQuestionAnswer(questionIndex: " + QString::number(questionIndex) +
           u", selectedIndex: " + (selectedIndex ? QString::number(*selectedIndex) : u"null"_s) +
           u", isCorrect: " + (isCorrect ? u"true"_s : u"false"_s) + u')';
}

namespace {

// Needs one overload for each alternative of ReadingState, or std::visit does not compile.
struct ReadingStateDescribe {
    QString operator()(const ReadingInitial &) const { return u"ReadingState.initial()"_s; }
    QString operator()(const ReadingLoading &state) const {
        return u"ReadingState.loading(status: " + state.status + u')';
    }
    QString operator()(const ReadingReady &state) const {
        return u"ReadingState.ready(session: " + state.session.toString() + u')';
    }
    QString operator()(const ReadingReading &state) const {
        return u"ReadingState.reading(session: " + state.session.toString() +
               u", remainingSeconds: " + QString::number(state.remainingSeconds) +
               u", totalSeconds: " + QString::number(state.totalSeconds) + u')';
    }
    QString operator()(const ReadingQuestions &state) const {
        return u"ReadingState.questions(session: " + state.session.toString() + u", answers: " +
               SessionRules::chosenOptionsText(state.answers) + u')';
    }
    QString operator()(const ReadingFeedback &state) const {
        // Graded answers are joined here, while the questions state lists bare option numbers
        // through chosenOptionsText.
        QStringList answers;
        for (const ReadingQuestionAnswer &answer : state.answers) answers.append(answer.toString());
        return u"ReadingState.feedback(session: " + state.session.toString() + u", answers: [" +
               answers.join(u", ") + u"], scorePercent: " + QString::number(state.scorePercent) +
               u')';
    }
    QString operator()(const ReadingError &state) const {
        return u"ReadingState.error(message: " + state.message + u')';
    }
};

}  // namespace

QString ReadingState::toString() const { return std::visit(ReadingStateDescribe{}, value); }
