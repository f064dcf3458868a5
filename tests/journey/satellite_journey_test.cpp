/*
 * Drives one learner through the listening and reading content generated for step 0 of a roadmap.
 * The test saves a roadmap and waits for its content job, then passes the job's two content ids to
 * helpers that play the audio, submit a reading score, mark both satellites completed and keep the
 * listening session offline. The order matters: the ids exist only once the job is ready, and the
 * offline copy is made from the session that the listening helper returns.
 */
#include "data/listening/amplify_listening_repository.h"
#include "data/offline/local_offline_content_repository.h"
#include "data/reading/reading_repository.h"
#include "journey/journey_fixture.h"

using namespace Qt::StringLiterals;

namespace {

class SatelliteJourneyTest : public JourneyTest {
protected:
    // Uses EXPECT with an early return because GoogleTest's fatal ASSERT macros need a void
    // function. On failure the caller gets a default session, so later steps still run and may add
    // failures of their own.
    static ListeningSession listenToEverySection(JourneyApp &app, const QString &id) {
        const auto session = runTask(app.get<IListeningRepository>().getSessionById(id)).value;
        EXPECT_TRUE(session && *session) << id.toStdString();
        if (!session || !*session) return {};
        EXPECT_EQ((*session)->id, id);
        EXPECT_EQ((*session)->targetLanguage, u"de"_s);
        EXPECT_EQ((*session)->cefrLevel, u"A1"_s) << "the roadmap's level";
        EXPECT_FALSE((*session)->sections.isEmpty());
        EXPECT_TRUE(AmplifyListeningRepository::isFullyReady(**session))
            << "the job called it ready";
        for (const ListeningSection &section : (*session)->sections) {
            SCOPED_TRACE(section.index);
            EXPECT_TRUE(section.audioKey);
            // A missing key falls back to an empty string, so the loop goes on to the other
            // sections instead of dereferencing an empty optional.
            const auto audio = runTask(app.get<IListeningRepository>().fetchAudio(
                                           section.audioKey.value_or(QString())))
                                   .value;
            // RIFF is the tag that opens a WAV file, so this tells real audio from an error text.
            EXPECT_TRUE(audio && *audio && (*audio)->startsWith("RIFF"));
        }
        return **session;
    }

    // Not static, unlike its siblings, because it reads the fixture's cloud database directly.
    void readAndRecord(JourneyApp &app, const QString &id, const QString &userId) {
        const auto session = runTask(app.get<IReadingRepository>().getSessionById(id)).value;
        ASSERT_TRUE(session && *session) << id.toStdString();
        EXPECT_EQ((*session)->id, id);
        EXPECT_EQ((*session)->targetLanguage, u"de"_s);
        EXPECT_EQ((*session)->cefrLevel, u"A1"_s) << "the roadmap's level";
        EXPECT_FALSE((*session)->questions.isEmpty());
        EXPECT_EQ((*session)->status, u"READY"_s) << "the job called it ready";
        ASSERT_TRUE(runTask(app.get<IReadingRepository>().submitAnswers(id, 75, u"de"_s)).ok());
        // Queries the table itself, so the check does not depend on the repository that wrote the
        // score. submitAnswers is given no user; the owner column must still match the user the
        // app was built with.
        auto rows = cloud.cloud().store().database().prepare(
            "SELECT owner, activity_type, score FROM activity_history WHERE content_id = ?1");
        // Parameters count from 1, while the result columns below count from 0.
        rows.bind(1, id);
        ASSERT_TRUE(rows.step());
        EXPECT_EQ(rows.text(0), userId);
        EXPECT_EQ(rows.text(1), u"reading"_s);
        EXPECT_EQ(rows.integer(2), 75);
    }

    // Both satellites of step 0 are done with the content they were made from.
    static void completeSatellites(JourneyApp &app, const QString &roadmapId,
                                   const ContentGenerationJob &job) {
        // Array position is the satellite index: 0 is listening, 1 is reading. Both ids are
        // dereferenced unchecked, so the caller must have asserted them.
        const QString ids[] = {*job.listeningContentId, *job.readingContentId};
        for (int satellite = 0; satellite < 2; ++satellite) {
            SatelliteProgressOptions options;
            options.generatedContentId = ids[satellite];
            ASSERT_TRUE(runTask(app.get<IRoadmapRepository>().updateSatelliteProgress(
                                    roadmapId, 0, satellite, u"completed"_s, options))
                            .ok());
        }
        const auto read = runTask(app.get<IRoadmapRepository>().getRoadmapById(roadmapId)).value;
        ASSERT_TRUE(read && *read);
        // A roadmap without steps or satellites becomes an empty list here, so the size assertion
        // fails cleanly before anything is indexed.
        const QList<RoadmapSatelliteStep> satellites =
            (*read)->steps.value(0).satelliteSteps.value_or(QList<RoadmapSatelliteStep>{});
        ASSERT_EQ(satellites.size(), 2);
        for (int satellite = 0; satellite < 2; ++satellite) {
            SCOPED_TRACE(satellite);
            EXPECT_EQ(satellites[satellite].status, u"completed"_s);
            EXPECT_EQ(satellites[satellite].generatedContentId, ids[satellite]);
            EXPECT_TRUE(satellites[satellite].completedAt);
        }
    }

    static void keepOffline(JourneyApp &app, const ListeningSession &session,
                            const QString &stepId) {
        OfflineContentSave save;
        save.contentId = session.id;
        save.contentType = OfflineContentType::listening;
        save.title = session.title;
        save.roadmapStepId = stepId;
        save.dataJson = QString::fromUtf8(session.toJson().toJsonText());
        // A fixed figure, not the length of dataJson.
        save.sizeBytes = 1024;
        ASSERT_TRUE(runTask(app.get<LocalOfflineContentRepository>().saveContent(save)).ok());
        const auto listed =
            runTask(app.get<LocalOfflineContentRepository>().getAllCachedContent()).value;
        ASSERT_TRUE(listed);
        // Exactly one entry is expected, so the helper relies on an offline store that was empty
        // before it ran.
        ASSERT_EQ(listed->size(), 1);
        EXPECT_EQ(listed->front().contentId, session.id);
        EXPECT_EQ(listed->front().roadmapStepId, stepId);
        EXPECT_EQ(listed->front().status, OfflineDownloadStatus::downloaded);
        EXPECT_TRUE(
            *runTask(app.get<LocalOfflineContentRepository>().isContentAvailable(session.id))
                 .value);
    }
};

}  // namespace

TEST_F(SatelliteJourneyTest, ListeningAndReadingOfARoadmapStep) {
    const QString userId = u"learner-2"_s;
    JourneyApp app(cloud, userId);
    const Roadmap roadmap = saveRoadmap(app.get<IRoadmapRepository>(), userId);
    ASSERT_TRUE(roadmap.id);
    const ContentGenerationJob job = readyContent(app.get<IRoadmapRepository>(), *roadmap.id, 0);
    ASSERT_TRUE(job.listeningContentId && job.readingContentId);

    const ListeningSession session = listenToEverySection(app, *job.listeningContentId);
    readAndRecord(app, *job.readingContentId, userId);
    completeSatellites(app, *roadmap.id, job);
    // The step id is the roadmap id, a hash sign and the step index, so roadmap "r" gives "r#0".
    keepOffline(app, session, *roadmap.id + u"#0");
}
