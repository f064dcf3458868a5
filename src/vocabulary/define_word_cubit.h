#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/state_cell.h"
#include "domain/vocabulary_word.h"

class ITtsService;
class IVocabularyRepository;
class LocalVocabularyRepository;

// The lookup of one tapped word: nothing yet, looking up, the entry, none found, or a failure.
struct DefineWordState {
    enum class Phase { initial, loading, loaded, notFound, error };
    Phase phase = Phase::initial;
    // The tapped word, trimmed and as written (loading, notFound, error).
    QString word;
    // The resolved entry (loaded).
    std::optional<VocabularyWord> entry;
    // The failure's text (error).
    QString message;

    [[nodiscard]] static DefineWordState loading(QString word);
    [[nodiscard]] static DefineWordState loaded(VocabularyWord entry);
    [[nodiscard]] static DefineWordState notFound(QString word);
    [[nodiscard]] static DefineWordState error(QString word, QString message);

    bool operator==(const DefineWordState &) const = default;
    [[nodiscard]] QString toString() const;
};

// Where a tapped word was met.
struct DefineWordRequest {
    QString word;            // as tapped
    QString targetLanguage;  // of the text being read
    QString sourceLanguage;  // the learner's native language; may be empty
    QString cefrLevel;       // of the text; may be empty
    std::optional<QString> scenarioId;
};

// Resolves a tapped word to its dictionary entry (the backend enriches a missing one), shows
// it, and adds the word to the learner's words in the cloud and on the device, due at once.
// Lookups are not serialised: the state of the last one to finish stands. After close()
// nothing is published, but a running lookup still finishes its enrolment and local save.
class DefineWordCubit final : public QObject {
    Q_OBJECT
public:
    DefineWordCubit(IVocabularyRepository &vocabulary, LocalVocabularyRepository &localVocabulary,
                    ITtsService &tts, const Clock &clock = SystemClock::instance(),
                    QObject *parent = nullptr);

    [[nodiscard]] const DefineWordState &state() const { return _state.get(); }
    // Whether a lookup started by define() is still running.
    [[nodiscard]] bool isBusy() const { return _running > 0; }

    // Never fails; completes when the lookup, the enrolment and the local save are over.
    QCoro::Task<> define(DefineWordRequest request);
    // Shows an entry again without a lookup.
    void show(VocabularyWord entry);
    // Speaks a single word; completes when playback ends or fails, never fails.
    QCoro::Task<> speak(QString text, QString language);
    // Stops playback and publishes nothing more.
    void close();
    [[nodiscard]] bool isClosed() const { return _state.isClosed(); }

Q_SIGNALS:
    void stateChanged(const DefineWordState &state);
    // A define() call has ended (also after close()).
    void lookupEnded();

private:
    void emitState(DefineWordState next) {
        if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
    }

    IVocabularyRepository &_vocabulary;
    LocalVocabularyRepository &_localVocabulary;
    ITtsService &_tts;
    const Clock &_clock;
    StateCell<DefineWordState> _state;
    int _running = 0;
    Lifetime _lifetime;
};
