/*
 * Gives tests a vocabulary repository and a speech service that they can script and inspect. A
 * test sets entries, failures or gates beforehand, runs the code that uses the fake and then reads
 * the recorded calls. The point at which a call is recorded, held or failed differs between
 * methods, and tests rely on that order. The fakes produce their answers in memory.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

#include "data/vocabulary/vocabulary_repository.h"
#include "speech/tts_service.h"
#include "support/frame_fakes.h"

// A dictionary of the test's entries; records look-ups and enrolments. A gate holds the
// look-up's (or the enrolment's) answer until the test opens it.
class FakeDictionary final : public IVocabularyRepository {
public:
    // The fields follow the order in which defineWord fills them, and the defaulted comparison
    // lets a test compare a whole look-up at once.
    struct Lookup {
        QString cefrLevel;
        QString lemma;
        std::optional<QString> source;
        QString target;
        bool operator==(const Lookup &) const = default;
    };
    struct Enrolment {
        std::optional<QString> scenarioId;
        std::optional<QString> source;
        QString target;
        QList<VocabularyWord> words;
    };

    QCoro::Task<std::optional<VocabularyWord>> defineWord(QString cefrLevel, QString word,
                                                          std::optional<QString> sourceLanguage,
                                                          QString targetLanguage) override {
        // Recorded before the gate, so a test can see that the request was made while its answer
        // is still held back.
        lookups.append({cefrLevel, word, sourceLanguage, targetLanguage});
        if (lookupGate) co_await lookupGate->pass();
        // Read after the gate, so a test may set the failure while the look-up is waiting. It
        // takes precedence over a matching entry.
        if (lookupFailure) std::rethrow_exception(lookupFailure);
        // Only the entry is lower-cased, so the caller must pass a lower-cased word: "casa" finds
        // "Casa", but "Casa" finds nothing. The first match wins.
        for (const VocabularyWord &entry : entries)
            if (entry.word.toLower() == word) co_return entry;
        co_return std::nullopt;
    }
    // Apart from the enrolment, this method and the repository methods below it return an empty
    // result at once and record nothing.
    QCoro::Task<QList<VocabularyWord>> getWordsByLemmas(QStringList, std::optional<QString>,
                                                        QString) override {
        co_return {};
    }
    QCoro::Task<PagedResult<VocabularyWord>> getWords(int, std::optional<QString>,
                                                      QString) override {
        co_return {};
    }
    QCoro::Task<> enrollLessonVocabulary(std::optional<QString> scenarioId,
                                         std::optional<QString> sourceLanguage,
                                         QString targetLanguage,
                                         QList<VocabularyWord> words) override {
        // Unlike a look-up, an enrolment is recorded after its gate has opened. It is recorded
        // before a failure is thrown, so a failed one is listed too.
        if (enrolGate) co_await enrolGate->pass();
        enrolments.append({scenarioId, sourceLanguage, targetLanguage, words});
        if (enrolFailure) std::rethrow_exception(enrolFailure);
    }
    QCoro::Task<std::optional<VocabularyWord>> recordVocabularyReview(std::optional<QString>, int,
                                                                      std::optional<QString>,
                                                                      QString,
                                                                      VocabularyWord) override {
        co_return std::nullopt;
    }
    QCoro::Task<QList<VocabularyWord>> getReviewQueue(std::optional<bool>, int, QString) override {
        co_return {};
    }
    QCoro::Task<PagedResult<VocabularyWord>> getUserWords(std::optional<QString>, int,
                                                          std::optional<QString>,
                                                          std::optional<QString>,
                                                          std::optional<QString>,
                                                          QString) override {
        co_return {};
    }
    QCoro::Task<QList<VocabularyWord>> getForTraining(QString, int,
                                                      std::optional<QString>) override {
        co_return {};
    }

    QList<VocabularyWord> entries;
    std::exception_ptr lookupFailure;
    std::exception_ptr enrolFailure;
    // The test owns the gates. QPointer turns null when a gate is destroyed, and later calls then
    // pass without waiting.
    QPointer<TestGate> lookupGate;
    QPointer<TestGate> enrolGate;
    QList<Lookup> lookups;
    QList<Enrolment> enrolments;
};

// Speech that records what it was asked to say. With `holdPlayback` each playback lasts until
// stop() or finishPlayback(), as a real one ends when stopped or when it has been heard.
class ScriptedTts final : public ITtsService {
public:
    struct Spoken {
        QString text;
        QString language;
        std::optional<QString> voice;
        TtsMode mode = TtsMode::defaultMode;
    };

    QCoro::Task<> speak(QString text, QString languageCode, std::optional<QString> voiceId,
                        TtsMode mode) override {
        // Recorded first, so a request that fails counts as spoken. A failing call announces no
        // state at all.
        spoken.append({text, languageCode, voiceId, mode});
        if (speakFailure) std::rethrow_exception(speakFailure);
        Q_EMIT stateChanged(TtsState::playing);
        if (holdPlayback) {
            // Each held playback gets its own gate, kept alive by this coroutine while it waits.
            // Opening it resumes here and leads to the "stopped" signal below.
            auto gate = std::make_shared<TestGate>();
            _playing = gate;
            co_await gate->pass();
        }
        Q_EMIT stateChanged(TtsState::stopped);
    }
    QCoro::Task<> preload(QString text, QString, std::optional<QString>, bool generate) override {
        // The prefix tells the two kinds of preload apart: "+hola" allowed generating, "hola" did
        // not.
        preloads.append(generate ? QStringLiteral("+") + text : text);
        co_return;
    }
    QCoro::Task<bool> isCached(QString text, QString, std::optional<QString>, TtsMode) override {
        // Matches by text alone; language, voice and mode play no part.
        co_return cached.contains(text);
    }
    // Counts the call even when nothing is playing. The "stopped" signal comes from the speak() it
    // releases, so an idle stop() emits none.
    QCoro::Task<> stop() override {
        ++stops;
        finishPlayback();
        co_return;
    }
    void finishPlayback() {
        if (const auto gate = _playing.lock()) gate->open();
    }
    // True for a held playback whose gate is still closed. Without holdPlayback no gate is made
    // and this stays false.
    [[nodiscard]] bool isPlaying() const {
        const auto gate = _playing.lock();
        return gate && !gate->isOpen();
    }
    QCoro::Task<> prefetchFromCacheOnly(QStringList, QString, std::optional<QString>,
                                        TtsMode) override {
        co_return;
    }
    QCoro::Task<> prewarmWordsBatch(QStringList, QString) override { co_return; }

    [[nodiscard]] QStringList spokenTexts() const {
        QStringList texts;
        for (const Spoken &s : spoken) texts.append(s.text);
        return texts;
    }

    QStringList cached;
    QList<Spoken> spoken;
    QStringList preloads;
    int stops = 0;
    std::exception_ptr speakFailure;
    bool holdPlayback = false;

private:
    // Weak, so it empties by itself when the playback ends. It points at the latest held playback,
    // which is the one finishPlayback() releases.
    std::weak_ptr<TestGate> _playing;
};
