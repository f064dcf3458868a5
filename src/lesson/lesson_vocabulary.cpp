/*
 * Builds a lesson's word list and fills it from two other sources, matching words by their
 * lower-case form. Each function returns a new list and leaves its inputs alone; merge and enrich
 * keep the order and length of their first list. They differ in who wins a conflict: merge starts
 * from the stored word, enrich from the word it is given.
 */
#include "lesson/lesson_vocabulary.h"

#include <QHash>
#include <QSet>

#include "core/text_case.h"

namespace LessonVocabulary {

QList<VocabularyWord> extract(const Scenario &scenario) {
    qsizetype highlightedCount = 0;
    for (const Sentence &sentence : scenario.sentences)
        highlightedCount += sentence.target.highlightedWords.size();
    QList<VocabularyWord> words;
    // An upper bound, since repeated words are dropped below.
    words.reserve(highlightedCount);
    QSet<QString> ids;
    ids.reserve(highlightedCount);
    const QString suffix = u'_' + TextCase::lower(scenario.targetLanguage);
    for (const Sentence &sentence : scenario.sentences) {
        for (const HighlightedWord &highlighted : sentence.target.highlightedWords) {
            // "Haus" with target language "DE" becomes "word_haus_de", so "haus" later in the
            // lesson counts as the same word.
            const QString id = u"word_" + TextCase::lower(highlighted.word) + suffix;
            const qsizetype before = ids.size();
            ids.insert(id);
            // An unchanged size means the id was there already. The first occurrence wins, and a
            // repeat's translation and examples are not added.
            if (ids.size() == before) continue;
            VocabularyWord word;
            word.id = id;
            word.word = highlighted.word;
            word.translation = highlighted.translation;
            word.cefrLevel = scenario.cefrLevel;
            word.scenarioId = scenario.id;
            word.examples = highlighted.examples;
            words.append(std::move(word));
        }
    }
    return words;
}

QList<VocabularyWord> merge(const QList<VocabularyWord> &lessonWords,
                            const QList<VocabularyWord> &knownWords) {
    QHash<QString, const VocabularyWord *> known;
    known.reserve(knownWords.size());
    // The pointers refer into knownWords, so they hold only during this call. Of two known words
    // with the same lower-case form, the later one replaces the earlier.
    for (const VocabularyWord &word : knownWords) known.insert(TextCase::lower(word.word), &word);
    QList<VocabularyWord> merged;
    merged.reserve(lessonWords.size());
    for (const VocabularyWord &lesson : lessonWords) {
        const VocabularyWord *stored = known.value(TextCase::lower(lesson.word));
        if (!stored) {
            merged.append(lesson);
            continue;
        }
        // Starting from the stored copy keeps its id, schedule and every field not overwritten
        // below.
        VocabularyWord word = *stored;
        word.word = lesson.word;
        word.cefrLevel = lesson.cefrLevel;
        word.scenarioId = lesson.scenarioId;
        if (word.translation.isEmpty()) word.translation = lesson.translation;
        // The lesson's examples come first, then the stored ones not yet present, compared
        // exactly.
        word.examples = lesson.examples;
        for (const QString &example : stored->examples)
            if (!word.examples.contains(example)) word.examples.append(example);
        merged.append(std::move(word));
    }
    return merged;
}

QList<VocabularyWord> enrich(const QList<VocabularyWord> &words,
                             const QList<VocabularyWord> &dictionaryWords) {
    QHash<QString, const VocabularyWord *> entries;
    for (const VocabularyWord &entry : dictionaryWords)
        entries.insert(TextCase::lower(entry.word), &entry);
    QList<VocabularyWord> enriched;
    enriched.reserve(words.size());
    for (const VocabularyWord &original : words) {
        VocabularyWord word = original;
        if (const VocabularyWord *entry = entries.value(TextCase::lower(original.word))) {
            const auto take = [](std::optional<QString> &field,
                                 const std::optional<QString> &from) {
                // A missing or empty dictionary value leaves the word's own value in place; any
                // other replaces it.
                if (from && !from->isEmpty()) field = from;
            };
            take(word.definition, entry->definition);
            take(word.ipa, entry->ipa);
            take(word.audioHint, entry->audioHint);
            take(word.partOfSpeech, entry->partOfSpeech);
            if (entry->grammar && !entry->grammar->isEmpty()) word.grammar = entry->grammar;
            // Unlike the fields above, a translation is only filled in when empty, so one the word
            // already has survives.
            if (word.translation.isEmpty()) word.translation = entry->translation;
            for (const QString &example : entry->examples)
                if (!word.examples.contains(example)) word.examples.append(example);
        }
        enriched.append(std::move(word));
    }
    return enriched;
}

}  // namespace LessonVocabulary
