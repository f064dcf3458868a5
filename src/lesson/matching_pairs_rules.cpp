/*
 * Plays a matching-pairs game as state changes driven by picks and timers. A pick goes through
 * select and verdict; once both columns have a card, the verdict flashes and a timer then settles
 * the pair. After a right pair, the rules check for the end and pause before marking the game
 * complete. One pending call is enough, because select ignores picks while a flash shows, and
 * after the last pair just the finish pause remains.
 */
#include "lesson/matching_pairs_rules.h"

#include <QStringList>
#include <algorithm>

#include "core/slot_guard.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kMatchingPairsRulesComponent = u"MatchingPairs";

QString idsText(const QSet<QString> &ids) {
    // Sorted because a QSet has no fixed order; equal states then give equal text.
    QStringList sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return u"{"_s + sorted.join(u", "_s) + u"}"_s;
}

QString flashText(MatchingPairsState::Flash flash) {
    switch (flash) {
        case MatchingPairsState::Flash::right:
            return u"right"_s;
        case MatchingPairsState::Flash::wrong:
            return u"wrong"_s;
        case MatchingPairsState::Flash::none:
            break;
    }
    return u"none"_s;
}

}  // namespace

QString MatchingPairsState::toString() const {
    return u"MatchingPairsState(selectedSourceId: %1, selectedTargetId: %2, matchedSourceIds: %3, "
           "matchedTargetIds: %4, flash: %5, complete: %6)"_s.arg(
               selectedSourceId.value_or(u"null"_s), selectedTargetId.value_or(u"null"_s),
               idsText(matchedSourceIds), idsText(matchedTargetIds), flashText(flash),
               QString::number(complete));
}

std::optional<MatchingPairsState> MatchingPairs::select(const MatchingPairsState &state,
                                                        MatchingColumn column, const QString &id) {
    const bool source = column == MatchingColumn::source;
    const QSet<QString> &matched = source ? state.matchedSourceIds : state.matchedTargetIds;
    // Ignoring picks during a flash keeps the checked pair selected until the timer settles it;
    // otherwise the settle step could mark a different card as matched.
    if (matched.contains(id) || state.flash != MatchingPairsState::Flash::none || state.complete)
        return std::nullopt;
    MatchingPairsState next = state;
    (source ? next.selectedSourceId : next.selectedTargetId) = id;
    return next;
}

std::optional<bool> MatchingPairs::verdict(const MatchingPairsExercise &exercise,
                                           const MatchingPairsState &state) {
    if (!state.selectedSourceId || !state.selectedTargetId) return std::nullopt;
    // Both ids must stand in the same listed pair, so a card that appears in several pairs is
    // right with each of its partners.
    return std::any_of(exercise.correctPairs.begin(), exercise.correctPairs.end(),
                       [&](const CorrectPair &pair) {
                           return pair.sourceId == *state.selectedSourceId &&
                                  pair.targetId == *state.selectedTargetId;
                       });
}

MatchingPairsState MatchingPairs::settleRight(MatchingPairsState state) {
    // The matched sets take the ids before the selection is cleared, as the selection is the only
    // place that holds them.
    if (state.selectedSourceId) state.matchedSourceIds.insert(*state.selectedSourceId);
    if (state.selectedTargetId) state.matchedTargetIds.insert(*state.selectedTargetId);
    state.selectedSourceId.reset();
    state.selectedTargetId.reset();
    state.flash = MatchingPairsState::Flash::none;
    return state;
}

MatchingPairsState MatchingPairs::settleWrong(MatchingPairsState state) {
    state.selectedSourceId.reset();
    state.selectedTargetId.reset();
    state.flash = MatchingPairsState::Flash::none;
    return state;
}

bool MatchingPairs::allMatched(const MatchingPairsExercise &exercise,
                               const MatchingPairsState &state) {
    // Counts the source column alone: with four source and six target cards, the game ends after
    // four matches and two target cards stay. This relies on each source card having its own id.
    return state.matchedSourceIds.size() == exercise.sourceWords.size();
}

QList<WordItem> MatchingPairs::remaining(const QList<WordItem> &words,
                                         const QSet<QString> &matched) {
    QList<WordItem> left;
    for (const WordItem &word : words)
        if (!matched.contains(word.id)) left.append(word);
    return left;
}

MatchingPairsRules::MatchingPairsRules(MatchingPairsExercise exercise, TimerSource &timers,
                                       QObject *parent)
    : QObject(parent), _exercise(std::move(exercise)), _timers(timers) {}

void MatchingPairsRules::pick(MatchingColumn column, const QString &id) {
    std::optional<MatchingPairsState> picked = MatchingPairs::select(state(), column, id);
    if (!picked) return;
    const std::optional<bool> right = MatchingPairs::verdict(_exercise, *picked);
    // Only one column has a card so far, so the selection is shown and no timer starts.
    if (!right) {
        emitState(std::move(*picked));
        return;
    }
    picked->flash = *right ? MatchingPairsState::Flash::right : MatchingPairsState::Flash::wrong;
    // Listeners hear the verdict before the state with the flash is published.
    Q_EMIT answered(*right);
    emitState(std::move(*picked));
    if (*right) {
        // The handle is kept in _pending so that close can cancel the call.
        _pending = _timers.callAfter(MatchingPairs::kRightFlash, [this] {
            guardSlot(kMatchingPairsRulesComponent, [&] { afterRightFlash(); });
        });
        return;
    }
    // The wrong pair stays visible for 1000 ms, then both selections clear and the cards can be
    // picked again.
    _pending = _timers.callAfter(MatchingPairs::kWrongFlash, [this] {
        guardSlot(kMatchingPairsRulesComponent,
                  [&] { emitState(MatchingPairs::settleWrong(state())); });
    });
}

void MatchingPairsRules::afterRightFlash() {
    // Has to come before the check below, which counts matched cards and would otherwise miss the
    // pair just found.
    emitState(MatchingPairs::settleRight(state()));
    if (!MatchingPairs::allMatched(_exercise, state())) return;
    // The finished card follows the last right pick by 900 ms: 600 for the flash and 300 for this
    // pause.
    _pending = _timers.callAfter(MatchingPairs::kFinishPause, [this] {
        guardSlot(kMatchingPairsRulesComponent, [&] {
            // The finished signal does not pass through emitState, so it needs its own check that
            // the game is still open.
            if (_state.isClosed()) return;
            MatchingPairsState done = state();
            done.complete = true;
            // Published before the signal, so a listener to finished already reads a complete
            // state.
            emitState(std::move(done));
            Q_EMIT finished();
        });
    });
}

void MatchingPairsRules::close() {
    // Dropping the handle cancels a waiting flash or finish, so no timer settles a game that has
    // been closed.
    _pending.reset();
    _state.close();
}

#include "moc_matching_pairs_rules.cpp"
