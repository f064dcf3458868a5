/*
 * Polls for a lesson's phrase drill and then plays its cards from a queue of positions. A poll
 * tick fetches and, while nothing has come, arms the next; an answer, the last tick or a skip ends
 * loading. After that the learner's actions edit the queue, the chosen option and the id sets
 * through change(), which signals only when the cell reports an update. Progress for the lesson is
 * read from the state, so a report follows the change it describes.
 */
#include "lesson/deep_dive_cubit.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "lesson/lesson_flow_cubit.h"
#include "roadmap/exercise_service.h"

using namespace Qt::StringLiterals;

const PhraseCard *DeepDiveState::currentCard() const {
    if (queue.isEmpty()) return nullptr;
    const int position = queue.first();
    if (position < 0 || position >= phrases.size()) return nullptr;
    return &phrases[position];
}

bool DeepDiveState::currentCardComplete() const {
    const PhraseCard *card = currentCard();
    return !card || !card->meaningChoice.isUsable() || chosenOption.has_value();
}

// Nothing is marked until a choice is made; then the right option shows even if it was not the one
// chosen. With correctIndex 2 and option 0 chosen, 0 is wrong, 2 correct and 1 neutral.
DeepDiveState::OptionState DeepDiveState::optionState(int option) const {
    const PhraseCard *card = currentCard();
    if (!card || !chosenOption) return OptionState::neutral;
    if (option == card->meaningChoice.correctIndex) return OptionState::correct;
    if (option == *chosenOption) return OptionState::wrong;
    return OptionState::neutral;
}

QString DeepDiveState::toString() const {
    QStringList positions;
    for (const int position : queue) positions.append(QString::number(position));
    return u"DeepDiveState(phrases: %1, loading: %2, ticks: %3, queue: [%4], attempted: %5, "
           "saved: %6, chosenOption: %7)"_s.arg(
               QString::number(phrases.size()), QString::number(loading), QString::number(ticks),
               positions.join(u", "_s), QString::number(attemptedIds.size()),
               QString::number(savedIds.size()),
               chosenOption ? QString::number(*chosenOption) : u"none"_s);
}

std::optional<PhraseSpan> phraseSpan(const QString &sentence, const QString &phrase) {
    // An empty phrase would be found at 0 with no length, so it is refused first.
    if (phrase.isEmpty()) return std::nullopt;
    const qsizetype start = sentence.indexOf(phrase, 0, Qt::CaseInsensitive);
    if (start < 0) return std::nullopt;
    return PhraseSpan{start, phrase.size()};
}

VocabularyWord phraseWord(const PhraseCard &card, const Scenario &scenario) {
    VocabularyWord word;
    // Lower case makes cards that differ only in letter case share one id.
    word.id = u"phrase_"_s + scenario.targetLanguage + u'_' + card.phrase.toLower();
    word.word = card.phrase;
    word.translation = card.naturalMeaning;
    if (!card.explanation.isEmpty()) word.definition = card.explanation;
    word.cefrLevel = scenario.cefrLevel;
    word.scenarioId = scenario.id;
    if (!card.sentenceTarget.isEmpty())
        word.examples = {card.sentenceTarget + u" | "_s + card.sentenceSource};
    return word;
}

DeepDiveCubit::DeepDiveCubit(Services services, LessonFlowCubit *lesson, Scenario scenario,
                             QObject *parent)
    : QObject(parent), _services(services), _lesson(lesson), _scenario(std::move(scenario)) {}

DeepDiveCubit::~DeepDiveCubit() { close(); }

void DeepDiveCubit::open() {
    if (_state.isClosed() || _tick || !state().loading) return;
    fetch();
    // The fetch can finish before it returns, so a tick is armed only if the drill is still
    // awaited.
    if (state().loading) armTick();
}

void DeepDiveCubit::close() {
    _tick.reset();
    _state.close();
}

void DeepDiveCubit::armTick() {
    _tick = _services.timers.callAfter(kPollInterval, [this] { onTick(); });
}

void DeepDiveCubit::onTick() {
    _tick.reset();
    if (_state.isClosed() || !state().loading) return;
    const int ticks = state().ticks + 1;
    change([&](DeepDiveState &next) { next.ticks = ticks; });
    fetch();
    if (!state().loading) return;
    // The fetch of the 20th tick, 60 seconds in, still goes out; if it does not finish at once the
    // wait ends here, though a late answer can still fill the cards.
    if (ticks >= kGiveUpTick) {
        giveUp(false);
        return;
    }
    armTick();
}

