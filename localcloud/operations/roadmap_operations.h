#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SqliteDatabase;

// The roadmap records and content-generation jobs of the local cloud. Records belong to the
// identity of the verified token; a call that names another user's record is refused the
// way the cloud refuses it ("Unauthorized", "Not Authorized to access <field> on type <Type>").
class RoadmapCloud final {
public:
    struct Settings {
        // Polls of a job before its content is ready (0: ready when first ensured).
        int pollsUntilReady = 2;
        // Jobs ensured or polled while set fail instead of getting ready.
        bool failJobs = false;
        // Answer "nodes" as the JSON text of its JSON text.
        bool nodesEncodedTwice = false;
    };

    struct Call {
        QString owner;  // from the verified token, never from the variables
        QString document;
        QJsonObject variables;
    };

    // The root field's value, or a refusal (the root is then null).
    struct Answer {
        QJsonValue root;
        QString errorMessage;
        QString errorType;

        [[nodiscard]] bool isRefused() const { return !errorMessage.isEmpty(); }
        [[nodiscard]] static Answer refused(QString message, QString errorType);
        [[nodiscard]] static Answer notAuthorized(const QString &field, bool isMutation);
    };

    explicit RoadmapCloud(SqliteDatabase &db);

    // Nothing when the root field is not one of the roadmap operations.
    [[nodiscard]] std::optional<Answer> handle(const QString &rootField, const Call &call);

    [[nodiscard]] Settings &settings() { return _settings; }
    // The backend re-planning a route; false when there is no such roadmap.
    bool setRouteVersion(const QString &roadmapId, qint64 routeVersion);

private:
    struct StoredRecord {
        QString owner;
        QJsonObject record;
    };

    Answer createRoadmap(const Call &call);
    Answer updateRoadmap(const Call &call);
    Answer deleteRoadmap(const Call &call);
    Answer getRoadmap(const Call &call);
    Answer listRoadmaps(const Call &call);
    Answer ensureNodeContent(const Call &call);
    Answer getContentJob(const Call &call);
    Answer writeProgress(const Call &call, bool satellite);

    std::optional<StoredRecord> findRecord(const QString &id);
    void storeRecord(const QString &owner, const QJsonObject &record);
    QList<QJsonObject> recordsOf(const QString &owner);
    QString nextRoadmapId();
    QJsonObject loadJob(const QString &jobId, bool countPoll);
    [[nodiscard]] QJsonObject jobRecord(const QString &id, const QString &roadmapId,
                                        int nodeIndex, int polls, bool failed) const;
    [[nodiscard]] QJsonObject project(const QJsonObject &record,
                                      const QStringList &selection) const;
    [[nodiscard]] static QStringList selectionOf(const QString &document);
    [[nodiscard]] static QJsonArray nodesOf(const QJsonObject &record);

    SqliteDatabase &_db;
    Settings _settings;
};
