/*
 * Records a flashcard session as an activity and derives its XP from today's total before and
 * after.
 */
#include "roadmap/learning/flashcard_performance_service.h"

#include <algorithm>

#include "roadmap/learning/learning_progress_service.h"

QCoro::Task<qint64> FlashcardPerformanceService::awardSessionXp(qint64 cardsReviewed,
                                                                qint64 correctCount) {
    // An empty session records nothing.
    if (cardsReviewed == 0) co_return 0;
    const Lifetime::Watch alive = _lifetime.watch();
    const qint64 before = _progress.currentProgress().value_or(LearningProgress{}).todayXp;
    QJsonObject metadata{{QStringLiteral("cardsReviewed"), cardsReviewed},
                         {QStringLiteral("correctCount"), correctCount},
                         {QStringLiteral("wordsLearnedCount"), correctCount}};
    const QString action = QStringLiteral("flashcards_session");
    co_await _progress.recordActivity(action, std::move(metadata));
    alive.check();
    const qint64 after = _progress.currentProgress().value_or(LearningProgress{}).todayXp;
    // A total going from 40 to 55 answers 15; a failed award leaves it unchanged and answers 0, as
    // does a total that fell.
    co_return std::max<qint64>(0, after - before);
}
