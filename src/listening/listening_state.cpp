/*
 * Turns the listening page's state into one line of text that names the active variant and its
 * fields. ListeningState::toString hands the stored variant to a visitor with one overload per
 * alternative, which leans on small helpers for flags, answer lists and the audio status. Sessions
 * and graded answers write themselves through their own toString, and nothing here changes a
 * state.
 */
#include "listening/listening_state.h"

#include <QStringList>

#include "listening/session_rules.h"

using namespace Qt::StringLiterals;

QString toString(AudioStatus status) {
    switch (status) {
        case AudioStatus::idle:
            return u"AudioStatus.idle"_s;
        case AudioStatus::loading:
            return u"AudioStatus.loading"_s;
        case AudioStatus::playing:
            return u"AudioStatus.playing"_s;
    }
    // Reached only by a value outside the enumerators, which then reads as idle.
    return u"AudioStatus.idle"_s;
}

namespace {

QString text(bool value) { return value ? u"true"_s : u"false"_s; }

// An empty list gives "[]", since joining no parts yields an empty string.
QString answerList(const QList<QuestionAnswer> &answers) {
    QStringList parts;
    for (const QuestionAnswer &answer : answers) parts.append(answer.toString());
    return u'[' + parts.join(u", ") + u']';
}

// std::visit needs a matching overload for each alternative, so a variant added to ListeningState
// does not compile until it is described here.
struct ListeningStateDescribe {
    QString operator()(const ListeningInitial &) const { return u"ListeningState.initial()"_s; }
    QString operator()(const ListeningLoading &state) const {
        return u"ListeningState.loading(status: " + state.status + u')';
    }
    QString operator()(const ListeningError &state) const {
        return u"ListeningState.error(message: " + state.message + u')';
    }
    QString operator()(const ListeningReady &state) const {
        return u"ListeningState.ready(session: " + state.session.toString() +
               u", currentSectionIndex: " + QString::number(state.currentSectionIndex) + u')';
    }
    // QString::number writes a double with up to six significant digits: a progress of one third
    // reads 0.333333, so two states that differ slightly can share the same text.
    QString operator()(const ListeningListening &state) const {
        return u"ListeningState.listening(session: " + state.session.toString() +
               u", currentSectionIndex: " + QString::number(state.currentSectionIndex) +
               u", audioStatus: " + toString(state.audioStatus) + u", audioProgress: " +
               QString::number(state.audioProgress) + u", isPaused: " + text(state.isPaused) +
               u", playingSegment: " + QString::number(state.playingSegment) +
               u", totalSegments: " + QString::number(state.totalSegments) + u')';
    }
    QString operator()(const ListeningQuestions &state) const {
        return u"ListeningState.questions(session: " + state.session.toString() +
               u", currentSectionIndex: " + QString::number(state.currentSectionIndex) +
               u", answers: " + SessionRules::chosenOptionsText(state.answers) + u')';
    }
    QString operator()(const ListeningFeedback &state) const {
        return u"ListeningState.feedback(session: " + state.session.toString() +
               u", currentSectionIndex: " + QString::number(state.currentSectionIndex) +
               u", answers: " + answerList(state.answers) + u", scorePercent: " +
               QString::number(state.scorePercent) + u", isLastSection: " +
               text(state.isLastSection) + u')';
    }
};

}  // namespace

QString ListeningState::toString() const { return std::visit(ListeningStateDescribe{}, value); }
