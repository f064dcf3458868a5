#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "practice/practice_state.h"

// What the practice step shows of one sentence, decided from the holder's state and the
// lesson's counts: which words are hidden, and what the record controls offer.
namespace PracticeStepModel {

struct Word {
    QString text;
    PracticeWordState state = PracticeWordState::initial;
    bool hidden = false;
    bool operator==(const Word &) const = default;
};

// The tokens of the target text as the prompt shows them in this phase.
[[nodiscard]] QList<Word> words(const QString &targetText, const PracticeState &state);
// In mastery before any word is heard, the "translate and speak" line leads the prompt.
[[nodiscard]] bool showsTranslateInstruction(const PracticeState &state);

enum class Button { processing, complete, advance, retry, stop, record };

struct Controls {
    Button button = Button::record;
    // The translation key of the line above the button; empty for none.
    QString labelKey;
    // The unfinished-step panel replaces the controls.
    bool unfinishedPanel = false;
    // Sentences not tried yet, for the panel.
    int remaining = 0;
    bool operator==(const Controls &) const = default;
};

struct Lesson {
    int totalSentences = 1;
    // Sentences with an assessment, this one counted when it is not among them yet.
    int done = 0;
    bool hasNextSentence = false;
};

// The goal of the step: 70 % of the sentences done; met for a lesson without sentences.
[[nodiscard]] bool isGoalMet(int done, int total);
[[nodiscard]] Controls controls(const PracticeState &state, const Lesson &lesson);
// The last sentence passed in mastery advances by itself once its rewards have landed.
[[nodiscard]] bool advancesByItself(const PracticeState &state, bool hasNextSentence);

}  // namespace PracticeStepModel
