/*
 * Runs a flashcard session from loading the deck to awarding its points. loadFlashcards() gets
 * words from assembleDeck(), publishes the cards, and starts trackCachedWords() to mark those with
 * stored speech. recordCardReview() then reschedules a word on the device first and lets the
 * server's answer, if there is one, override that schedule; completeSession() turns the counts
 * into the final signal. The full entries in _words link cards to reviews, so a deck has to be
 * loaded before reviews can change anything. A generation number tells a load that a newer one has
 * replaced it.
 */
#include "vocabulary/flashcard_session_cubit.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "domain/language_constants.h"
#include "roadmap/learning/flashcard_adapter_service.h"
#include "roadmap/learning/flashcard_performance_service.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "speech/tts_service.h"

namespace {

void logFlashcardSessionCubit(const QString &message) {
    diag::print(u"FlashcardsCubit: " + message);
}

// Call it only inside a catch block: elsewhere there is no current exception to describe.
QString failureText() { return describeException(std::current_exception()); }

}  // namespace

FlashcardsCubit::FlashcardsCubit(LocalVocabularyRepository &local, IVocabularyRepository &cloud,
                                 const ISpacedRepetitionService &spacedRepetition,
                                 const IFlashcardAdapterService &adapter,
                                 IFlashcardPerformanceService &performance, ITtsService &tts,
                                 QObject *parent)
    : QObject(parent),
      _local(local),
      _cloud(cloud),
      _spacedRepetition(spacedRepetition),
      _adapter(adapter),
      _performance(performance),
      _tts(tts) {}

FlashcardsCubit::~FlashcardsCubit() { close(); }

// Work in flight still finishes its storage and server calls; only its states are dropped.
void FlashcardsCubit::close() { _state.close(); }

