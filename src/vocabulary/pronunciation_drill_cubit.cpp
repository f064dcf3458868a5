/*
 * Runs a pronunciation drill from word selection to summary. Selection fills one list from the
 * cloud queues, the page words and the training pool, stopping once the drill is full. Each result
 * then turns a score into a grade, reschedules the word inside the state, sends a report that
 * nobody waits for and moves the index on; low results can seed another round. State changes pass
 * through emitState, which signals when the state cell reports an update. A generation counter and
 * a lifetime watch keep an overtaken or closed start from publishing.
 */
#include "vocabulary/pronunciation_drill_cubit.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "domain/language_constants.h"
#include "roadmap/learning/spaced_repetition_service.h"

namespace {

// Walks one source into the picked words: complete examples only, each id once.
void pickFrom(const QList<VocabularyWord> &source, QList<VocabularyWord> &picked,
              QSet<QString> &pickedIds) {
    for (const VocabularyWord &word : source) {
        // The limit is tested against the shared list, so it holds across sources: with 3 words
        // already picked, the next source adds at most 2.
        if (picked.size() >= VocabularyPracticeSessionCubit::kDrillSize) return;
        if (!VocabularyExample::firstComplete(word)) continue;
        if (pickedIds.contains(word.id)) continue;
        pickedIds.insert(word.id);
        picked.append(word);
    }
}

// A failed cloud source counts as an empty one.
QCoro::Task<QList<VocabularyWord>> orEmpty(QCoro::Task<QList<VocabularyWord>> read) {
    try {
        co_return co_await read;
    } catch (...) {
        co_return QList<VocabularyWord>{};
    }
}

// The report is the lasting record, but the drill never waits for it nor fails with it.
QCoro::Task<> reportReview(IVocabularyRepository *cloud, int grade, QString nativeLanguage,
                           QString targetCode, VocabularyWord word) {
    // Nothing here touches the cubit, so a report can finish after the cubit is gone. The texts
    // and the word are copies owned by the coroutine; the repository is a bare pointer and has to
    // outlive the call.
    try {
        const std::optional<QString> learnedFrom = QStringLiteral("pronunciation");
        const std::optional<QString> source = nativeLanguage;
        co_await cloud->recordVocabularyReview(learnedFrom, grade, source, targetCode, word);
    } catch (...) {
        diag::print(u"PronunciationDrill", QStringLiteral("Could not record the review: ") +
                                               describeException(std::current_exception()));
    }
}

}  // namespace

VocabularyPracticeSessionCubit::VocabularyPracticeSessionCubit(
    IVocabularyRepository &cloud, const ISpacedRepetitionService &spacedRepetition,
    QString nativeLanguage, QString targetLanguage, QObject *parent)
    : QObject(parent),
      _cloud(cloud),
      _spacedRepetition(spacedRepetition),
      _nativeLanguage(std::move(nativeLanguage)),
      _targetLanguage(std::move(targetLanguage)) {}

VocabularyPracticeSessionCubit::~VocabularyPracticeSessionCubit() { close(); }

void VocabularyPracticeSessionCubit::close() {
    _state.close();
    _lifetime.release();
}

