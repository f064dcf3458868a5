// A learner deletes their account through the settings holder of an installation composed as
// the program composes it: the stand-in forgets the account, and the installation keeps
// nothing of theirs (saved steps in the database, their audio on disk, the listening cache,
// their preferences).
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QSet>

#include "data/auth/auth_repository.h"
#include "data/listening/listening_cache_service.h"
#include "data/offline/local_offline_content_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_preferences_service.h"
#include "journey/journey_fixture.h"
#include "offline/offline_content_service.h"
#include "settings/settings_cubit.h"
#include "support/sign_up.h"

using namespace Qt::StringLiterals;

namespace {

const QString kEmail = u"leaving@example.com"_s;

// The files under root but the database and the preference store, which are checked through
// what they hold.
QSet<QString> filesUnder(const QString &root) {
    QSet<QString> files;
    QDirIterator walk(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString file = walk.next();
        const QString name = walk.fileName();
        if (!name.startsWith(u"vamu_app_db_"_s) && name != u"preferences.json"_s)
            files.insert(file);
    }
    return files;
}

class AccountDeletionJourneyTest : public JourneyTest {
protected:
    // The learner's roadmap with its first step's listening session current and its reading
    // session next, saved for offline use.
    void saveStepsOffline() {
        const Roadmap saved = saveRoadmap(app.get<IRoadmapRepository>(), userId);
        ASSERT_TRUE(saved.id);
        const ContentGenerationJob job = readyContent(app.get<IRoadmapRepository>(), *saved.id, 0);
        ASSERT_TRUE(job.listeningContentId && job.readingContentId);
        RoadmapStep listening;
        listening.title = u"Greetings"_s;
        listening.contentType = u"listening"_s;
        listening.generatedContentId = job.listeningContentId;
        RoadmapStep reading = listening;
        reading.contentType = u"reading"_s;
        reading.generatedContentId = job.readingContentId;
        Roadmap roadmap = saved;
        roadmap.steps = {listening, reading};
        OfflineSettings anyNetwork = offline().settings();
        anyNetwork.wifiOnlyDownloads = false;
        offline().setSettings(anyNetwork);
        const auto result = runTask(offline().downloadCurrentAndNext({}, roadmap));
        ASSERT_TRUE(result.ok()) << result.errorText().toStdString();
        ASSERT_EQ(*result.value, CascadeDownloadResult::success)
            << toString(*result.value).toStdString();
    }
    OfflineContentService &offline() { return app.get<OfflineContentService>(); }
    QList<OfflineContentItem> catalogue() {
        return runTask(app.get<LocalOfflineContentRepository>().getAllCachedContent())
            .value.value_or(QList<OfflineContentItem>{});
    }

    JourneyApp app{cloud};
    QString userId;
};

TEST_F(AccountDeletionJourneyTest, TheSettingsHolderRemovesTheAccountAndEverythingLocalOfIt) {
    userId = signUpAndSignIn(app, kEmail);
    ASSERT_FALSE(userId.isEmpty());
    const QSet<QString> before = filesUnder(app.documentsPath());
    ASSERT_NO_FATAL_FAILURE(saveStepsOffline());
    ASSERT_EQ(catalogue().size(), 2);
    const QSet<QString> downloaded = filesUnder(app.documentsPath()) - before;
    auto &preferences = app.get<LocalPreferencesService>();
    ASSERT_TRUE(runTask(preferences.setTargetLanguage(u"de"_s)).ok());
    ASSERT_TRUE(runTask(preferences.setReminderMinuteOfDay(450)).ok());
    auto &cache = app.get<ListeningCacheService>();
    ASSERT_GT(*runTask(cache.getTotalCacheSize()).value, 0);

    auto &settings = app.get<SettingsCubit>();
    ASSERT_TRUE(runTask(settings.initialize()).ok());
    ASSERT_TRUE(settings.state().userId);
    EXPECT_EQ(settings.state().savedItemsCount, 2);
    const auto deleted = runTask(settings.deleteAccount());
    ASSERT_TRUE(deleted.ok()) << deleted.errorText().toStdString();
    EXPECT_TRUE(*deleted.value);
    EXPECT_FALSE(settings.state().accountDeletionError);
    EXPECT_FALSE(settings.state().userId);

    // Nothing of the learner stays on the device.
    EXPECT_TRUE(catalogue().isEmpty());
    EXPECT_EQ(*runTask(offline().getTotalStorageUsed()).value, 0);
    EXPECT_EQ(*runTask(cache.getTotalCacheSize()).value, 0);
    EXPECT_FALSE(downloaded.isEmpty()) << "the listening step saved its audio";
    for (const QString &file : downloaded)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_FALSE(*runTask(preferences.getTargetLanguage()).value);
    EXPECT_FALSE(*runTask(preferences.getReminderMinuteOfDay()).value);

    // Nor in the stand-in: the account signs in no more.
    JourneyApp otherDevice(cloud);
    const auto again = runTask(otherDevice.get<IAuthRepository>().signIn(kEmail, kLearnerPassword));
    EXPECT_FALSE(again.ok());
}

}  // namespace
