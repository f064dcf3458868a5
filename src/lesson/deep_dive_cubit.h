#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "core/timer_source.h"
#include "domain/phrase_card.h"
#include "domain/scenario.h"
#include "domain/vocabulary_word.h"

class IExerciseService;
class LessonFlowCubit;

struct DeepDiveState {
    enum class OptionState { neutral, correct, wrong };

    QList<PhraseCard> phrases;
    bool loading = true;
    int ticks = 0;
    // Positions into `phrases` of the cards still to do; the front one is shown.
    QList<int> queue;
    QSet<QString> attemptedIds;
    QSet<QString> savedIds;
    std::optional<int> chosenOption;

    [[nodiscard]] const PhraseCard *currentCard() const;
    // No card, a card without a usable meaning question, or an answered one.
    [[nodiscard]] bool currentCardComplete() const;
    [[nodiscard]] OptionState optionState(int option) const;
    // The skip button shows from the second poll tick while waiting.
    [[nodiscard]] bool canSkip() const { return loading && ticks >= 2; }
    [[nodiscard]] bool showsEmpty() const { return !loading && !currentCard(); }
    [[nodiscard]] QString toString() const;
    bool operator==(const DeepDiveState &) const = default;
};

// Where a card's key expression sits in its sentence, found without regard to letter case:
// the start and length in the sentence's own letters; none when the phrase is not there.
struct PhraseSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const PhraseSpan &) const = default;
};
[[nodiscard]] std::optional<PhraseSpan> phraseSpan(const QString &sentence, const QString &phrase);

// The word a saved card adds to the lesson: "phrase_<lang>_<phrase in lower case>".
[[nodiscard]] VocabularyWord phraseWord(const PhraseCard &card, const Scenario &scenario);

// The deep-dive step of one lesson while it is shown: asks for the lesson's phrase drill at once
// and every 3 seconds until it comes (giving up at the 20th tick), then runs its cards as a
// queue and reports the phrases and the attempted ones to the lesson. `continueRequested` asks
// the lesson page to leave the step (through its gate).
class DeepDiveCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPollInterval{3};
    static constexpr int kGiveUpTick = 20;
    static constexpr int kSkipTick = 2;

    struct Services {
        IExerciseService &exercises;
        TimerSource &timers;
    };

    // `lesson` may be null: nothing is then reported or saved, and the cards still work.
    DeepDiveCubit(Services services, LessonFlowCubit *lesson, Scenario scenario,
                  QObject *parent = nullptr);
    ~DeepDiveCubit() override;

    [[nodiscard]] const DeepDiveState &state() const { return _state.get(); }
    [[nodiscard]] const Scenario &scenario() const { return _scenario; }

    // Starts the poll: a fetch now and one every 3 seconds.
    void open();
    // Stops the poll; publishes nothing afterwards.
    void close();

    // The skip button: gives up waiting and asks to move on.
    void skip();
    void chooseOption(int option);
    // The continue button (`save` false) and the save button (`save` true).
    void advance(bool save);
    void practiceAgain();

Q_SIGNALS:
    void stateChanged(const DeepDiveState &state);
    void continueRequested();

private:
    template <typename Change>
    void change(Change &&apply) {
        DeepDiveState next = _state.get();
        apply(next);
        if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
    }
    void armTick();
    void onTick();
    QCoro::Task<> fetch();
    void giveUp(bool skipping);
    void markAttempted(const QString &id);
    void reportAttempted();
    void report(QVariantMap values);

    Services _services;
    LessonFlowCubit *_lesson;
    Scenario _scenario;
    StateCell<DeepDiveState> _state;
    std::unique_ptr<ScheduledCall> _tick;
    Lifetime _lifetime;
};