void VocabularyPracticeSessionCubit::emitState(VocabularyPracticeSessionState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

int VocabularyPracticeSessionCubit::gradeFor(int score) {
    // The result is never below 3, the lowest SM-2 quality that still counts as a recall, so even
    // a score of 0 is no lapse. A 79 gives 3 and returns in the hard words, an 80 gives 4 and does
    // not.
    if (score >= 93) return 5;
    if (score >= 80) return 4;
    return 3;
}

QCoro::Task<> VocabularyPracticeSessionCubit::startSession(QList<VocabularyWord> pageWords) {
    const Lifetime::Watch alive = _lifetime.watch();
    if (!alive.alive()) co_return;
    // Raised before the first suspension, so when two starts overlap the earlier one finds a
    // different number on resuming and leaves the newer session alone.
    const quint64 generation = ++_generation;
    emitState(VocabularyPracticeSessionState{});
    try {
        QList<VocabularyWord> words = co_await selectWords(pageWords);
        alive.check();
        if (generation != _generation) co_return;
        // The status is settled while the list is still filled; the next statement moves it away.
        const SessionStatus status = words.isEmpty() ? SessionStatus::empty : SessionStatus::active;
        emitState({.status = status, .words = std::move(words)});
    } catch (...) {
        // Liveness is tested first because the short circuit then keeps _generation of a destroyed
        // cubit from being read.
        if (!alive.alive() || generation != _generation) co_return;
        emitState({.status = SessionStatus::error,
                   .errorMessage = describeException(std::current_exception())});
    }
}

QCoro::Task<QList<VocabularyWord>> VocabularyPracticeSessionCubit::selectWords(
    QList<VocabularyWord> pageWords) {
    // Everything needed after a suspension is held in locals, since the cubit may be gone when a
    // read resumes. Code added below an await should not use members either.
    const QString targetCode = LanguageConstants::normalize(_targetLanguage);
    const std::optional<QString> source = _nativeLanguage;
    IVocabularyRepository &cloud = _cloud;
    QList<VocabularyWord> picked;
    QSet<QString> pickedIds;
    // The hard queue goes first so its words get the places; the second, wider read may bring the
    // same words again, which pickedIds drops.
    for (const bool hardOnly : {true, false}) {
        if (picked.size() >= kDrillSize) co_return picked;
        const std::optional<bool> hard = hardOnly;
        QCoro::Task<QList<VocabularyWord>> read =
            cloud.getReviewQueue(hard, kSourceLimit, targetCode);
        const QList<VocabularyWord> queue = co_await orEmpty(std::move(read));
        pickFrom(queue, picked, pickedIds);
    }
    if (picked.size() >= kDrillSize) co_return picked;
    pickFrom(pageWords, picked, pickedIds);
    if (picked.size() >= kDrillSize) co_return picked;
    QCoro::Task<QList<VocabularyWord>> read =
        cloud.getForTraining(targetCode, kSourceLimit, source);
    const QList<VocabularyWord> pool = co_await orEmpty(std::move(read));
    pickFrom(pool, picked, pickedIds);
    co_return picked;
}

void VocabularyPracticeSessionCubit::recordResult(
    const std::optional<SpeechAssessment> &assessment) {
    const VocabularyPracticeSessionState &current = _state.get();
    const std::optional<VocabularyWord> word = current.currentWord();
    if (!word) return;
    // The cast drops any fraction instead of rounding, so a score of 79.9 would become 79 and
    // grade 3.
    const int score = assessment ? int(assessment->score) : 0;
    const int grade = gradeFor(score);
    const CardState card =
        _spacedRepetition.calculate(word->interval, grade, word->repetitions, word->easeFactor);
    const VocabularyWord rescheduled = word->copyWith({.interval = set(card.interval),
                                                       .easeFactor = set(card.easeFactor),
                                                       .repetitions = set(card.repetitions),
                                                       .nextReview = set(card.nextReviewDate),
                                                       .isHardWord = set(card.isHard)});
    // The new state is built on a copy, because current refers into the state cell until emitState
    // replaces its value. Grading the last of 5 words moves the index from 4 to 5, which no longer
    // lies in the list and so turns the status to summary.
    VocabularyPracticeSessionState next = current;
    next.errorMessage.reset();
    next.words[current.currentIndex] = rescheduled;
    next.results.append({rescheduled, score, grade});
    next.currentIndex = current.currentIndex + 1;
    next.status =
        next.currentIndex < next.words.size() ? SessionStatus::active : SessionStatus::summary;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The word goes out as it was before rescheduling.
    reportReview(&_cloud, grade, _nativeLanguage, LanguageConstants::normalize(_targetLanguage),
                 *word);
    emitState(std::move(next));
}

void VocabularyPracticeSessionCubit::retryHardWords() {
    QList<VocabularyWord> words;
    // These words already carry the schedule from their first grading, so the retry reschedules on
    // top of it. The fresh state below also drops the old results and returns the index to 0.
    for (const WordResult &result : _state.get().hardResults()) words.append(result.word);
    if (words.isEmpty()) return;
    emitState({.status = SessionStatus::active, .words = std::move(words)});
}

#include "moc_pronunciation_drill_cubit.cpp"
