#include "lesson/lesson_vocabulary.h"

#include <QHash>
#include <QSet>

namespace LessonVocabulary {

QList<VocabularyWord> extract(const Scenario &scenario) {
    QList<VocabularyWord> words;
    QSet<QString> ids;
    const QString suffix = u'_' + scenario.targetLanguage.toLower();
    for (const Sentence &sentence : scenario.sentences) {
        for (const HighlightedWord &highlighted : sentence.target.highlightedWords) {
            const QString id = u"word_" + highlighted.word.toLower() + suffix;
            if (ids.contains(id)) continue;
            ids.insert(id);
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
    for (const VocabularyWord &word : knownWords) known.insert(word.word.toLower(), &word);
    QList<VocabularyWord> merged;
    merged.reserve(lessonWords.size());
    for (const VocabularyWord &lesson : lessonWords) {
        const VocabularyWord *stored = known.value(lesson.word.toLower());
        if (!stored) {
            merged.append(lesson);
            continue;
        }
        VocabularyWord word = *stored;
        word.word = lesson.word;
        word.cefrLevel = lesson.cefrLevel;
        word.scenarioId = lesson.scenarioId;
        if (word.translation.isEmpty()) word.translation = lesson.translation;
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
        entries.insert(entry.word.toLower(), &entry);
    QList<VocabularyWord> enriched;
    enriched.reserve(words.size());
    for (const VocabularyWord &original : words) {
        VocabularyWord word = original;
        if (const VocabularyWord *entry = entries.value(original.word.toLower())) {
            const auto take = [](std::optional<QString> &field,
                                 const std::optional<QString> &from) {
                if (from && !from->isEmpty()) field = from;
            };
            take(word.definition, entry->definition);
            take(word.ipa, entry->ipa);
            take(word.audioHint, entry->audioHint);
            take(word.partOfSpeech, entry->partOfSpeech);
            if (entry->grammar && !entry->grammar->isEmpty()) word.grammar = entry->grammar;
            if (word.translation.isEmpty()) word.translation = entry->translation;
            for (const QString &example : entry->examples)
                if (!word.examples.contains(example)) word.examples.append(example);
        }
        enriched.append(std::move(word));
    }
    return enriched;
}

}  // namespace LessonVocabulary
