#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "data/database/app_database.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "journey/journey_fixture.h"

using namespace Qt::StringLiterals;

namespace {

class LocalDatabaseJourneyTest : public JourneyTest {
protected:
    // Every lesson-progress call of the stand-in answers 503 until the injections are reset.
    void takeTheBackendDown() {
        for (const QString &operation : {u"GetUserLessonProgress"_s, u"CreateUserLessonProgress"_s,
                                         u"UpdateUserLessonProgress"_s}) {
            localcloud::FaultInjection down;
            down.operation = operation;
            down.count = 1000;
            down.kind = localcloud::FaultKind::HttpStatus;
            down.status = 503;
            cloud.inject(std::move(down));
        }
    }
};

}  // namespace

// Garbage over the learner's database file while the backend is down: the saves of the
// outage are kept on the device, reach the cloud once it answers, and the garbage stays.
TEST_F(LocalDatabaseJourneyTest, GarbageOverTheDatabaseDuringAnOutageLosesNoSave) {
    const QString sub = u"learner-with-a-broken-disk"_s;
    JourneyApp app(cloud, sub);
    const QString file =
        app.documentsPath() + u'/' + databaseFileName(DbOwner{sub, /*signedIn=*/true});
    QByteArray garbage(64 * 1024, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(garbage.data()),
                                  garbage.size() / qsizetype(sizeof(quint32)));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(garbage);
    }

    takeTheBackendDown();
    auto &progress = app.get<LessonProgressRepository>();
    QStringList scenarios;
    for (int i = 0; i < 12; ++i) {
        const QString scenario = u"scenario-"_s + QString::number(i);
        scenarios.append(scenario);
        const QStringList steps{u"reading"_s, u"exercises"_s};
        const StepProgress stepProgress{{u"reading"_s, QVariantMap{{u"score"_s, i}}}};
        const auto saved = runTask(progress.saveProgress(steps, scenario, stepProgress));
        ASSERT_TRUE(saved.ok()) << saved.errorText().toStdString();
        EXPECT_EQ(saved.value, true) << "kept on the device";
    }
    ASSERT_TRUE(runTask(progress.markCompleted(scenarios.last())).value.value_or(false));
    ASSERT_TRUE(runTask(progress.cloudWritesSettled()).ok());

    // The backend answers again: the next read of each lesson sends its lost cloud write.
    cloud.cloud().resetInjections();
    for (const QString &scenario : scenarios) {
        const auto snapshot = runTask(progress.getProgress(scenario));
        ASSERT_TRUE(snapshot.ok() && snapshot.value->has_value()) << scenario.toStdString();
        EXPECT_EQ((*snapshot.value)->completedSteps, (QStringList{u"reading"_s, u"exercises"_s}));
    }
    ASSERT_TRUE(runTask(progress.cloudWritesSettled()).ok());

    // A second installation of the same learner finds every save in the cloud.
    JourneyApp other(cloud, sub);
    auto &elsewhere = other.get<LessonProgressRepository>();
    for (int i = 0; i < scenarios.size(); ++i) {
        SCOPED_TRACE(i);
        const auto snapshot = runTask(elsewhere.getProgress(scenarios[i]));
        ASSERT_TRUE(snapshot.ok() && snapshot.value->has_value());
        EXPECT_EQ((*snapshot.value)->completedSteps, (QStringList{u"reading"_s, u"exercises"_s}));
        EXPECT_EQ((*snapshot.value)->stepProgress.value(u"reading"_s).value(u"score"_s),
                  QVariant(double(i)));
        EXPECT_EQ((*snapshot.value)->isFullyCompleted, i == scenarios.size() - 1);
    }

    // The unreadable file is kept beside the new one, unchanged.
    const QStringList aside =
        QDir(app.documentsPath())
            .entryList({QFileInfo(file).fileName() + u".unreadable-*"_s}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(app.documentsPath() + u'/' + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
}
