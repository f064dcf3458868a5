/*
 * Provides in-process doubles for the word-study tests: a vocabulary repository, a speech service
 * and a flashcard scorer. A test fills the public fields with answers, runs the code under test,
 * then reads back the recorded requests. Recording happens before a scripted failure or a wait at
 * a gate, so a refused or pending call can already be seen. Gates are held by QPointer and belong
 * to the test.
 */
#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "data/vocabulary/vocabulary_repository.h"
#include "roadmap/learning/flashcard_performance_service.h"
#include "speech/tts_service.h"
#include "support/frame_fakes.h"

// The learner's cloud records as the word-study holders read them. Every call is recorded;
// answers are the test's. `pageGate`, when set, holds the user-word pages until it opens.
class FakeVocabularyRepository final : public IVocabularyRepository {
public:
    // One getUserWords call. The unnamed third argument of that method is not kept, so a test
    // can't check it here. The defaulted comparison lets a test match a whole list of requests at
    // once.
    struct PageRequest {
        std::optional<QString> nextToken;
        int limit = 0;
        std::optional<QString> search;
        std::optional<QString> sourceLanguage;
        QString targetLanguage;
        bool operator==(const PageRequest &) const = default;
    };
    // One recordVocabularyReview call with its arguments in their original order, so append can
    // fill it with a plain braced list.
    struct Review {
        std::optional<QString> learnedFrom;
        int quality = 0;
        std::optional<QString> sourceLanguage;
        QString targetLanguage;
        VocabularyWord word;
        bool operator==(const Review &) const = default;
    };

