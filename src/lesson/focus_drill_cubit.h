#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

#include "core/lifetime.h"
#include "core/random_source.h"
#include "core/state_cell.h"
#include "domain/scenario.h"
#include "domain/text/sentence_chunking.h"
#include "practice/practice_state.h"

class ITtsService;
class LessonFlowCubit;
class PracticeCubit;

struct FocusDrillState {
    enum class Mode { speak, scramble };

    Mode mode = Mode::speak;
    bool showOriginal = false;
    bool scrambleChecked = false;
    bool scrambleCorrect = false;
    QList<ScrambledToken> wordBank;
    QList<ScrambledToken> answer;
    // A finished sentence is being reported.
    bool reporting = false;

    [[nodiscard]] QString toString() const;
    bool operator==(const FocusDrillState &) const = default;
};

// What the speak mode's record button does and says in a practice state, tested in this order:
// evaluating, passed (continue), recording (stop), no result (start), failed (try again).
namespace FocusDrillSpeak {
enum class Action { none, complete, stop, start, retry };
enum class Tone { neutral, passed, failed };
struct Controls {
    Action action = Action::start;
    const char *labelKey = "focus_drill.start_recording";
    Tone tone = Tone::neutral;
    bool operator==(const Controls &) const = default;
};
[[nodiscard]] Controls controls(const PracticeState &state);
}  // namespace FocusDrillSpeak

// Where the scroll offset goes so that a row of height `rowHeight` whose top sits at `rowTop` in
// a viewport `viewportHeight` high shows whole, with 12 to spare; clamped to [0, maxOffset].
namespace FocusDrillReveal {
[[nodiscard]] int scrollTarget(int viewportHeight, int rowTop, int rowHeight, int offset,
                               int maxOffset);
}  // namespace FocusDrillReveal

// One sentence of the lesson's focus drill while it is shown: spoken through the lesson's
// practice holder or rebuilt from its shuffled words, reported to the lesson when done, and the
// moves to the neighbouring sentences. A new sentence gets a new holder. `finished` asks the
// lesson page to leave the step (through its gate).
class FocusDrillCubit final : public QObject {
    Q_OBJECT
public:
    using Mode = FocusDrillState::Mode;
    static inline const QString kSpeak = QStringLiteral("speak");
    static inline const QString kScramble = QStringLiteral("scramble");

    struct Services {
        LessonFlowCubit &lesson;
        // Optional: without them speak mode has nothing to drive and nothing is preloaded.
        PracticeCubit *practice = nullptr;
        ITtsService *tts = nullptr;
        RandomSource *random = nullptr;
    };

    FocusDrillCubit(Services services, Scenario scenario, int currentIndex,
                    std::optional<QString> voiceName, QObject *parent = nullptr);
    ~FocusDrillCubit() override;

    [[nodiscard]] const FocusDrillState &state() const { return _state.get(); }
    [[nodiscard]] const Scenario &scenario() const { return _scenario; }
    [[nodiscard]] int currentIndex() const { return _index; }
    [[nodiscard]] int sentenceCount() const { return int(_scenario.sentences.size()); }
    // None when the lesson has no sentence there.
    [[nodiscard]] const Sentence *sentence() const;
    [[nodiscard]] const QStringList &tokens() const { return _tokens; }
    [[nodiscard]] QString correctSentence() const { return _tokens.join(u' '); }
    [[nodiscard]] const std::optional<QString> &voiceName() const { return _voiceName; }

    // The sentence is shown: the practice holder takes it and its audio is prepared.
    void open();
    // Ends any recording; publishes nothing afterwards.
    void close();

    void setMode(Mode mode);
    void setShowOriginal(bool shown);

    // Scramble mode; ignored once checked until retried.
    void addWord(const ScrambledToken &word);
    void removeWord(const ScrambledToken &word);
    void reorder(int from, int reportedTo);
    void check();
    void retry();

    // Speak mode: the record button as the practice state says.
    void pressRecord();

    // Reports the sentence done and moves on: the next sentence, or `finished` after the last.
    QCoro::Task<> markComplete(QString mode, double score);
    // The arrows: report nothing. Forward past the last sentence asks to leave the step.
    void goBack();
    void goForward();

Q_SIGNALS:
    void stateChanged(const FocusDrillState &state);
    void finished();

private:
    template <typename Change>
    void change(Change &&apply) {
        FocusDrillState next = _state.get();
        apply(next);
        if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
    }
    void goTo(int index);

    Services _services;
    Scenario _scenario;
    int _index;
    std::optional<QString> _voiceName;
    QStringList _tokens;
    StateCell<FocusDrillState> _state;
    Lifetime _lifetime;
};
