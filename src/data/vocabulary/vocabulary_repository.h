#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "domain/paged_result.h"
#include "domain/vocabulary_word.h"

// Vocabulary data on the backend: the shared dictionary and the learner's own records.
// No operation raises: reads answer an empty value, writes swallow their failures.
// Language codes are sent as given; callers pass codes normalised by LanguageConstants.
class IVocabularyRepository {
public:
    virtual ~IVocabularyRepository() = default;

    // --- the dictionary ---
    // The dictionary entry of the word's lemma, asking the backend to enrich a missing one.
    // cefrLevel is the level of the text the word was met in, used only for enrichment.
    virtual QCoro::Task<std::optional<VocabularyWord>> defineWord(
        QString cefrLevel, QString word, std::optional<QString> sourceLanguage,
        QString targetLanguage) = 0;
    // The entries found, in the order of the (lower-cased, trimmed, de-duplicated) lemmas.
    virtual QCoro::Task<QList<VocabularyWord>> getWordsByLemmas(
        QStringList lemmas, std::optional<QString> sourceLanguage, QString targetLanguage) = 0;
    // The first page of a language's dictionary entries.
    virtual QCoro::Task<PagedResult<VocabularyWord>> getWords(int limit,
                                                              std::optional<QString> sourceLanguage,
                                                              QString targetLanguage) = 0;

    // --- the learner's records ---
    virtual QCoro::Task<> enrollLessonVocabulary(std::optional<QString> scenarioId,
                                                 std::optional<QString> sourceLanguage,
                                                 QString targetLanguage,
                                                 QList<VocabularyWord> words) = 0;
    // quality 0 to 5; answers the word with the backend's new schedule.
    virtual QCoro::Task<std::optional<VocabularyWord>> recordVocabularyReview(
        std::optional<QString> learnedFrom, int quality, std::optional<QString> sourceLanguage,
        QString targetLanguage, VocabularyWord word) = 0;
    virtual QCoro::Task<QList<VocabularyWord>> getReviewQueue(std::optional<bool> hardOnly,
                                                              int limit,
                                                              QString targetLanguage) = 0;
    virtual QCoro::Task<PagedResult<VocabularyWord>> getUserWords(
        std::optional<QString> nextToken, int limit, std::optional<QString> pos,
        std::optional<QString> search, std::optional<QString> sourceLanguage,
        QString targetLanguage) = 0;
    virtual QCoro::Task<QList<VocabularyWord>> getForTraining(
        QString targetLanguage, int limit, std::optional<QString> sourceLanguage) = 0;
};
