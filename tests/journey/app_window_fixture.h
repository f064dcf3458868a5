#pragma once

#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "account/sign_in_client.h"
#include "account/sign_in_current_user.h"
#include "account/user_profile_cubit.h"
#include "app/my_app_state.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/restart_widget.h"
#include "data/auth/auth_repository.h"
#include "data/graphql/cloud_clients.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/ui/navigation_host.h"
#include "journey/journey_fixture.h"

// The whole application as the program starts it, against the in-process stand-in: its
// configuration asset, a documents folder and a secret store of its own, no browser.
class AppWindowTest : public JourneyTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CloudClients::instance().resetForTesting();
        SignInClient::instance().resetForTesting();
        const QString path = dir.filePath(QStringLiteral("amplify_outputs.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cloud.configurationText());
        environment.configAssetPath = path;
        environment.documents = std::make_shared<FixedDocumentsDirectory>(dir.path());
        environment.secureStore = std::make_shared<MemorySecureStore>();
        environment.urlLauncher = std::make_shared<NoBrowser>();
        environment.currentUser = std::make_shared<SignInCurrentUser>();
        environment.tutorAudio = ScriptedTutorAudio::maker(microphone);
    }
    void TearDown() override {
        root.reset();
        SignInClient::instance().resetForTesting();
        CloudClients::instance().resetForTesting();
    }

    static constexpr int kWindowPatience = 20'000;

    // Opens the application's window as the program does and waits for its first screen.
    void openWindow(QSize size = {1000, 800}) {
        root = std::make_unique<RestartWidget>(
            [this](QWidget *parent) { return new MyApp(environment, parent); });
        root->resize(size);
        root->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen() != nullptr; }, kWindowPatience));
    }
    // Signs in, from the open window, an account made on another device; waits until the tree
    // is rebuilt for the learner and shows "/dashboard" with the profile loaded.
    void signInToWindow(const QString &email) {
        const int restarts = root->restartCount();
        const auto signedIn = runTask(registry()->get<IAuthRepository>().signIn(
            email, QStringLiteral("Journey-Password-42")));
        ASSERT_TRUE(signedIn.ok()) << signedIn.errorText().toStdString();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return root->restartCount() > restarts; }, kWindowPatience));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return path() == QStringLiteral("/dashboard") && screen() &&
                       !registry()->get<UserProfileCubit>().state().isLoading;
            },
            kWindowPatience));
    }

    [[nodiscard]] MyApp *app() const {
        return root ? qobject_cast<MyApp *>(root->child()) : nullptr;
    }
    [[nodiscard]] ServiceRegistry *registry() const {
        return app() ? app()->state().registry() : nullptr;
    }
    [[nodiscard]] AppRouter &router() const { return *app()->state().router(); }
    // The page the window's router shows; none while the tree is being built.
    [[nodiscard]] QWidget *screen() const {
        MyApp *current = app();
        if (!current || !current->published()) return nullptr;
        return current->published()->host().currentScreen();
    }
    [[nodiscard]] QString path() const {
        return app() && app()->state().router() ? AppLocation::path(router().location())
                                                : QString();
    }
    bool waitForPath(const QString &expected) {
        return QTest::qWaitFor([&] { return path() == expected && screen(); }, kWindowPatience);
    }

    QTemporaryDir dir;
    // The tutor's microphone in the window, which the test speaks into.
    std::shared_ptr<ScriptedTutorAudio::Microphone> microphone =
        std::make_shared<ScriptedTutorAudio::Microphone>();
    AppEnvironment environment;
    std::unique_ptr<RestartWidget> root;
};
