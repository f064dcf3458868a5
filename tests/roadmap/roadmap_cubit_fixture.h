/*
 * Sets up a roadmap cubit whose cloud, generator, storage and clock are all under the test's
 * control. A test puts data into the store or the cache, runs a load through `run`, then compares
 * the recorded states, the requests the fakes noted and the cached text. The constructor attaches
 * the recorder before anything is loaded, so a test sees a load's first state too. The cubit and
 * the recorder can be remade within a test, but the recorder has to follow the cubit it watches.
 */
#pragma once

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>
#include <chrono>
#include <memory>

#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/roadmap_fakes.h"
#include "roadmap/roadmap_learner_fixture.h"
#include "support/roadmap_test_support.h"
#include "support/state_recorder.h"
#include "support/test_time.h"
#include "support/wait_until.h"

// GoogleTest finds this overload by the argument's type and prints readable states when a
// comparison fails.
inline void PrintTo(const RoadmapState &state, std::ostream *out) {
    *out << state.toString().toStdString();
}

inline const QString kDone = QStringLiteral("completed");
inline const QString kPending = QStringLiteral("pending");

// A roadmap of the signed-in learner as the cloud stores it.
inline Roadmap cloudRoadmap(QList<RoadmapStep> steps, const QString &id = QStringLiteral("rm-1"),
                            const QString &language = QStringLiteral("es")) {
    Roadmap roadmap;
    roadmap.id = id;
    roadmap.title = QStringLiteral("Spanish A2");
    roadmap.userId = QStringLiteral("learner-1");
    roadmap.targetLanguage = language;
    roadmap.cefrLevel = QStringLiteral("A2");
    roadmap.steps = std::move(steps);
    return roadmap;
}

// Leaves id, user, language and level unset, so a test can tell that the cubit filled them in. The
// titles depend on the index alone, so two calls with the same count give equal steps.
inline Roadmap generatedSteps(int count) {
    Roadmap roadmap;
    roadmap.title = QStringLiteral("Generated");
    for (int i = 0; i < count; ++i) {
        RoadmapStep next;
        next.title = QStringLiteral("Generated step ") + QString::number(i);
        roadmap.steps.append(next);
    }
    return roadmap;
}

// The roadmap holder over an in-memory cloud and a scripted generator, for a learner of
// Spanish from English whose time moves by hand; records what it publishes and celebrates.
class RoadmapCubitFixture : public RoadmapLearnerFixture {
protected:
    RoadmapCubitFixture() {
        cubit = makeCubit();
        recorder =
            std::make_unique<StateRecorder<RoadmapState>>(*cubit, &RoadmapCubit::stateChanged);
        QObject::connect(&celebrations, &StepCelebrationService::events,
                         [this](const CelebrationEvent &event) { celebrated.append(event); });
    }

    std::unique_ptr<RoadmapCubit> makeCubit() {
        return std::make_unique<RoadmapCubit>(genUi, *userContext, store, celebrations, storage,
                                              currentUser, time, sleeper);
    }

    // A failed assertion here leaves only this helper; the calling test goes on.
    void run(QCoro::Task<> task) {
        const auto outcome = runTask(std::move(task));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    }

    // Shows `roadmap` as a load from the cloud does (the cloud keeps its copy), and forgets
    // what the load published and asked for ahead.
    void show(const Roadmap &roadmap) {
        // With both entries gone the load cannot start from an older roadmap and has to take the
        // cloud's.
        forgetCache();
        store.roadmaps = {roadmap};
        run(cubit->loadRoadmap(QStringLiteral("es")));
        ASSERT_EQ(cubit->state().roadmap, roadmap);
        store.nodeRequests.clear();
        recorder->clear();
    }

    // Moves the hand-moved time on in steps, letting the waits that fall due resume between
    // them.
    void elapse(std::chrono::milliseconds total,
                std::chrono::milliseconds step = std::chrono::seconds(1)) {
        // The total is rounded up to whole steps: 2500 ms in steps of 1 s moves the time three
        // times, by 3 s. The step must be above zero or the loop does not end.
        for (std::chrono::milliseconds passed{0}; passed < total; passed += step) {
            time.advance(step);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
    }

    void forgetCache() {
        for (const QString &key : {QStringLiteral("roadmap_obj_learner-1_es"),
                                   QStringLiteral("roadmap_id_learner-1_es")})
            await(storage.remove(key));
    }

    void cache(const QString &key, const QString &text) { await(storage.setString(key, text)); }
    // The key's owner comes from the argument, not from the roadmap's own `userId`, so the two can
    // be made to differ. The key ends in `_es` whatever the roadmap's language, and the id entry
    // is left alone.
    void cache(const Roadmap &roadmap, const QString &owner = QStringLiteral("learner-1")) {
        cache(u"roadmap_obj_" + owner + u"_es", roadmap.toJson().toJsonString());
    }
    std::optional<QString> cached(const QString &key) { return await(storage.getString(key)); }
    std::optional<Roadmap> cachedRoadmap(const QString &owner = QStringLiteral("learner-1")) {
        const std::optional<QString> text = cached(u"roadmap_obj_" + owner + u"_es");
        // A missing entry gives no roadmap, while text that is not JSON is parsed as an empty
        // object.
        if (!text) return std::nullopt;
        return Roadmap::fromJson(QJsonDocument::fromJson(text->toUtf8()).object());
    }

    const QList<RoadmapState> &states() const { return recorder->states(); }

    // Members are destroyed in reverse order, so the recorder goes before the cubit, and the cubit
    // before the fakes it was given.
    MemoryRoadmapStore store;
    ScriptedGenUi genUi;
    StepCelebrationService celebrations;
    ManualSleeper sleeper{time};
    std::unique_ptr<RoadmapCubit> cubit;
    std::unique_ptr<StateRecorder<RoadmapState>> recorder;
    QList<CelebrationEvent> celebrated;
};
