#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "domain/vocabulary_word.h"
#include "vocabulary/flashcard_session_state.h"

class IFlashcardAdapterService;
class IFlashcardPerformanceService;
class ISpacedRepetitionService;
class ITtsService;
class IVocabularyRepository;
class LocalVocabularyRepository;

// One flashcard review session of one language. The deck is the cloud review queue, else
// the local due (or, cramming, hard) words, else a seed of dictionary words. Each rating
// reschedules the word locally at once and then takes the server's schedule.
class FlashcardsCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr int kQueueLimit = 20;
    static constexpr int kSeedLimit = 50;

    FlashcardsCubit(LocalVocabularyRepository &local, IVocabularyRepository &cloud,
                    const ISpacedRepetitionService &spacedRepetition,
                    const IFlashcardAdapterService &adapter,
                    IFlashcardPerformanceService &performance, ITtsService &tts,
                    QObject *parent = nullptr);
    ~FlashcardsCubit() override;

    [[nodiscard]] const FlashcardsState &state() const { return _state.get(); }

    // Starts a new session (counters back to 0). Never raises.
    QCoro::Task<> loadFlashcards(QString targetLanguage, bool cramMode, QString nativeLanguage);
    // quality 0 to 5; above 2 counts as correct. Completes once stored locally and sent.
    QCoro::Task<> recordCardReview(QString cardId, int quality);
    // The XP the session earned; 0 without a rating.
    QCoro::Task<qint64> finishSession();
    // Finishes the session and announces its XP with sessionFinished, unless closed by then.
    QCoro::Task<> completeSession();
    void close();

Q_SIGNALS:
    void stateChanged(const FlashcardsState &state);
    void sessionFinished(qint64 xp);

private:
    void emitState(FlashcardsState next);
    QCoro::Task<QList<VocabularyWord>> assembleDeck(bool cramMode);
    QCoro::Task<> trackCachedWords(QList<VocabularyWord> words, quint64 generation);
    QCoro::Task<> storeWord(VocabularyWord word);
    void replaceWord(const VocabularyWord &word);

    LocalVocabularyRepository &_local;
    IVocabularyRepository &_cloud;
    const ISpacedRepetitionService &_spacedRepetition;
    const IFlashcardAdapterService &_adapter;
    IFlashcardPerformanceService &_performance;
    ITtsService &_tts;
    qint64 _reviewedCount = 0;
    qint64 _correctCount = 0;
    std::optional<QString> _targetLanguage;
    std::optional<QString> _sourceLanguage;
    QList<VocabularyWord> _words;
    // Raised by every load, so an older load or cache check publishes nothing.
    quint64 _generation = 0;
    StateCell<FlashcardsState> _state{FlashcardsState::initial()};
    Lifetime _lifetime;
};
