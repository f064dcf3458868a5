#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "domain/tutor_records.h"
#include "vocabulary/pronunciation_drill_state.h"

class ISpacedRepetitionService;
class IVocabularyRepository;

// One pronunciation drill over up to five words with a complete example: each spoken
// attempt's score becomes an SM-2 grade, the word is rescheduled and the review reported.
// The drill keeps the new schedules in its state only; the cloud review is the record.
class VocabularyPracticeSessionCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr int kDrillSize = 5;
    static constexpr int kSourceLimit = 20;

    VocabularyPracticeSessionCubit(IVocabularyRepository &cloud,
                                   const ISpacedRepetitionService &spacedRepetition,
                                   QString nativeLanguage, QString targetLanguage,
                                   QObject *parent = nullptr);
    ~VocabularyPracticeSessionCubit() override;

    [[nodiscard]] const VocabularyPracticeSessionState &state() const { return _state.get(); }

    // Picks from the hard review queue, the whole queue, the page words and the training
    // pool, in this order. Never raises.
    QCoro::Task<> startSession(QList<VocabularyWord> pageWords);
    // Grades the current word (score 0 without an assessment) and moves on.
    void recordResult(const std::optional<SpeechAssessment> &assessment);
    // Drills the words graded below 4 again; nothing without any.
    void retryHardWords();
    void close();

    // 5 from 93, 4 from 80, else 3.
    [[nodiscard]] static int gradeFor(int score);

Q_SIGNALS:
    void stateChanged(const VocabularyPracticeSessionState &state);

private:
    void emitState(VocabularyPracticeSessionState next);
    QCoro::Task<QList<VocabularyWord>> selectWords(QList<VocabularyWord> pageWords);

    IVocabularyRepository &_cloud;
    const ISpacedRepetitionService &_spacedRepetition;
    const QString _nativeLanguage;
    const QString _targetLanguage;
    quint64 _generation = 0;
    StateCell<VocabularyPracticeSessionState> _state;
    Lifetime _lifetime;
};
