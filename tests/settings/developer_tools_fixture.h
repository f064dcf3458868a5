#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <exception>
#include <memory>
#include <ostream>

#include "data/history/amplify_history_repository.h"
#include "data/listening/listening_repository.h"
#include "data/progress/amplify_progress_repository.h"
#include "data/quota/quota_signal.h"
#include "data/roadmap/amplify_roadmap_generation_repository.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "frame/coach/stored_coach_marks.h"
#include "frame/state/active_languages_cubit.h"
#include "localcloud/fault_injection.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/gen_ui_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/roadmap_learner_fixture.h"
#include "settings/developer_tools.h"
#include "support/fake_graphql_client.h"
#include "support/local_cloud_fixture.h"
#include "support/test_time.h"
#include "support/wait_until.h"

// Listening content that is never read; clearing its cache fails when told to.
class ClearableListening final : public IListeningRepository {
public:
    QCoro::Task<std::optional<ListeningSession>> getSessionById(QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QByteArray>> fetchAudio(QString) override { co_return std::nullopt; }
    QCoro::Task<> clearCache() override {
        ++clears;
        if (failure) std::rethrow_exception(failure);
        co_return;
    }

    int clears = 0;
    std::exception_ptr failure;
};

// A tester signed in as "learner-1", learning Spanish from English, whose developer tools
// work on the real roadmap holder, roadmap store and profile against the stand-in. Every
// notice the tools give is kept.
class DeveloperToolsFixture : public RoadmapLearnerFixture {
protected:
    static constexpr QStringView kLearner = u"learner-1";
    static constexpr QStringView kOtherLearner = u"learner-2";

    DeveloperToolsFixture() {
        generation = std::make_unique<AmplifyRoadmapGenerationRepository>(cloud);
        genUi = std::make_unique<GenUiService>(progress, history, *userContext, cloudRoadmaps,
                                               *generation, QuotaSignal::instance(), fast, fast);
        roadmap = std::make_unique<RoadmapCubit>(*genUi, *userContext, cloudRoadmaps, celebrations,
                                                 storage, currentUser, fast, fast);
        languages = std::make_unique<ActiveLanguagesCubit>(auth, cloudRoadmaps, profile);
        tools = std::make_unique<DeveloperTools>(DeveloperTools::Services{
            profile, *languages, *roadmap, cloudRoadmaps, listening, auth, marks});
        QObject::connect(tools.get(), &DeveloperTools::notice,
                         [this](const DeveloperNotice &notice) { notices.append(notice); });
    }

    ~DeveloperToolsFixture() override {
        // Background requests end before the services they use go.
        (void)waitUntil([&] { return genUi->jobsInFlight() == 0 && cloud.inFlight() == 0; });
        tools.reset();
        languages.reset();
        roadmap.reset();
    }

    // A Spanish A2 roadmap: step 0 in progress with a mandatory listening and reading, then
    // two pending steps.
    static Roadmap spanishDraft(const QString &language = QStringLiteral("es")) {
        Roadmap draft;
        draft.title = language + u" A2";
        draft.targetLanguage = language;
        draft.cefrLevel = QStringLiteral("A2");
        draft.totalStepsInLevel = 3;
        RoadmapStep first;
        first.title = QStringLiteral("Greetings");
        first.status = QStringLiteral("in_progress");
        RoadmapSatelliteStep listening;
        listening.type = QStringLiteral("listening");
        RoadmapSatelliteStep reading;
        reading.type = QStringLiteral("reading");
        first.satelliteSteps = QList{listening, reading};
        RoadmapStep second;
        second.title = QStringLiteral("Bakery");
        draft.steps = {first, second, RoadmapStep{}};
        return draft;
    }

    // Stores the roadmap for `owner` in the stand-in and answers it as stored.
    Roadmap store(Roadmap draft, QStringView owner = kLearner) {
        lc.setSub(owner.toString());
        draft.userId = owner.toString();
        Roadmap stored = await(cloudRoadmaps.saveRoadmap(draft));
        lc.setSub(kLearner.toString());
        return stored;
    }

    // The owner's roadmap of the language as the stand-in keeps it.
    std::optional<Roadmap> inCloud(const QString &language = QStringLiteral("es"),
                                   QStringView owner = kLearner) {
        lc.setSub(owner.toString());
        std::optional<Roadmap> found = await(cloudRoadmaps.getRoadmap(language, owner.toString()));
        lc.setSub(kLearner.toString());
        return found;
    }

    // Removes every roadmap of the owner from the stand-in.
    void wipe(QStringView owner) {
        lc.setSub(owner.toString());
        for (const Roadmap &stored : await(cloudRoadmaps.listByUser(owner.toString())))
            await(cloudRoadmaps.deleteRoadmap(*stored.id));
        lc.setSub(kLearner.toString());
    }

    // The stand-in refuses the next roadmap deletion as it refuses another owner's.
    void refuseNextDeletion() {
        localcloud::FaultInjection refusal;
        refusal.operation = QStringLiteral("DeleteRoadmap");
        refusal.errors = {
            {QStringLiteral("Not Authorized to access deleteUserRoadmap on type Mutation"),
             QStringLiteral("Unauthorized")}};
        lc.inject(refusal);
    }

    // Loads the learner's Spanish roadmap into the holder, as the roadmap screen does.
    void openRoadmap() {
        await(roadmap->loadRoadmap(QStringLiteral("es")));
        ASSERT_TRUE(roadmap->state().roadmap.has_value())
            << roadmap->state().toString().toStdString();
    }

    // Whether the holder's background cloud writes have all landed.
    bool cloudSettled() {
        return waitUntil([&] { return cloud.inFlight() == 0; });
    }

    LocalCloudFixture lc;
    std::unique_ptr<HttpGraphQLClient> http = lc.makeClient(kLearner.toString());
    FakeGraphQLClient cloud{*http};
    FastTime fast{25};
    AmplifyRoadmapRepository cloudRoadmaps{cloud, currentUser};
    AmplifyProgressRepository progressRepository{cloud};
    LearningProgressService progress{progressRepository};
    AmplifyHistoryRepository history{cloud, currentUser};
    std::unique_ptr<AmplifyRoadmapGenerationRepository> generation;
    std::unique_ptr<GenUiService> genUi;
    StepCelebrationService celebrations;
    ClearableListening listening;
    StoredCoachMarks marks{currentUser, storage.store()};
    std::unique_ptr<RoadmapCubit> roadmap;
    std::unique_ptr<ActiveLanguagesCubit> languages;
    std::unique_ptr<DeveloperTools> tools;
    QList<DeveloperNotice> notices;
};

inline void PrintTo(const DeveloperNotice &value, std::ostream *os) {
    *os << value.toString().toStdString();
}
