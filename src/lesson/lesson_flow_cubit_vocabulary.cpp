/*
 * Keeps the lesson's words and their review schedules in step with the local store and the cloud.
 * A flashcard review computes a schedule, saves it locally, reports it to the cloud, and only then
 * updates the shown words and the flashcards progress. Enrichment fills in words lacking
 * pronunciation from the cloud's entries. Both read the shown lesson again after their awaits,
 * because the state may have changed meanwhile, and both let ReleasedError through while logging
 * other failures.
 */
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "domain/language_constants.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/lesson_gates.h"
#include "lesson/lesson_vocabulary.h"
#include "roadmap/learning/spaced_repetition_service.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kLessonFlowCubitVocabularyComponent = u"LessonFlow";
// Ratings below this count as hard: 3 does, 4 does not.
constexpr int kHardRating = 4;

}  // namespace

void LessonFlowCubit::addDefinedWord(VocabularyWord word) {
    const Active *active = shown();
    if (!active) return;
    // Compared in lower case, so "Haus" is not added beside "haus" even when the ids differ.
    const QString form = word.word.toLower();
    for (const VocabularyWord &known : active->vocabulary)
        if (known.id == word.id || known.word.toLower() == form) return;
    Active next = *active;
    next.vocabulary.prepend(std::move(word));
    emitActive(next);
}

QCoro::Task<> LessonFlowCubit::recordFlashcardReview(QString wordId, int rating) {
    const Lifetime::Watch alive = _lifetime.watch();
    const Active *active = shown();
    if (!active) co_return;
    // Counted before the word is looked up and before any save, so the placement counters include
    // ratings whose review is not recorded further down.
    if (_isPlacementMode) {
        ++_placement.totalRatings;
        if (rating < kHardRating) ++_placement.hardRatings;
    }
    const QString reviewedId = wordId;
    const auto found =
        std::find_if(active->vocabulary.cbegin(), active->vocabulary.cend(),
                     [&reviewedId](const VocabularyWord &word) { return word.id == reviewedId; });
    if (found == active->vocabulary.cend()) co_return;

    const LessonFlowServices services = _services;
    // Copied because `found` points into the shown state, which may be replaced during the awaits.
    // The cloud call also needs the word as it was before this review.
    const VocabularyWord before = *found;
    const qint64 totalCards = active->vocabulary.size();
    const QString target = LanguageConstants::normalize(active->scenario.targetLanguage);
    const QString source = LanguageConstants::normalize(active->scenario.sourceLanguage);
    const CardState card = services.spacedRepetition.calculate(
        before.interval, rating, before.repetitions, before.easeFactor);
    VocabularyWord reviewed = before.copyWith({.interval = set(card.interval),
                                               .easeFactor = set(card.easeFactor),
                                               .repetitions = set(card.repetitions),
                                               .nextReview = set(card.nextReviewDate),
                                               .isHardWord = set(card.isHard)});
    try {
        // Saved locally before the cloud is asked, so a cloud failure still leaves the new
        // schedule in the local store.
        co_await services.localVocabulary.saveWord(reviewed, target, source);
        alive.check();
        const std::optional<QString> learnedFrom(u"scenario"_s);
        const std::optional<QString> sourceLanguage(source);
        const std::optional<VocabularyWord> answer =
            co_await services.vocabulary.recordVocabularyReview(learnedFrom, rating, sourceLanguage,
                                                                target, before);
        alive.check();
        // With no answer the locally computed schedule stands, and the second save is not needed.
        if (answer) {
            // The cloud's schedule wins over the one computed here.
            reviewed = reviewed.copyWith({.interval = set(answer->interval),
                                          .easeFactor = set(answer->easeFactor),
                                          .repetitions = set(answer->repetitions),
                                          .nextReview = set(answer->nextReview),
                                          .isHardWord = set(answer->isHardWord)});
            co_await services.localVocabulary.saveWord(reviewed, target, source);
            alive.check();
        }
    } catch (const ReleasedError &) {
        // Passed on rather than logged below, since it reports the holder's release and not a
        // failed review.
        throw;
    } catch (...) {
        diag::print(kLessonFlowCubitVocabularyComponent,
                    u"Flashcard review failed: "_s + describeException(std::current_exception()));
        // The review is not counted in the lesson's progress after a failure, though the first
        // local save may already have been kept.
        co_return;
    }

    // Read afresh: applying the review to the state from before the awaits would undo words or
    // progress added in between.
    const Active *current = shown();
    if (!current) co_return;
    Active next = *current;
    for (VocabularyWord &word : next.vocabulary)
        if (word.id == reviewed.id) word = reviewed;
    QVariantMap progress = next.progressOf(LessonStep::Flashcards);
    // Counts reviews, not distinct cards, so rating the same card twice adds two.
    const qint64 reviewedCount = LessonGates::integer(progress, u"reviewedCount"_s) + 1;
    progress.insert(u"reviewedCount"_s, reviewedCount);
    progress.insert(u"hardCount"_s, LessonGates::integer(progress, u"hardCount"_s) +
                                        (rating < kHardRating ? 1 : 0));
    progress.insert(u"totalCards"_s, totalCards);
    next.stepProgress.insert(LessonStep::Flashcards, progress);
    // The smaller number applies, so a short lesson can still be finished: with 3 cards, 3 reviews
    // are always enough.
    if (reviewedCount >= std::min<qint64>(totalCards, LessonGates::kFlashcardReviewsNeeded) &&
        !next.completedSteps.contains(LessonStep::Flashcards))
        next.completedSteps.append(LessonStep::Flashcards);
    emitActive(next);
    maybeCelebrateHardStep(LessonStep::Flashcards, next);
    maybeCelebrateHardLesson(next);
    // Not awaited, so the completion check does not wait for this save, unlike in
    // updateStepProgress.
    saveInBackground(next);
    completeLessonIfEligibleInBackground(next);
}

