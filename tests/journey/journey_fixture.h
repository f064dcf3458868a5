#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <memory>
#include <optional>

#include "account/account_fakes.h"
#include "account/amplify_auth_repository.h"
#include "account/auth_bloc.h"
#include "account/http_user_pool_client.h"
#include "account/session_current_user.h"
#include "account/user_pool_session_source.h"
#include "core/clock.h"
#include "data/graphql/http_graphql_client.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "domain/content_generation_job.h"
#include "domain/roadmap.h"
#include "support/fixed_current_user.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"

// The system browser is never needed: the learners of these journeys use e-mail sign-in.
class NoBrowser final : public UrlLauncher {
public:
    bool openUrl(const QUrl &) override { return false; }
};

// The sign-in side of one installation of the app, wired as the app wires it: every GraphQL
// call carries the tokens of whoever signed in through the user pool.
struct SignInStack {
    explicit SignInStack(LocalCloudFixture &cloud)
        : config(cloud.configuration()),
          userPool(config, &cloud.network(), secrets, browser),
          sessions(userPool),
          currentUser(sessions),
          graphql(config, &cloud.network(), &sessions),
          auth(userPool),
          bloc(auth) {
        QObject::connect(&bloc, &AuthBloc::stateChanged,
                         [this](const AuthState &state) { states.append(state); });
    }

    CloudConfiguration config;
    MemorySecureStore secrets;
    NoBrowser browser;
    HttpUserPoolClient userPool;
    UserPoolSessionSource sessions;
    SessionCurrentUser currentUser;
    HttpGraphQLClient graphql;
    AmplifyAuthRepository auth;
    AuthBloc bloc;
    QList<AuthState> states;
};

// A learner already signed in: the fixture mints the user-pool tokens of `sub`.
struct TokenStack {
    TokenStack(LocalCloudFixture &cloud, const QString &sub)
        : graphqlClient(cloud.makeClient(sub)), graphql(*graphqlClient), currentUser(sub) {}

    std::unique_ptr<HttpGraphQLClient> graphqlClient;
    HttpGraphQLClient &graphql;
    FixedCurrentUser currentUser;
};

// Runs the event loop until `done` holds or ten seconds pass; answers `done()`.
template <typename Predicate>
bool runUntil(Predicate done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Shared steps of the journeys against one in-process stand-in.
class JourneyTest : public ::testing::Test {
protected:
    // Posts to a test hook and answers its JSON.
    QJsonObject hook(const QString &name, const QJsonObject &body) {
        const RawHttpAnswer answer =
            cloud.post(u"/__test/" + name, QJsonDocument(body).toJson(QJsonDocument::Compact));
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }

    // The last code the stand-in e-mailed to `email` for `purpose`.
    QString mailedCode(const QString &email, const QString &purpose) {
        QString code;
        const QJsonArray messages =
            hook(QStringLiteral("outbox"), {{QStringLiteral("email"), email}})
                .value(u"messages")
                .toArray();
        for (const QJsonValue &message : messages)
            if (message[u"purpose"] == purpose) code = message[u"code"].toString();
        return code;
    }

    // Sign-up, the e-mailed code, sign-in; answers the signed-in user's id.
    QString signUpAndSignIn(SignInStack &app, const QString &email) {
        const QString password = QStringLiteral("Journey-Password-42");
        const auto signedUp = runTask(
            app.auth.signUp(email, QStringLiteral("Ada"), QStringLiteral("Lovelace"), password));
        EXPECT_TRUE(signedUp.ok()) << signedUp.errorText().toStdString();
        const QString code = mailedCode(email, QStringLiteral("signUp"));
        EXPECT_EQ(code.size(), 6);
        const auto confirmed = runTask(app.auth.confirmSignUp(email, code));
        EXPECT_TRUE(confirmed.ok()) << confirmed.errorText().toStdString();
        const auto signedIn = runTask(app.auth.signIn(email, password));
        EXPECT_TRUE(signedIn.ok()) << signedIn.errorText().toStdString();
        const auto sub = runTask(app.currentUser.sub());
        EXPECT_TRUE(sub.ok()) << sub.errorText().toStdString();
        const QString userId = sub.value.value_or(QString());
        EXPECT_TRUE(runUntil([&] {
            return !app.states.isEmpty() &&
                   std::holds_alternative<AuthAuthenticated>(app.states.back());
        }));
        if (const auto *signedIn = app.states.isEmpty()
                                       ? nullptr
                                       : std::get_if<AuthAuthenticated>(&app.states.back())) {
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

    static Roadmap saveRoadmap(AmplifyRoadmapRepository &roadmaps, const QString &userId) {
        const auto saved = runTask(roadmaps.saveRoadmap(draftRoadmap(userId)));
        EXPECT_TRUE(saved.ok()) << saved.errorText().toStdString();
        return saved.value.value_or(Roadmap{});
    }

    // Ensures the step's content and polls its job until everything is ready.
    static ContentGenerationJob readyContent(AmplifyRoadmapRepository &roadmaps,
                                             const QString &roadmapId, int stepIndex) {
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