    // Answers at once that nothing was found and adds no entry to calls; the same goes for
    // getWordsByLemmas and enrollLessonVocabulary.
    QCoro::Task<std::optional<VocabularyWord>> defineWord(QString, QString, std::optional<QString>,
                                                          QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<QList<VocabularyWord>> getWordsByLemmas(QStringList, std::optional<QString>,
                                                        QString) override {
        co_return QList<VocabularyWord>{};
    }
    QCoro::Task<PagedResult<VocabularyWord>> getWords(int limit, std::optional<QString> source,
                                                      QString target) override {
        // Tests compare this text literally. Target "de", source "en" and limit 20 give "getWords
        // de/en 20"; without a source it reads "getWords de/- 20".
        calls.append(u"getWords " + target + u'/' + source.value_or(QStringLiteral("-")) + u' ' +
                     QString::number(limit));
        // A copy is handed out, so the same answer serves every call until the test changes the
        // field. Only pages is used up.
        PagedResult<VocabularyWord> answer = dictionary;
        co_return answer;
    }
    QCoro::Task<> enrollLessonVocabulary(std::optional<QString>, std::optional<QString>, QString,
                                         QList<VocabularyWord>) override {
        co_return;
    }
    QCoro::Task<std::optional<VocabularyWord>> recordVocabularyReview(
        std::optional<QString> learnedFrom, int quality, std::optional<QString> sourceLanguage,
        QString targetLanguage, VocabularyWord word) override {
        reviews.append({learnedFrom, quality, sourceLanguage, targetLanguage, word});
        // Thrown inside the coroutine, so the error reaches the caller when the task is awaited
        // and not at the call itself. The review above is already in the list by then.
        if (failReviews) throw std::runtime_error("review refused");
        std::optional<VocabularyWord> answer = reviewAnswer;
        co_return answer;
    }
    QCoro::Task<QList<VocabularyWord>> getReviewQueue(std::optional<bool> hardOnly, int limit,
                                                      QString target) override {
        // No preference counts as not hard, so it reads from queue and is recorded as "all".
        const bool hard = hardOnly.value_or(false);
        calls.append(u"getReviewQueue " + target + (hard ? u" hard " : u" all ") +
                     QString::number(limit));
        if (failQueues) throw std::runtime_error("queue unavailable");
        QList<VocabularyWord> answer = hard ? hardQueue : queue;
        co_return answer;
    }
    QCoro::Task<PagedResult<VocabularyWord>> getUserWords(std::optional<QString> nextToken,
                                                          int limit, std::optional<QString>,
                                                          std::optional<QString> search,
                                                          std::optional<QString> sourceLanguage,
                                                          QString targetLanguage) override {
        pageRequests.append({nextToken, limit, search, sourceLanguage, targetLanguage});
        // The page is taken before the wait, so pages go to requests in call order even if several
        // calls are held at the gate. With none left the answer is a default page, not a failure.
        PagedResult<VocabularyWord> page =
            pages.isEmpty() ? PagedResult<VocabularyWord>{} : pages.dequeue();
        // A gate that was never set, or has been destroyed, reads as null and the page is returned
        // without waiting.
        if (pageGate) co_await pageGate->pass();
        co_return page;
    }
    QCoro::Task<QList<VocabularyWord>> getForTraining(QString target, int limit,
                                                      std::optional<QString> source) override {
        // Same format as getWords: "getForTraining de/en 5", with "-" for a missing source.
        calls.append(u"getForTraining " + target + u'/' + source.value_or(QStringLiteral("-")) +
                     u' ' + QString::number(limit));
        QList<VocabularyWord> answer = trainingPool;
        co_return answer;
    }

    QQueue<PagedResult<VocabularyWord>> pages;
    QList<PageRequest> pageRequests;
    QList<VocabularyWord> queue;
    QList<VocabularyWord> hardQueue;
    QList<VocabularyWord> trainingPool;
    PagedResult<VocabularyWord> dictionary;
    std::optional<VocabularyWord> reviewAnswer;
    QList<Review> reviews;
    QStringList calls;
    bool failQueues = false;
    bool failReviews = false;
    QPointer<TestGate> pageGate;
};

// Speech that only records the cache calls; the test says which words are cached.
class CacheOnlyTts final : public ITtsService {
public:
    QCoro::Task<> speak(QString, QString, std::optional<QString>, TtsMode) override { co_return; }
    QCoro::Task<> preload(QString, QString, std::optional<QString>, bool) override { co_return; }
    QCoro::Task<bool> isCached(QString text, QString language, std::optional<QString>,
                               TtsMode mode) override {
        // Vocabulary mode gives "de:Hund"; any other mode adds " (lesson)", so a query in the
        // wrong mode fails the comparison.
        cacheQueries.append(language + u':' + text + (mode == TtsMode::vocab ? u"" : u" (lesson)"));
        // The match is on the exact text alone. Language and mode are recorded but do not affect
        // the answer.
        co_return cached.contains(text);
    }
    QCoro::Task<> stop() override { co_return; }
    QCoro::Task<> prefetchFromCacheOnly(QStringList texts, QString language, std::optional<QString>,
                                        TtsMode mode) override {
        // One entry per batch, with the words in request order: "de:Hund,Haus".
        prefetches.append(language + u':' + texts.join(u',') +
                          (mode == TtsMode::vocab ? u"" : u" (lesson)"));
        if (prefetchGate) co_await prefetchGate->pass();
    }
    QCoro::Task<> prewarmWordsBatch(QStringList, QString) override { co_return; }

    QSet<QString> cached;
    QStringList prefetches;
    QStringList cacheQueries;
    QPointer<TestGate> prefetchGate;
};

// Keeps the totals a finished session reports and pays out whatever xp the test has set, without
// working anything out from the counts.
class RecordingPerformance final : public IFlashcardPerformanceService {
public:
    QCoro::Task<qint64> awardSessionXp(qint64 cardsReviewed, qint64 correctCount) override {
        // Cards reviewed come first and correct answers second; both are plain numbers, so
        // swapping them would still compile.
        awards.append({cardsReviewed, correctCount});
        co_return xp;
    }
    QList<std::pair<qint64, qint64>> awards;
    qint64 xp = 0;
};
