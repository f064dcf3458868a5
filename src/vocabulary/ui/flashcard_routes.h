#pragma once

#include <QWidget>
#include <functional>

#include "frame/ui/route_factory.h"
#include "vocabulary/ui/vocabulary_practice_page.h"

// What the review pages take from the frame above them.
struct WordReviewFrame {
    // The frame's top bar with a back action.
    std::function<QWidget *(RouteContext &context, std::function<void()> onBack)> makeHeader;
    // The speaking practice the drill places for each word.
    std::function<MakeDrillPractice(RouteContext &context)> makePractice;
};

// "/flashcards" (with "mode=cram" for the hard words) and the pronunciation drill,
// "/vocabulary-practice", whose words come as the navigation's VocabularyPracticeRequest.
void addWordReviewRoutes(RouteFactories &routes, WordReviewFrame frame);
