/*
 * Keeps references to the application's services in one place and passes them to each review cubit
 * it makes, so a page needs only this factory. Each make call returns a new object that the caller
 * owns, while the services stay owned elsewhere.
 */
#pragma once

#include <QString>
#include <memory>

#include "core/clock.h"
#include "vocabulary/flashcard_session_cubit.h"
#include "vocabulary/pronunciation_drill_cubit.h"

// Makes the holders of the review pages over the application's services: one flashcard
// session per visit of "/flashcards", one drill per drill page.
class WordReviewFactory final {
public:
    // The members are references, so copying the struct copies no service, and the services must
    // outlive the factory.
    struct Services {
        LocalVocabularyRepository &local;
        IVocabularyRepository &cloud;
        const ISpacedRepetitionService &spacedRepetition;
        const IFlashcardAdapterService &adapter;
        IFlashcardPerformanceService &performance;
        ITtsService &tts;
        const Clock &clock;
    };

    explicit WordReviewFactory(Services services) : _services(services) {}

    [[nodiscard]] std::unique_ptr<FlashcardsCubit> makeFlashcards() const {
        return std::make_unique<FlashcardsCubit>(_services.local, _services.cloud,
                                                 _services.spacedRepetition, _services.adapter,
                                                 _services.performance, _services.tts);
    }
    // Both languages are QString, so swapping them would still compile: native comes first, then
    // target.
    [[nodiscard]] std::unique_ptr<VocabularyPracticeSessionCubit> makeDrill(
        QString nativeLanguage, QString targetLanguage) const {
        return std::make_unique<VocabularyPracticeSessionCubit>(
            _services.cloud, _services.spacedRepetition, std::move(nativeLanguage),
            std::move(targetLanguage));
    }
    [[nodiscard]] const IFlashcardAdapterService &adapter() const { return _services.adapter; }
    [[nodiscard]] ITtsService &tts() const { return _services.tts; }
    [[nodiscard]] const Clock &clock() const { return _services.clock; }

private:
    const Services _services;
};