void FlashcardsCubit::emitState(FlashcardsState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

QCoro::Task<> FlashcardsCubit::loadFlashcards(QString targetLanguage, bool cramMode,
                                              QString nativeLanguage) {
    const Lifetime::Watch alive = _lifetime.watch();
    if (targetLanguage.isEmpty()) {
        emitState(FlashcardsState::error(QStringLiteral("Language not set")));
        co_return;
    }
    // Each load takes the next number. If load 1 is still waiting when load 2 starts, it resumes
    // to find 1 against 2 and drops its result, so a slow old answer cannot replace the newer
    // deck.
    const quint64 generation = ++_generation;
    try {
        emitState(FlashcardsState::loading());
        // The counts belong to one session, so a reload starts them from zero.
        _reviewedCount = 0;
        _correctCount = 0;
        _targetLanguage = LanguageConstants::normalize(targetLanguage);
        _sourceLanguage = nativeLanguage.isEmpty()
                              ? std::nullopt
                              : std::optional(LanguageConstants::normalize(nativeLanguage));
        logFlashcardSessionCubit(u"loading " + *_targetLanguage + u" (cram: " +
                                 (cramMode ? u"true" : u"false") + u')');
        QList<VocabularyWord> deck = co_await assembleDeck(cramMode);
        // The object may have been destroyed during the await, so this comes before any member is
        // read.
        alive.check();
        if (generation != _generation) co_return;
        if (deck.isEmpty()) {
            emitState(FlashcardsState::empty());
            co_return;
        }
        // The cards are made from these entries, and recordCardReview() finds the entry behind a
        // card by its id here.
        _words = deck;
        QList<FlashcardItem> cards = _adapter.fromVocabularyWords(deck);
        logFlashcardSessionCubit(u"made " + QString::number(cards.size()) + u" cards");
        emitState(FlashcardsState::loaded(std::move(cards)));
        // Not awaited: the cards are on screen already, and the speech marks follow in a second
        // state.
        trackCachedWords(std::move(deck), generation);
    } catch (...) {
        // A failure of a replaced load is dropped too, or it would cover the newer deck with an
        // error. The watch is asked first because _generation is itself a member.
        if (!alive.alive() || generation != _generation) co_return;
        emitState(FlashcardsState::error(failureText()));
    }
}

// Tries the server queue, then the local store, then a seed from the server's word list, and takes
// the first that gives words. A failing source is logged and treated as having none, so being
// offline leads to the local words and not to an error.
QCoro::Task<QList<VocabularyWord>> FlashcardsCubit::assembleDeck(bool cramMode) {
    const Lifetime::Watch alive = _lifetime.watch();
    // Copied before the first await, because a newer load may set other languages meanwhile.
    const QString target = *_targetLanguage;
    const std::optional<QString> source = _sourceLanguage;
    const QString sourceOrEmpty = source.value_or(QString());
    QList<VocabularyWord> deck;
    try {
        deck = co_await _cloud.getReviewQueue(cramMode, kQueueLimit, target);
        if (!deck.isEmpty()) {
            logFlashcardSessionCubit(u"using the server queue (" + QString::number(deck.size()) +
                                     u" words)");
            // Has its own try so that a failed local save still returns the server's deck; in the
            // outer one it would send the code on to the local store.
            try {
                co_await _local.saveWordsBatch(deck, target, sourceOrEmpty);
            } catch (...) {
                logFlashcardSessionCubit(u"saving the server queue failed: " + failureText());
            }
            co_return deck;
        }
    } catch (...) {
        logFlashcardSessionCubit(u"server queue unavailable: " + failureText());
    }
    try {
        if (cramMode)
            deck = co_await _local.getHardWords(target, source);
        else
            deck = co_await _local.getDueWords(target, source);
        logFlashcardSessionCubit(u"local store gave " + QString::number(deck.size()) + u" words");
    } catch (...) {
        deck.clear();
        logFlashcardSessionCubit(u"local store unavailable: " + failureText());
    }
    // Seeding is for ordinary sessions only: a cram session without hard words stays empty.
    if (!deck.isEmpty() || cramMode) co_return deck;
    try {
        logFlashcardSessionCubit(QStringLiteral("local DB empty, seeding from GlobalDictionary…"));
        const PagedResult<VocabularyWord> seed =
            co_await _cloud.getWords(kSeedLimit, source, target);
        if (!seed.items.isEmpty()) {
            co_await _local.saveWordsBatch(seed.items, target, sourceOrEmpty);
            // The seed is saved first and then read back through the due query, so the deck holds
            // only words the store considers due, which may be fewer than were seeded.
            deck = co_await _local.getDueWords(target, source);
            logFlashcardSessionCubit(u"seeded " + QString::number(seed.items.size()) + u" words, " +
                                     QString::number(deck.size()) + u" due");
        }
    } catch (...) {
        deck.clear();
        logFlashcardSessionCubit(u"seeding failed: " + failureText());
    }
    alive.check();
    co_return deck;
}

QCoro::Task<> FlashcardsCubit::trackCachedWords(QList<VocabularyWord> words, quint64 generation) {
    const Lifetime::Watch alive = _lifetime.watch();
    const QString language = _targetLanguage.value_or(QString());
    try {
        QStringList texts;
        for (const VocabularyWord &word : words) texts.append(word.word);
        co_await _tts.prefetchFromCacheOnly(texts, language, std::nullopt, TtsMode::vocab);
        QSet<QString> cached;
        for (const QString &text : texts) {
            if (co_await _tts.isCached(text, language, std::nullopt, TtsMode::vocab))
                cached.insert(text);
        }
        alive.check();
        // Looked up after the awaits, since the state may have changed meanwhile. The marks are
        // published only if the same load is current and its cards are still shown.
        const FlashcardsState::Loaded *shown = _state.get().asLoaded();
        if (generation != _generation || !shown) co_return;
        emitState(FlashcardsState::loaded(shown->flashcards, std::move(cached)));
    } catch (...) {
        if (!alive.alive()) co_return;
        logFlashcardSessionCubit(u"checking the speech cache failed: " + failureText());
    }
}

QCoro::Task<> FlashcardsCubit::recordCardReview(QString cardId, int quality) {
    const Lifetime::Watch alive = _lifetime.watch();
    // Counted before the word is looked up, so a card without an entry in the deck still counts
    // towards the session.
    ++_reviewedCount;
    // A quality of 3 or more is a correct answer; 2 raises only the reviewed count.
    if (quality > 2) ++_correctCount;
    const auto entry = std::find_if(_words.cbegin(), _words.cend(),
                                    [&](const VocabularyWord &word) { return word.id == cardId; });
    if (entry == _words.cend()) co_return;
    // A copy, because the iterator would dangle if a new load replaced _words during an await
    // below.
    const VocabularyWord reviewed = *entry;
    const std::optional<QString> target = _targetLanguage;
    const std::optional<QString> source = _sourceLanguage;
    const CardState card = _spacedRepetition.calculate(reviewed.interval, quality,
                                                       reviewed.repetitions, reviewed.easeFactor);
    const VocabularyWord updated = reviewed.copyWith({.interval = set(card.interval),
                                                      .easeFactor = set(card.easeFactor),
                                                      .repetitions = set(card.repetitions),
                                                      .nextReview = set(card.nextReviewDate),
                                                      .isHardWord = set(card.isHard)});
    // The local schedule is stored before the server is asked, so the review is kept on the device
    // even if that call fails. Without a target language nothing is stored, but the server is
    // still told.
    if (target) {
        co_await storeWord(updated);
        alive.check();
        replaceWord(updated);
    }
    const std::optional<QString> learnedFrom =
        reviewed.scenarioId ? QStringLiteral("scenario") : QStringLiteral("flashcard");
    const QString targetCode = target.value_or(QString());
    // The server receives the entry as it was before this review, together with the quality, and
    // not the locally computed schedule. An exception from this call goes on to the caller.
    const std::optional<VocabularyWord> synced =
        co_await _cloud.recordVocabularyReview(learnedFrom, quality, source, targetCode, reviewed);
    alive.check();
    // Without an answer from the server, the local schedule stands.
    if (!synced || !target) co_return;
    // The server's five scheduling values replace the local ones, and the word is saved a second
    // time.
    const VocabularyWord scheduled = updated.copyWith({.interval = set(synced->interval),
                                                       .easeFactor = set(synced->easeFactor),
                                                       .repetitions = set(synced->repetitions),
                                                       .nextReview = set(synced->nextReview),
                                                       .isHardWord = set(synced->isHardWord)});
    co_await storeWord(scheduled);
    alive.check();
    replaceWord(scheduled);
}

QCoro::Task<> FlashcardsCubit::storeWord(VocabularyWord word) {
    const QString target = _targetLanguage.value_or(QString());
    const QString source = _sourceLanguage.value_or(QString());
    try {
        co_await _local.saveWord(word, target, source);
    } catch (...) {
        // Logged and not passed on, so a failed save does not keep the review from reaching the
        // server or the deck in memory.
        logFlashcardSessionCubit(u"saving the reviewed word " + word.word + u" failed: " +
                                 failureText());
    }
}

// Keeps the deck in step with the store, so reviewing the same card again starts from its new
// interval and repetitions. An id no longer in the deck changes nothing.
void FlashcardsCubit::replaceWord(const VocabularyWord &word) {
    for (VocabularyWord &entry : _words) {
        if (entry.id == word.id) entry = word;
    }
}

QCoro::Task<qint64> FlashcardsCubit::finishSession() {
    // A session without reviews earns 0 and does not call the service.
    if (_reviewedCount == 0) co_return 0;
    const qint64 reviewed = _reviewedCount;
    const qint64 correct = _correctCount;
    co_return co_await _performance.awardSessionXp(reviewed, correct);
}

QCoro::Task<> FlashcardsCubit::completeSession() {
    const Lifetime::Watch alive = _lifetime.watch();
    qint64 xp = 0;
    try {
        xp = co_await finishSession();
        alive.check();
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        // Other failures leave xp at 0, and the session still finishes.
        logFlashcardSessionCubit(QStringLiteral("session XP unavailable: ") + failureText());
    }
    // After close() the points may have been awarded, but no signal reports them.
    if (!_state.isClosed()) Q_EMIT sessionFinished(xp);
}

#include "moc_flashcard_session_cubit.cpp"
