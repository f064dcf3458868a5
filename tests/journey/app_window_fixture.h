#pragma once

#include <QFile>
#include <QTemporaryDir>

#include "account/sign_in_client.h"
#include "account/sign_in_current_user.h"
#include "app/my_app_state.h"
#include "data/graphql/cloud_clients.h"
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
        SignInClient::instance().resetForTesting();
        CloudClients::instance().resetForTesting();
    }

    QTemporaryDir dir;
    // The tutor's microphone in the window, which the test speaks into.
    std::shared_ptr<ScriptedTutorAudio::Microphone> microphone =
        std::make_shared<ScriptedTutorAudio::Microphone>();
    AppEnvironment environment;
};
