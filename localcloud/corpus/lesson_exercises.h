#pragma once

#include <optional>

#include "core/ordered_json.h"
#include "domain/exercise.h"
#include "localcloud/corpus/lesson_corpus.h"

// The games and the phrase drill of a lesson, made from its sentences and highlighted words.
// The same lesson always gives the same content.
namespace LessonExercises {

[[nodiscard]] SentenceScrambleExercises sentenceScramble(const Scenario &scenario);
[[nodiscard]] FillInBlankExercises fillInBlank(const Scenario &scenario);
[[nodiscard]] MatchingPairsExercise matchingPairs(const Scenario &scenario);
[[nodiscard]] SwipeExercise swipe(const Scenario &scenario);
[[nodiscard]] OrderedJson phraseDrill(const LessonCorpus::Entry &entry);

// The content object for an exercise name ("sentenceScramble", ..., "phraseDrill"); nothing
// for an unknown name.
[[nodiscard]] std::optional<OrderedJson> content(const LessonCorpus::Entry &entry,
                                                 const QString &exerciseName);

}  // namespace LessonExercises
