#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "account/auth_bloc.h"
#include "account/session_current_user.h"
#include "account/user_pool_session_source.h"
#include "app/composition/installers.h"
#include "app/notification_registration_service.h"
#include "core/clock.h"
#include "core/documents_directory.h"
#include "data/auth/http_user_pool_client.h"
#include "data/graphql/http_graphql_client.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_storage_service.h"
#include "domain/content_generation_job.h"
#include "domain/roadmap.h"
#include "frame/service_registry.h"
#include "support/account_fakes.h"
#include "support/fixed_current_user.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"
#include "support/scripted_tutor_audio.h"
#include "support/sign_up.h"
#include "support/state_recorder.h"
#include "support/wait_until.h"

// The system browser is never needed: the learners of these journeys use e-mail sign-in.
class NoBrowser final : public UrlLauncher {
public:
    bool openUrl(const QUrl &) override { return false; }
};

// One installation of the app against the in-process stand-in, composed by the program's
// own installers. Its learner signs in through the user pool, so every GraphQL call carries
// the tokens of whoever signed in; or is signed in already as `sub` (the stand-in mints the
// tokens); or, with an empty `sub`, is a visitor whom nobody signed in.
class JourneyApp final {
public:
    explicit JourneyApp(LocalCloudFixture &cloud) : JourneyApp(cloud, std::nullopt) {}
    JourneyApp(LocalCloudFixture &cloud, const QString &sub)
        : JourneyApp(cloud, std::optional<QString>(sub)) {}
    // Signed in as `sub`, every GraphQL call going through the client `wrap` makes around the
    // installation's own (a benchmark notes what the application sends).
    using WrapGraphQL =
        std::function<std::unique_ptr<GraphQLClient>(std::unique_ptr<GraphQLClient>)>;
    JourneyApp(LocalCloudFixture &cloud, const QString &sub, const WrapGraphQL &wrap)
        : JourneyApp(cloud, std::optional<QString>(sub), wrap) {}
    JourneyApp(const JourneyApp &) = delete;
    JourneyApp &operator=(const JourneyApp &) = delete;

    template <typename T>
    [[nodiscard]] T &get() {
        return _registry.get<T>();
    }
    [[nodiscard]] ServiceRegistry &registry() { return _registry; }
    [[nodiscard]] CurrentUser &currentUser() { return *_seams.currentUser; }
    [[nodiscard]] GraphQLClient &graphql() { return *_graphql; }
    [[nodiscard]] LocalStorageService &storage() { return _storage; }
    // The installation's documents folder, where its database file lies.
    [[nodiscard]] QString documentsPath() const { return _folder.path(); }
    // The tutor's microphone, which the test speaks into.
    [[nodiscard]] ScriptedTutorAudio::Microphone &tutorMicrophone() { return *_microphone; }
    // Every state of the published sign-in state holder, in order.
    [[nodiscard]] const QList<AuthState> &authStates() const { return _authStates->states(); }

private:
    JourneyApp(LocalCloudFixture &cloud, std::optional<QString> sub, const WrapGraphQL &wrap = {})
        : _config(cloud.configuration()),
          _userPool(_config, &cloud.network(), _secrets, _browser),
          _sessions(_userPool),
          _sessionUser(_sessions),
          _storage(_folder.filePath(QStringLiteral("preferences.json"))) {
        if (sub) {
            _graphql = cloud.makeClient(*sub);
            _fixedUser = std::make_unique<FixedCurrentUser>(*sub);
        } else {
            _graphql = std::make_unique<HttpGraphQLClient>(_config, &cloud.network(), &_sessions);
        }
        if (wrap) _graphql = wrap(std::move(_graphql));
        EXPECT_TRUE(runTask(_storage.load()).ok()) << "the store loads as at start-up";
        _seams.graphql = _graphql.get();
        _seams.network = &cloud.network();
        _seams.userPool = &_userPool;
        _seams.currentUser =
            _fixedUser ? static_cast<CurrentUser *>(_fixedUser.get()) : &_sessionUser;
        _seams.documents = &_documents;
        _seams.secureStore = &_secrets;
        _seams.storage = &_storage;
        _seams.notifications = &DesktopNotificationClient::instance();
        _seams.sleeper = &_sleeper;
        _seams.urlLauncher = &_browser;
        _seams.tutorService = _config.tutorUrl;
        _seams.tutorAudio = ScriptedTutorAudio::maker(_microphone);
        installApplication(_registry, _seams);
        _authStates =
            std::make_unique<StateRecorder<AuthState>>(get<AuthBloc>(), &AuthBloc::stateChanged);
    }

