/*
 * Declares the vocabulary interface's implementation on top of a GraphQL client: coroutine reads
 * and writes for the shared dictionary and for the learner's own records. Callers go through
 * IVocabularyRepository, which promises that no operation raises. The static mappers that turn
 * JSON objects into words do throw, so an operation that calls one has to catch the exception
 * itself. The mappers need no client and can be called on their own.
 */
#pragma once

#include <QJsonObject>

#include "data/vocabulary/vocabulary_repository.h"

class GraphQLClient;

// IVocabularyRepository over the backend's GraphQL API. Holds no state.
class AmplifyVocabularyRepository final : public IVocabularyRepository {
public:
    // The client is borrowed, so it must outlive the repository and every task still running on
    // it.
    explicit AmplifyVocabularyRepository(GraphQLClient &client) : _client(client) {}

    // Arguments are taken by value because a coroutine keeps its own copies across suspensions; a
    // reference could dangle once the caller returns.
    QCoro::Task<std::optional<VocabularyWord>> defineWord(QString cefrLevel, QString word,
                                                          std::optional<QString> sourceLanguage,
                                                          QString targetLanguage) override;
    QCoro::Task<QList<VocabularyWord>> getWordsByLemmas(QStringList lemmas,
                                                        std::optional<QString> sourceLanguage,
                                                        QString targetLanguage) override;
    QCoro::Task<PagedResult<VocabularyWord>> getWords(int limit,
                                                      std::optional<QString> sourceLanguage,
                                                      QString targetLanguage) override;

    QCoro::Task<> enrollLessonVocabulary(std::optional<QString> scenarioId,
                                         std::optional<QString> sourceLanguage,
                                         QString targetLanguage,
                                         QList<VocabularyWord> words) override;
    QCoro::Task<std::optional<VocabularyWord>> recordVocabularyReview(
        std::optional<QString> learnedFrom, int quality, std::optional<QString> sourceLanguage,
        QString targetLanguage, VocabularyWord word) override;
    // hardOnly has three states: leaving it out is distinct from passing false.
    QCoro::Task<QList<VocabularyWord>> getReviewQueue(std::optional<bool> hardOnly, int limit,
                                                      QString targetLanguage) override;
    QCoro::Task<PagedResult<VocabularyWord>> getUserWords(std::optional<QString> nextToken,
                                                          int limit, std::optional<QString> pos,
                                                          std::optional<QString> search,
                                                          std::optional<QString> sourceLanguage,
                                                          QString targetLanguage) override;
    // The target comes first here, while the operations above that take both languages put the
    // source before it. Two plain strings passed in the wrong order would still compile.
    QCoro::Task<QList<VocabularyWord>> getForTraining(
        QString targetLanguage, int limit, std::optional<QString> sourceLanguage) override;

    // The three answer mappers; each throws FormatException on a value it cannot read.
    [[nodiscard]] static VocabularyWord mapToVocabularyWord(const QJsonObject &entry);
    [[nodiscard]] static VocabularyWord mapQueueItem(const QJsonObject &item);
    [[nodiscard]] static VocabularyWord mapTrainingWord(const QJsonObject &item);

private:
    QCoro::Task<std::optional<VocabularyWord>> queryByLemma(QString lemma, QString targetLanguage,
                                                            std::optional<QString> sourceLanguage);
    // Only this helper takes the CEFR level, since the level matters for enrichment and not for
    // the lookup in queryByLemma.
    QCoro::Task<bool> enrichLemma(QString lemma, QString cefrLevel,
                                  std::optional<QString> sourceLanguage, QString targetLanguage);

    GraphQLClient &_client;
};
