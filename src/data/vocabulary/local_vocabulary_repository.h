#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/lifetime.h"
#include "domain/vocabulary_stats.h"
#include "domain/vocabulary_word.h"

class AppDatabase;

// A live stream of one language's vocabulary figures: emits once when started and again
// after every change of the vocabulary table, each value computed when it is emitted.
// The stream lives as long as this object.
class VocabularyStatsWatch final : public QObject {
    Q_OBJECT

public:
    using Compute = std::function<QCoro::Task<VocabularyStats>()>;

    // Starts from the event loop, so the caller can connect before the first value.
    VocabularyStatsWatch(AppDatabase &database, Compute compute);

Q_SIGNALS:
    void statsChanged(const VocabularyStats &stats);
    // A failed computation; the stream stays open and tries again on the next change.
    void statsFailed(const QString &error);

private:
    void refresh();
    QCoro::Task<> computeAndEmit();

    Compute _compute;
    bool _computing = false;
    bool _stale = false;
    Lifetime _lifetime;
};

// The learner's words and their review schedule in the per-user database. Database failures
// reach the caller unchanged. Language codes are normalised when written.
class LocalVocabularyRepository final : public QObject {
    Q_OBJECT

public:
    static constexpr int kQueueLimit = 20;

    explicit LocalVocabularyRepository(AppDatabase &database,
                                       const Clock &clock = SystemClock::instance(),
                                       QObject *parent = nullptr);
    ~LocalVocabularyRepository() override;

    // Inserts or updates the row of the word's id: one job, one transaction, so overlapping
    // saves of the same new word both succeed and the last one wins.
    QCoro::Task<> saveWord(VocabularyWord word, QString targetLanguage, QString sourceLanguage);
    // All words in one transaction; a failure stores none of them.
    QCoro::Task<> saveWordsBatch(QList<VocabularyWord> words, QString targetLanguage,
                                 QString sourceLanguage);
    QCoro::Task<> saveAll(QList<VocabularyWord> words, QString targetLanguage,
                          QString sourceLanguage);

    // Looks up the stored words of the words' lemmas (as getWordsByLemmas does, with the source
    // language) and saves what `merge` makes of both, all in one job and one transaction, so
    // nothing written meanwhile is overwritten with what was read before it. `merge` runs on
    // the database thread and must touch nothing else. Answers the saved words.
    using WordMerge = std::function<QList<VocabularyWord>(const QList<VocabularyWord> &words,
                                                          const QList<VocabularyWord> &stored)>;
    QCoro::Task<QList<VocabularyWord>> mergeAndSaveWords(QList<VocabularyWord> words,
                                                         QString targetLanguage,
                                                         QString sourceLanguage, WordMerge merge);

    // Rows of the language or without one; an empty or missing source code filters nothing,
    // otherwise rows of that source or without one pass.
    QCoro::Task<QList<VocabularyWord>> getAllWords(QString targetLanguage,
                                                   std::optional<QString> sourceLanguage);
    // Words whose text, case-folded in every script, equals one of the lemmas.
    QCoro::Task<QList<VocabularyWord>> getWordsByLemmas(QStringList lemmas, QString targetLanguage,
                                                        std::optional<QString> sourceLanguage);
    // At most 20 words due now: hard first, then by next review (never scheduled first),
    // then by ease. An empty target code takes every language.
    QCoro::Task<QList<VocabularyWord>> getDueWords(QString targetLanguage,
                                                   std::optional<QString> sourceLanguage);
    // At most 20 hard words by next review, then ease. An empty target takes every language.
    QCoro::Task<QList<VocabularyWord>> getHardWords(QString targetLanguage,
                                                    std::optional<QString> sourceLanguage);

    // The live figures of one language (rows without a language are not counted). The first
    // value counts every word of the language; later ones move the kept figures by the words
    // that changed, and count again on a new day or after a write from another connection.
    [[nodiscard]] std::unique_ptr<VocabularyStatsWatch> watchStatistics(QString targetLanguage);

    // Counts the figures once over every word of the language, on the worker.
    QCoro::Task<VocabularyStats> computeStatistics(QString targetLanguage);

private:
    QCoro::Task<> saveWords(QList<VocabularyWord> words, QString targetLanguage,
                            QString sourceLanguage);

    AppDatabase &_database;
    const Clock &_clock;
};