void LessonFlowCubit::recordFlashcardInteraction() {
    const Active *active = shown();
    if (!active) return;
    const qint64 flipped =
        LessonGates::integer(active->progressOf(LessonStep::Flashcards), u"flippedCount"_s) + 1;
    // Reports the new total under a single key; the merge keeps the review counts beside it. The
    // task is dropped because the caller has nothing to wait for.
    updateStepProgress(LessonStep::Flashcards, QVariantMap{{u"flippedCount"_s, flipped}});
}

QCoro::Task<> LessonFlowCubit::syncEnrichedVocabulary(QList<VocabularyWord> words,
                                                      QString targetLanguage,
                                                      QString sourceLanguage) {
    const Lifetime::Watch alive = _lifetime.watch();
    const LessonFlowServices services = _services;
    QStringList lemmas;
    // Only words without pronunciation are asked for; when each word has one, the cloud is not
    // called at all.
    for (const VocabularyWord &word : words)
        if (!word.ipa || word.ipa->isEmpty()) lemmas.append(word.word);
    if (lemmas.isEmpty()) co_return;
    try {
        const std::optional<QString> source(sourceLanguage);
        const QList<VocabularyWord> entries =
            co_await services.vocabulary.getWordsByLemmas(lemmas, source, targetLanguage);
        alive.check();
        if (entries.isEmpty()) co_return;
        const Active *active = shown();
        if (!active) co_return;
        const QList<VocabularyWord> enriched =
            LessonVocabulary::enrich(active->vocabulary, entries);
        // Entries that change nothing cause neither a save nor a publication.
        if (enriched == active->vocabulary) co_return;
        co_await services.localVocabulary.saveWordsBatch(enriched, targetLanguage, sourceLanguage);
        alive.check();
        const Active *current = shown();
        if (!current) co_return;
        Active next = *current;
        // Enriched a second time from the current words, so a word added during the save is not
        // lost to the earlier list.
        next.vocabulary = LessonVocabulary::enrich(current->vocabulary, entries);
        emitActive(next);
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        VAMU_DEBUG(u"[LessonFlow] Enrichment failed: "_s +
                   describeException(std::current_exception()));
    }
}
