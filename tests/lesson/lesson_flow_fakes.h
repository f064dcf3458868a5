/*
 * Replaces the repositories and services around a lesson with in-memory versions that a test seeds
 * and reads back through public fields. Where a call can be held by a TestGate, it is logged
 * first, then waits, and only then works out its answer, so a test can see that it was made while
 * the answer is still out. Seeded exceptions are thrown inside the coroutine and reach whoever
 * awaits it. Gates are held by QPointer: the fakes do not own them, and a destroyed gate reads as
 * null, which means no waiting.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <exception>
#include <optional>

#include "data/history/history_repository.h"
#include "data/lesson/scenario_repository.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "roadmap/exercise_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "speech/tts_service.h"
#include "support/frame_fakes.h"

// Lessons by id; nothing for others. A gate holds every answer until the test opens it.
class FakeScenarioRepository final : public IScenarioRepository {
public:
    // The failure and the table are read after the gate, so a test can still change either while
    // the answer is held. A failure wins over a stored lesson.
    QCoro::Task<std::optional<Scenario>> getScenario(QString id) override {
        requested.append(id);
        if (gate) co_await gate->pass();
        if (failure) std::rethrow_exception(failure);
        co_return scenarios.contains(id) ? std::optional(scenarios.value(id)) : std::nullopt;
    }

    QHash<QString, Scenario> scenarios;
    std::exception_ptr failure;
    QPointer<TestGate> gate;
    QStringList requested;
};

// Keeps each saved entry as given, repeats included, so a test can count the saves. Loading
// ignores its argument and returns the same list.
class RecordingHistory final : public IHistoryRepository {
public:
    QCoro::Task<QList<HistoryItem>> loadHistory(QString) override { co_return items; }
    QCoro::Task<> saveToHistory(HistoryItem item) override {
        items.append(item);
        co_return;
    }
    QList<HistoryItem> items;
};

// Games from a table by type; records finished games.
class FakeExerciseService final : public IExerciseService {
public:
    // Games are reported as ready and polling never runs, so a lesson has nothing to wait for
    // before it asks for content.
    [[nodiscard]] ExerciseAvailability exerciseAvailability(const QString &) const override {
        return ExerciseAvailability::ready;
    }
    [[nodiscard]] QSet<ExerciseType> completedExercises(const QString &) const override {
        // Stays empty even after markExerciseCompleted(): finished games are only logged in
        // `finished` and do not feed back into this answer.
        return {};
    }
    [[nodiscard]] bool isPolling() const override { return false; }
    [[nodiscard]] std::optional<QString> polledScenarioId() const override { return {}; }
    void startPollingForExercises(QString) override {}
    void stopExercisePolling() override {}
    // The type alone picks the game, and the scenario id is just logged. A type missing from the
    // table gives nullopt, the case of a game without content.
    QCoro::Task<std::optional<ExerciseContent>> getExercise(QString scenarioId,
                                                            ExerciseType type) override {
        fetched.append(scenarioId);
        if (gate) co_await gate->pass();
        co_return contents.contains(type) ? std::optional(contents.value(type)) : std::nullopt;
    }
    // None for the first `drillAfterAsks` asks, then `drill`.
    QCoro::Task<std::optional<PhraseDrill>> getPhraseDrill(QString scenarioId) override {
        drillAsks.append(scenarioId);
        // The number of this ask is fixed before the wait, so asks that overlap at the gate keep
        // their own place. With drillAfterAsks at 2, the first and second ask get nothing and the
        // third gets `drill`, which is itself nullopt until a test sets it.
        const qsizetype asked = drillAsks.size();
        if (drillGate) co_await drillGate->pass();
        co_return asked > drillAfterAsks ? drill : std::nullopt;
    }
    void markExerciseCompleted(QString, ExerciseType type) override { finished.append(type); }

    QHash<ExerciseType, ExerciseContent> contents;
    QPointer<TestGate> gate;
    std::optional<PhraseDrill> drill;
    // 0 answers from the very first ask.
    qsizetype drillAfterAsks = 0;
    QStringList drillAsks;
    QPointer<TestGate> drillGate;
    QStringList fetched;
    QList<ExerciseType> finished;
};

// Speech that records what was asked; texts in `cached` are cached already.
class RecordingTts final : public ITtsService {
public:
    // One preload() call with all its arguments; the defaulted equality lets a test compare whole
    // calls.
    struct Preload {
        QString text;
        QString language;
        std::optional<QString> voice;
        bool generate = false;
        bool operator==(const Preload &) const = default;
    };

    QCoro::Task<> speak(QString, QString, std::optional<QString>, TtsMode) override { co_return; }
    // Only logs the call. The text does not enter `cached`, so isCached() keeps saying no until
    // the test adds it there.
    QCoro::Task<> preload(QString text, QString languageCode, std::optional<QString> voiceId,
                          bool generateIfMissing) override {
        preloads.append({text, languageCode, voiceId, generateIfMissing});
        co_return;
    }
    // The text alone decides; language, voice and mode are ignored.
    QCoro::Task<bool> isCached(QString text, QString, std::optional<QString>, TtsMode) override {
        cacheQueries.append(text);
        co_return cached.contains(text);
    }
    QCoro::Task<> stop() override { co_return; }
    QCoro::Task<> prefetchFromCacheOnly(QStringList texts, QString languageCode,
                                        std::optional<QString>, TtsMode) override {
        // One string for each batch, such as "de:Brot,Wasser", so a single comparison covers the
        // language, the words and their order.
        cacheOnly.append(languageCode + u':' + texts.join(u','));
        co_return;
    }
    QCoro::Task<> prewarmWordsBatch(QStringList words, QString targetLanguageCode) override {
        // A call with no words would still add an entry, "de:". An empty list therefore proves
        // that no warm-up was asked for at all.
        prewarmed.append(targetLanguageCode + u':' + words.join(u','));
        co_return;
    }

    // The generating preloads, in order.
    [[nodiscard]] QStringList generated() const {
        QStringList texts;
        for (const Preload &p : preloads)
            if (p.generate) texts.append(p.text);
        return texts;
    }

    QSet<QString> cached;
    QList<Preload> preloads;
    QStringList cacheQueries;
    QStringList cacheOnly;
    QStringList prewarmed;
};

// The cloud's dictionary and the learner's records; the review answer is the test's. A gate
// holds the dictionary's and the review's answers until the test opens it.
class FakeVocabularyRepository final : public IVocabularyRepository {
public:
    // The fields stand in the order of the recordVocabularyReview() arguments, because the log
    // entry is built from them by position.
    struct Review {
        std::optional<QString> learnedFrom;
        int quality = 0;
        std::optional<QString> sourceLanguage;
        QString targetLanguage;
        VocabularyWord word;
    };

    QCoro::Task<std::optional<VocabularyWord>> defineWord(QString, QString, std::optional<QString>,
                                                          QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<QList<VocabularyWord>> getWordsByLemmas(QStringList lemmas,
                                                        std::optional<QString> sourceLanguage,
                                                        QString targetLanguage) override {
        // Logged as target, source and lemmas, for example "de/en:wort0,wort1"; without a source
        // language the part after the slash is empty.
        lookups.append(QString(targetLanguage + u'/' + sourceLanguage.value_or(QString()) + u':' +
                               lemmas.join(u',')));
        if (gate) co_await gate->pass();
        QList<VocabularyWord> found;
        // Matching ignores case, and spaces around the lemma, so " wort0" finds "Wort0". Results
        // follow the order of the dictionary and not of the lemmas; a lemma without an entry adds
        // nothing, and one asked for twice adds its entry twice.
        for (const VocabularyWord &entry : dictionary)
            for (const QString &lemma : lemmas)
                if (entry.word.toLower() == lemma.toLower().trimmed()) found.append(entry);
        co_return found;
    }
    QCoro::Task<PagedResult<VocabularyWord>> getWords(int, std::optional<QString>,
                                                      QString) override {
        co_return PagedResult<VocabularyWord>{};
    }
    QCoro::Task<> enrollLessonVocabulary(std::optional<QString> scenarioId, std::optional<QString>,
                                         QString, QList<VocabularyWord> words) override {
        // A missing scenario id is logged as an empty string.
        enrolled.append({scenarioId.value_or(QString()), words});
        co_return;
    }
    QCoro::Task<std::optional<VocabularyWord>> recordVocabularyReview(
        std::optional<QString> learnedFrom, int quality, std::optional<QString> sourceLanguage,
        QString targetLanguage, VocabularyWord word) override {
        // Logged before the gate, while reviewAnswer is read after it, so a test can choose the
        // answer while the review is pending. Left unset, it gives nullopt.
        reviews.append({learnedFrom, quality, sourceLanguage, targetLanguage, word});
        if (gate) co_await gate->pass();
        co_return reviewAnswer;
    }
    QCoro::Task<QList<VocabularyWord>> getReviewQueue(std::optional<bool>, int, QString) override {
        co_return QList<VocabularyWord>{};
    }
    QCoro::Task<PagedResult<VocabularyWord>> getUserWords(std::optional<QString>, int,
                                                          std::optional<QString>,
                                                          std::optional<QString>,
                                                          std::optional<QString>,
                                                          QString) override {
        co_return PagedResult<VocabularyWord>{};
    }
    QCoro::Task<QList<VocabularyWord>> getForTraining(QString, int,
                                                      std::optional<QString>) override {
        co_return QList<VocabularyWord>{};
    }

    QList<VocabularyWord> dictionary;
    std::optional<VocabularyWord> reviewAnswer;
    QPointer<TestGate> gate;
    QStringList lookups;
    QList<std::pair<QString, QList<VocabularyWord>>> enrolled;
    QList<Review> reviews;
};

// Saved lesson progress in memory. A gate holds the completion check, and another the saves,
// until the test opens it.
class MemoryLessonProgress final : public ILessonProgressRepository {
public:
    // One saveProgress() call as it was made. The log keeps every call, whereas `rows` holds just
    // the latest outcome for each scenario.
    struct Save {
        QStringList completedSteps;
        QString scenarioId;
        StepProgress stepProgress;
        bool operator==(const Save &) const = default;
    };

    QCoro::Task<bool> saveProgress(QStringList completedSteps, QString scenarioId,
                                   StepProgress stepProgress) override {
        // The call is logged at once but the row is written after the gate, so a held save shows
        // in `saves` while getProgress() still returns the old row.
        saves.append({completedSteps, scenarioId, stepProgress});
        if (saveGate) co_await saveGate->pass();
        // Looked up after the wait, because a reference into a QHash may not survive an insertion
        // made in the meantime. A missing row is created here. Steps and progress are replaced as
        // a whole, not merged, and isFullyCompleted is left alone, so saving again does not undo a
        // completion.
        LessonProgressSnapshot &row = rows[scenarioId];
        row.completedSteps = completedSteps;
        row.stepProgress = stepProgress;
        co_return true;
    }
    QCoro::Task<std::optional<LessonProgressSnapshot>> getProgress(QString scenarioId) override {
        // The failure comes before the lookup, so it applies to scenarios with and without a row.
        // Without a failure, a scenario that has no row gives nullopt.
        if (readFailure) std::rethrow_exception(readFailure);
        co_return rows.contains(scenarioId) ? std::optional(rows.value(scenarioId)) : std::nullopt;
    }
    QCoro::Task<bool> markCompleted(QString scenarioId) override {
        // The attempt is logged even if it then fails, but the flag is set only when it succeeds.
        // Marking a scenario without a row creates one.
        marked.append(scenarioId);
        if (markFailure) std::rethrow_exception(markFailure);
        rows[scenarioId].isFullyCompleted = true;
        co_return true;
    }
    QCoro::Task<bool> isCompleted(QString scenarioId) override {
        completionChecks.append(scenarioId);
        if (gate) co_await gate->pass();
        // value() reads a default snapshot for an unknown scenario and, unlike operator[], adds no
        // row that getProgress() would then find.
        co_return rows.value(scenarioId).isFullyCompleted;
    }

    QHash<QString, LessonProgressSnapshot> rows;
    std::exception_ptr readFailure;
    std::exception_ptr markFailure;
    // Holds isCompleted() only; saves wait on saveGate, so a test can block either one without the
    // other.
    QPointer<TestGate> gate;
    QPointer<TestGate> saveGate;
    QList<Save> saves;
    QStringList marked;
    QStringList completionChecks;
};
