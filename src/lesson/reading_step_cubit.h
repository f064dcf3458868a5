#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "core/date_time.h"
#include "core/lifetime.h"
#include "core/sleeper.h"
#include "core/state_cell.h"
#include "domain/scenario.h"
#include "domain/vocabulary_word.h"
#include "lesson/lesson_sentence_voice_resolver.h"
#include "vocabulary/define_word_cubit.h"

class ITtsService;
class LessonFlowCubit;

struct ReadingStepState {
    bool translationShown = true;
    // After a sentence spoken from its speaker, the next ones follow.
    bool autoplay = true;
    bool playingAll = false;
    // The sentence being spoken; -1 for none.
    int activeSentence = -1;
    // The sentence whose single-sentence speech (and autoplay chain) owns the step; -1 for none.
    int chainIndex = -1;
    bool stopRequested = false;
    // The active sentence's audio is still being fetched or generated.
    bool preparing = false;
    // Per sentence: its audio is known to be cached; its audio is being prepared.
    QList<bool> cached;
    QList<bool> loading;
    // Words looked up in the side panel, newest first, one per word in any case.
    QList<VocabularyWord> definedWords;
    // The side panel's tab: 0 the lesson words, 1 the looked-up words.
    int sidePanelTab = 0;
    // Grows by one for each speech the usage quota refused; the screen tells the learner.
    int quotaRefusals = 0;

    bool operator==(const ReadingStepState &) const = default;
    [[nodiscard]] QString toString() const;
};

// The reading step of one lesson while it is shown: speaking one sentence (and, with autoplay,
// the ones after it), reading the whole text aloud, the cached and preparing marks, the look-ups
// of the side panel, and the time on screen, which it reports to the lesson when the step is
// left. A new speech takes over from the one playing; a stop ends every chain.
class ReadingStepCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTakeOverPause{100};
    static constexpr std::chrono::milliseconds kSentencePause{300};

    struct Services {
        ITtsService &tts;
        Sleeper &sleeper;
        const Clock &clock;
        // A fresh look-up holder over the application's dictionary.
        std::function<std::unique_ptr<DefineWordCubit>()> makeLookup;
    };

    ReadingStepCubit(Services services, LessonFlowCubit &lesson, Scenario scenario,
                     QObject *parent = nullptr);
    ~ReadingStepCubit() override;

    [[nodiscard]] const ReadingStepState &state() const { return _state.get(); }
    [[nodiscard]] const Scenario &scenario() const { return _scenario; }
    [[nodiscard]] QString voiceFor(int index) const;
    [[nodiscard]] bool isShown() const { return !_state.isClosed(); }
    // The speech service the step speaks through (a word card's speaker speaks through it too).
    [[nodiscard]] ITtsService &speech() const { return _services.tts; }

    // The step opens: the cached check, the first sentence from the caches, the stopwatch.
    void open();
    // The step is left: stops the stopwatch, closes the look-up holder and reports the whole
    // seconds on screen (none within the first second). Publishes nothing afterwards.
    void leave();

    // Speaks one sentence; with autoplay the following ones after 300 ms pauses. A manual
    // speech takes over from the one playing.
    QCoro::Task<> speak(int index, bool isManualClick = false);
    // A sentence's speaker: speaks it unless its text is blank, or a stop came while audio was
    // still being prepared.
    void tapSpeaker(int index);
    // Reads every sentence in order, or stops the run going.
    QCoro::Task<> playAll();
    void stopAll();
    QCoro::Task<> preloadSentence(int index, bool generateIfMissing = false);

    void setTranslationShown(bool shown);
    void toggleAutoplay();
    void setSidePanelTab(int tab);

    // The side panel's look-up holder, made on first need and kept while the step is shown.
    DefineWordCubit &dictionary();
    [[nodiscard]] bool hasDictionary() const { return _dictionary != nullptr; }
    // A holder for one definition sheet.
    [[nodiscard]] std::unique_ptr<DefineWordCubit> makeLookup() const;
    // Where a word of this lesson was met.
    [[nodiscard]] DefineWordRequest requestFor(const QString &word) const;
    // A tapped word looked up in the side panel, which then shows the looked-up tab.
    void defineInPanel(const QString &word);
    // A word the side panel resolved: joins the lesson words and the looked-up list.
    void dictionaryWordResolved(const VocabularyWord &word);
    // A word a definition sheet resolved: joins the lesson words.
    void sheetWordResolved(const VocabularyWord &word);

Q_SIGNALS:
    void stateChanged(const ReadingStepState &state);

private:
    template <typename Change>
    void change(Change &&apply) {
        ReadingStepState next = _state.get();
        apply(next);
        if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
    }
    [[nodiscard]] int count() const { return static_cast<int>(_scenario.sentences.size()); }
    void setFlag(QList<bool> ReadingStepState::*flags, int index, bool value);
    void preloadAhead(int index);
    QCoro::Task<> speakSentence(int index, bool isManualClick);
    QCoro::Task<> checkAllCached();

    Services _services;
    LessonFlowCubit &_lesson;
    Scenario _scenario;
    LessonSentenceVoiceResolver _voices;
    StateCell<ReadingStepState> _state;
    std::unique_ptr<DefineWordCubit> _dictionary;
    std::optional<DateTime> _openedAt;
    Lifetime _lifetime;
};
