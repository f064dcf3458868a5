/*
 * Replaces the roadmap cloud store, the roadmap generator and the lesson history with in-memory
 * objects that a test scripts and then inspects. A call that is recorded appends its arguments
 * first, and only then throws a scripted failure or waits at a gate, so a test can see a request
 * that failed or is still held. Failures are kept as exception pointers and rethrown inside the
 * coroutine, so they reach the caller when it awaits the task. Answers are read from public fields
 * after the gate has opened, which lets a test change them while a call is held.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <exception>
#include <optional>

#include "core/exceptions.h"
#include "data/history/history_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "roadmap/gen_ui_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "support/frame_fakes.h"

// The cloud's roadmaps in memory. Reads find what the test stored; writes record what they
// were given. Gates hold a call back until the test opens them.
class MemoryRoadmapStore final : public IRoadmapRepository {
public:
    // Compared field by field, so a test can check the whole list of requests in one expectation.
    struct NodeRequest {
        QString roadmapId;
        int stepIndex = 0;
        std::optional<QString> sourceLanguage;
        bool operator==(const NodeRequest &) const = default;
    };
    struct ProgressWrite {
        QString roadmapId;
        int stepIndex = 0;
        // Unset for a step's own progress and set for a satellite's; both kinds share one list,
        // which keeps the order of the calls.
        std::optional<int> satelliteIndex;
        QString status;
        std::optional<QString> generatedContentId;
        std::optional<Roadmap> snapshot;
        bool operator==(const ProgressWrite &) const = default;
    };

    // Replaces whatever id came in with one made from the count: with two roadmaps stored, the
    // next becomes "roadmap-3". A scripted failure leaves the stored list as it was.
    QCoro::Task<Roadmap> saveRoadmap(Roadmap roadmap) override {
        saved.append(roadmap);
        if (saveFailure) std::rethrow_exception(saveFailure);
        roadmap.id = QStringLiteral("roadmap-") + QString::number(roadmaps.size() + 1);
        roadmaps.append(roadmap);
        co_return roadmap;
    }
    // The stored roadmap changes only after the gate opens and no failure is set. A roadmap whose
    // id matches none is returned but not added.
    QCoro::Task<Roadmap> updateRoadmap(Roadmap roadmap) override {
        updated.append(roadmap);
        if (updateGate) co_await updateGate->pass();
        if (updateFailure) std::rethrow_exception(updateFailure);
        for (Roadmap &stored : roadmaps)
            if (stored.id == roadmap.id) stored = roadmap;
        co_return roadmap;
    }
    QCoro::Task<std::optional<Roadmap>> getRoadmap(QString targetLanguage,
                                                   QString userId) override {
        // Recorded as one text, such as "es/learner-1".
        byLanguage.append(QString(targetLanguage + u'/' + userId));
        // The search starts after the gate, so a roadmap stored while the read is held is still
        // found.
        if (readGate) co_await readGate->pass();
        for (const Roadmap &stored : roadmaps)
            if (stored.targetLanguage == targetLanguage && stored.userId == userId)
                co_return stored;
        co_return std::nullopt;
    }
    QCoro::Task<QList<Roadmap>> listByUser(QString) override { co_return roadmaps; }
    // Does not wait at readGate, unlike the reads by language and by id.
    QCoro::Task<std::optional<Roadmap>> getRoadmapByLevel(QString cefrLevel, QString targetLanguage,
                                                          QString userId) override {
        byLevel.append(QString(cefrLevel + u'/' + targetLanguage + u'/' + userId));
        for (const Roadmap &stored : roadmaps)
            if (stored.cefrLevel == cefrLevel && stored.targetLanguage == targetLanguage)
                co_return stored;
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<Roadmap>> getRoadmapById(QString id) override {
        byId.append(id);
        if (readGate) co_await readGate->pass();
        for (const Roadmap &stored : roadmaps)
            if (stored.id == id) co_return stored;
        co_return std::nullopt;
    }
    QCoro::Task<> deleteRoadmap(QString) override { co_return; }
    QCoro::Task<std::optional<ContentGenerationJob>> ensureNodeContent(
        QString roadmapId, int stepIndex, std::optional<QString> sourceLanguage) override {
        nodeRequests.append({roadmapId, stepIndex, sourceLanguage});
        // Dequeued before it is thrown, so each failure hits one request: with one queued, the
        // first request throws and the second is answered. A failing request does not wait at the
        // gate.
        if (!nodeFailures.isEmpty()) std::rethrow_exception(nodeFailures.dequeue());
        if (ensureGate) co_await ensureGate->pass();
        co_return jobsByNode.contains(stepIndex) ? std::optional(jobsByNode.value(stepIndex))
                                                 : std::nullopt;
    }
    QCoro::Task<std::optional<ContentGenerationJob>> getContentJob(QString jobId) override {
        jobFetches.append(jobId);
        // A reference, because taking an answer must shorten the stored list; an unknown job gets
        // an empty list here and so answers nothing.
        QList<std::optional<ContentGenerationJob>> &answers = jobAnswers[jobId];
        co_return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
    // Echoes the snapshot that the caller passed, or an empty roadmap without one; the stored
    // roadmaps stay unchanged.
    QCoro::Task<Roadmap> updateNodeProgress(QString roadmapId, int stepIndex, QString status,
                                            NodeProgressOptions options) override {
        progressWrites.append({roadmapId, stepIndex, std::nullopt, status,
                               options.generatedContentId, options.roadmapSnapshot});
        if (progressFailure) std::rethrow_exception(progressFailure);
        co_return options.roadmapSnapshot.value_or(Roadmap());
    }
    QCoro::Task<Roadmap> updateSatelliteProgress(QString roadmapId, int stepIndex,
                                                 int satelliteIndex, QString status,
                                                 SatelliteProgressOptions options) override {
        progressWrites.append({roadmapId, stepIndex, satelliteIndex, status,
                               options.generatedContentId, options.roadmapSnapshot});
        if (progressFailure) std::rethrow_exception(progressFailure);
        co_return options.roadmapSnapshot.value_or(Roadmap());
    }

    // What a read answers: every stored roadmap, the first of a language and user wins.
    QList<Roadmap> roadmaps;
    // Stays in force for every later save until the test resets it, unlike the node failures,
    // which are used up one by one.
    std::exception_ptr saveFailure;
    std::exception_ptr updateFailure;
    QQueue<std::exception_ptr> nodeFailures;
    // What ensuring a node's content answers, by step index (nothing for others), and what
    // the later fetches of a job answer, in turn (nothing once they run out).
    QHash<int, ContentGenerationJob> jobsByNode;
    QHash<QString, QList<std::optional<ContentGenerationJob>>> jobAnswers;
    std::exception_ptr progressFailure;
    // A null gate lets calls straight through. QPointer also turns null when the gate is
    // destroyed, so no call waits on a dead one.
    QPointer<TestGate> readGate;
    QPointer<TestGate> updateGate;
    QPointer<TestGate> ensureGate;

    // Holds each roadmap as it was handed in, before a new id was given.
    QList<Roadmap> saved;
    QList<Roadmap> updated;
    QStringList byId;
    QStringList byLanguage;
    QStringList byLevel;
    QList<NodeRequest> nodeRequests;
    QStringList jobFetches;
    QList<ProgressWrite> progressWrites;
};

// A roadmap generator whose answers the test queues; records every request.
class ScriptedGenUi final : public IGenUiService {
public:
    struct Request {
        std::optional<QString> cefrLevel;
        QString targetLanguage;
        int stepOffset = 0;
        bool operator==(const Request &) const = default;
    };

    QCoro::Task<std::optional<Roadmap>> generateStartRoadmap(std::optional<QString> cefrLevel,
                                                             QString targetLanguage,
                                                             int stepOffset) override {
        requests.append({cefrLevel, targetLanguage, stepOffset});
        if (gate) co_await gate->pass();
        // An empty queue and a queued empty answer look the same to the caller: no roadmap.
        if (answers.isEmpty()) co_return std::nullopt;
        co_return answers.dequeue();
    }
    QCoro::Task<> prefetchNextLevel(QString nextLevel, QString) override {
        prefetched.append(nextLevel);
        co_return;
    }

    QQueue<std::optional<Roadmap>> answers;
    QPointer<TestGate> gate;
    QList<Request> requests;
    QStringList prefetched;
};

// A lesson history that the test sets, or that fails.
class FixedHistory final : public IHistoryRepository {
public:
    QCoro::Task<QList<HistoryItem>> loadHistory(QString targetLanguage) override {
        reads.append(targetLanguage);
        if (failure) std::rethrow_exception(failure);
        // Hands out a copy of the same items for whichever language is asked; the language is only
        // recorded.
        co_return QList<HistoryItem>(items);
    }
    QCoro::Task<> saveToHistory(HistoryItem) override { co_return; }

    QList<HistoryItem> items;
    std::exception_ptr failure;
    QStringList reads;
};
