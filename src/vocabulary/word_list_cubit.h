#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "core/timer_source.h"
#include "domain/vocabulary_word.h"
#include "vocabulary/word_list_state.h"

class IVocabularyRepository;
class ITtsService;
class LocalVocabularyRepository;

// The learner's own words of one language for the vocabulary screen: the local table at
// once, then the cloud pages merged in (by id, else by lemma) and written back. A search
// reloads from the first page half a second after the last keystroke.
class VocabularyCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr std::chrono::milliseconds kSearchDebounce{500};

    // The target language is used as given; the native one is normalised.
    VocabularyCubit(IVocabularyRepository &cloud, LocalVocabularyRepository &local,
                    ITtsService &tts, const QString &targetLanguage, const QString &nativeLanguage,
                    TimerSource &timers = QtTimerSource::instance(), QObject *parent = nullptr);
    ~VocabularyCubit() override;

    [[nodiscard]] const VocabularyState &state() const { return _state.get(); }

    // Without `refresh` the next cloud page (nothing once the last page came); with it the
    // list starts over. A load overtaken by a refresh publishes nothing. Never raises.
    QCoro::Task<> loadWords(bool refresh = false);
    // Refreshes with the query 500 ms after the last change of it.
    void updateSearch(const QString &query);
    // The last query given, empty before the first.
    [[nodiscard]] QString searchQuery() const { return _searchQuery.value_or(QString()); }
    void close();

Q_SIGNALS:
    void stateChanged(const VocabularyState &state);

private:
    void emitState(VocabularyState next);
    void emitWords(bool hasMore);
    void startSpeechPrefetch(const QList<VocabularyWord> &pageWords);

    IVocabularyRepository &_cloud;
    LocalVocabularyRepository &_local;
    ITtsService &_tts;
    TimerSource &_timers;
    const QString _targetLanguage;
    const QString _sourceLanguage;
    std::optional<QString> _nextToken;
    bool _hasMore = true;
    QList<VocabularyWord> _words;
    std::optional<QString> _searchQuery;
    std::unique_ptr<ScheduledCall> _searchDebounce;
    // Raised by every refresh; a load that sees another value after a wait was overtaken.
    quint64 _generation = 0;
    StateCell<VocabularyState> _state{VocabularyState::initial()};
    Lifetime _lifetime;
};

// The words with later duplicates of a lemma left out (the first one stays).
[[nodiscard]] QList<VocabularyWord> distinctByLemma(const QList<VocabularyWord> &words);
// Ascending by the lower-cased word, compared code unit by code unit.
void sortByLowerCasedWord(QList<VocabularyWord> &words);
// Each cloud word replaces the first entry with its id or lemma, or is appended.
[[nodiscard]] QList<VocabularyWord> mergeCloudPage(const QList<VocabularyWord> &words,
                                                   const QList<VocabularyWord> &page);