QCoro::Task<> DeepDiveCubit::fetch() {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        // A copy in the coroutine's own frame stays valid across the suspension, even if this
        // object goes.
        const QString scenarioId = _scenario.id;
        const std::optional<PhraseDrill> drill =
            co_await _services.exercises.getPhraseDrill(scenarioId);
        alive.check();
        // No drill yet leaves loading as it is, so a running poll asks again; a failed fetch does
        // the same. An empty drill counts as an answer and ends the wait.
        if (!drill || _state.isClosed()) co_return;
        _tick.reset();
        // A later answer restarts the queue; what was attempted and saved stays.
        QList<int> queue;
        for (int i = 0; i < drill->phrases.size(); ++i) queue.append(i);
        change([&](DeepDiveState &next) {
            next.phrases = drill->phrases;
            next.queue = queue;
            next.loading = false;
            next.chosenOption.reset();
        });
        report({{u"totalPhrases"_s, int(drill->phrases.size())}});
        reportAttempted();
    } catch (const ReleasedError &) {
    } catch (const std::exception &error) {
        if (alive.alive())
            diag::print(u"DeepDive",
                        u"Fetching the phrase drill failed: "_s + describeException(error));
    }
}

void DeepDiveCubit::giveUp(bool skipping) {
    if (_state.isClosed() || !state().loading) return;
    _tick.reset();
    change([](DeepDiveState &next) { next.loading = false; });
    report({{u"totalPhrases"_s, 0}});
    if (skipping) Q_EMIT continueRequested();
}

void DeepDiveCubit::skip() {
    if (!state().canSkip()) return;
    giveUp(true);
}

void DeepDiveCubit::chooseOption(int option) {
    const PhraseCard *card = state().currentCard();
    if (!card || state().chosenOption || !card->meaningChoice.isUsable() || option < 0 ||
        option >= card->meaningChoice.options.size())
        return;
    // change() replaces the state the card pointer looks into, so the id is copied first.
    const QString id = card->id;
    change([&](DeepDiveState &next) { next.chosenOption = option; });
    markAttempted(id);
}

void DeepDiveCubit::advance(bool save) {
    if (_state.isClosed() || state().queue.isEmpty()) return;
    const PhraseCard *shown = state().currentCard();
    // Cards before the last may be left unanswered; the last needs a save or a complete question.
    const bool mayLeave = state().queue.size() > 1 || save || state().currentCardComplete();
    if (!shown || !mayLeave) {
        // The last card's question is unanswered: the page's gate tells the learner.
        Q_EMIT continueRequested();
        return;
    }
    const PhraseCard card = *shown;
    // savedIds outlives a restarted queue, so a phrase met again is not added twice. Without a
    // lesson the id is still recorded.
    if (save && !state().savedIds.contains(card.id)) {
        change([&](DeepDiveState &next) { next.savedIds.insert(card.id); });
        if (_lesson) _lesson->addDefinedWord(phraseWord(card, _scenario));
    }
    markAttempted(card.id);
    change([](DeepDiveState &next) {
        next.queue.removeFirst();
        next.chosenOption.reset();
    });
    if (state().queue.isEmpty()) Q_EMIT continueRequested();
}

void DeepDiveCubit::practiceAgain() {
    change([](DeepDiveState &next) {
        // [0, 1, 2] becomes [1, 2, 0]; a single card stays in front, and clearing the choice lets
        // its question be answered again.
        if (next.queue.size() > 1) next.queue.append(next.queue.takeFirst());
        next.chosenOption.reset();
    });
}

void DeepDiveCubit::markAttempted(const QString &id) {
    // An answered card was marked when its option was chosen, so leaving it later reports nothing
    // new.
    if (state().attemptedIds.contains(id)) return;
    change([&](DeepDiveState &next) { next.attemptedIds.insert(id); });
    reportAttempted();
}

void DeepDiveCubit::reportAttempted() {
    report({{u"attemptedCount"_s, int(state().attemptedIds.size())},
            {u"totalPhrases"_s, int(state().phrases.size())}});
}

void DeepDiveCubit::report(QVariantMap values) {
    if (!_lesson || _lesson->isClosed() || _state.isClosed()) return;
    _lesson->updateStepProgress(LessonStep::DeepDive, std::move(values));
}

#include "moc_deep_dive_cubit.cpp"
