#pragma once

#include <QList>
#include <QString>

#include "domain/scenario.h"
#include "domain/vocabulary_word.h"

// The words of one lesson: those highlighted in its target sentences, joined with what the
// learner's store already knows about them.
namespace LessonVocabulary {

// One word per id, in first-seen order over the sentences and their highlighted words. The id
// is "word_" + the word in lower case + "_" + the target language in lower case, as written.
[[nodiscard]] QList<VocabularyWord> extract(const Scenario &scenario);

// Each lesson word joined with the known word of the same lower-case form, if any: the known
// id, schedule and dictionary facts, the lesson's form, level and scenario, the known
// translation unless it is empty, and the examples of both without repeats.
[[nodiscard]] QList<VocabularyWord> merge(const QList<VocabularyWord> &lessonWords,
                                          const QList<VocabularyWord> &knownWords);

// Each word with the dictionary's facts of the entry of the same lower-case form, if any: its
// definition, pronunciation, part of speech and grammar where it has them, its translation
// where the word has none, and its examples after the word's own. The word keeps its id and
// review schedule.
[[nodiscard]] QList<VocabularyWord> enrich(const QList<VocabularyWord> &words,
                                           const QList<VocabularyWord> &dictionaryWords);

}  // namespace LessonVocabulary
