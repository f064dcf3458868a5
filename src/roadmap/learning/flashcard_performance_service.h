/*
 * Declares the interface for crediting a flashcard session and its implementation on top of the
 * progress service.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "core/lifetime.h"

class ILearningProgressService;

class IFlashcardPerformanceService {
public:
    virtual ~IFlashcardPerformanceService() = default;
    // Records "flashcards_session" and answers how much today's XP rose (never below 0).
    virtual QCoro::Task<qint64> awardSessionXp(qint64 cardsReviewed, qint64 correctCount) = 0;
};

class FlashcardPerformanceService final : public IFlashcardPerformanceService {
public:
    // The progress service is only referenced and must outlive this object.
    explicit FlashcardPerformanceService(ILearningProgressService &progress)
        : _progress(progress) {}
    QCoro::Task<qint64> awardSessionXp(qint64 cardsReviewed, qint64 correctCount) override;

private:
    ILearningProgressService &_progress;
    // Watched across the wait in awardSessionXp, before _progress is read again.
    Lifetime _lifetime;
};