    CloudConfiguration _config;
    MemorySecureStore _secrets;
    NoBrowser _browser;
    HttpUserPoolClient _userPool;
    UserPoolSessionSource _sessions;
    SessionCurrentUser _sessionUser;
    std::unique_ptr<FixedCurrentUser> _fixedUser;
    std::unique_ptr<GraphQLClient> _graphql;
    QTemporaryDir _folder;
    FixedDocumentsDirectory _documents{_folder.path()};
    LocalStorageService _storage;
    RecordingSleeper _sleeper;
    std::shared_ptr<ScriptedTutorAudio::Microphone> _microphone =
        std::make_shared<ScriptedTutorAudio::Microphone>();
    AppSeams _seams;
    ServiceRegistry _registry;
    std::unique_ptr<StateRecorder<AuthState>> _authStates;
};

// Shared steps of the journeys against one in-process stand-in.
class JourneyTest : public ::testing::Test {
protected:
    // Sign-up, the e-mailed code, sign-in; answers the signed-in user's id.
    QString signUpAndSignIn(JourneyApp &app, const QString &email) {
        ::signUpAndSignIn(cloud, app.get<IAuthRepository>(), email);
        const auto sub = runTask(app.currentUser().sub());
        EXPECT_TRUE(sub.ok()) << sub.errorText().toStdString();
        const QString userId = sub.value.value_or(QString());
        const QList<AuthState> &states = app.authStates();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !states.isEmpty() &&
                       std::holds_alternative<AuthAuthenticated>(states.back());
            },
            10000));
        if (const auto *signedIn =
                states.isEmpty() ? nullptr : std::get_if<AuthAuthenticated>(&states.back())) {
            EXPECT_EQ(signedIn->user.userId, userId) << "the id every repository files under";
            EXPECT_EQ(signedIn->user.email, email);
        }
        return userId;
    }

    // A German A1 roadmap of three steps, the first with a listening and a reading satellite.
    static Roadmap draftRoadmap(const QString &userId) {
        Roadmap roadmap;
        roadmap.title = QStringLiteral("German A1");
        roadmap.userId = userId;
        roadmap.targetLanguage = QStringLiteral("de");
        roadmap.cefrLevel = QStringLiteral("A1");
        roadmap.nextLevel = QStringLiteral("A2");
        roadmap.totalStepsInLevel = 3;
        RoadmapStep first;
        first.title = QStringLiteral("Greetings");
        first.status = QStringLiteral("in_progress");
        RoadmapSatelliteStep listening;
        listening.type = QStringLiteral("listening");
        RoadmapSatelliteStep reading;
        reading.type = QStringLiteral("reading");
        first.satelliteSteps = QList{listening, reading};
        roadmap.steps = {first, RoadmapStep{}, RoadmapStep{}};
        return roadmap;
    }

    static Roadmap saveRoadmap(IRoadmapRepository &roadmaps, const QString &userId) {
        const auto saved = runTask(roadmaps.saveRoadmap(draftRoadmap(userId)));
        EXPECT_TRUE(saved.ok()) << saved.errorText().toStdString();
        return saved.value.value_or(Roadmap{});
    }

    // Ensures the step's content and polls its job until everything is ready.
    static ContentGenerationJob readyContent(IRoadmapRepository &roadmaps, const QString &roadmapId,
                                             int stepIndex) {
        auto job = runTask(roadmaps.ensureNodeContent(roadmapId, stepIndex, QStringLiteral("en")))
                       .value.value_or(std::nullopt);
        for (int poll = 0;
             poll < 10 && job &&
             !(job->isScenarioReady() && job->isListeningReady() && job->isReadingReady());
             ++poll)
            job = runTask(roadmaps.getContentJob(job->id)).value.value_or(std::nullopt);
        EXPECT_TRUE(job && job->isScenarioReady() && job->isListeningReady() &&
                    job->isReadingReady());
        return job.value_or(ContentGenerationJob{});
    }

    LocalCloudFixture cloud;
};
