/*
 * Runs roadmap generation as a job that a client starts once and then polls. Starting checks the
 * context, charges the owner's AI budget and stores a row; no generation happens yet. Each status
 * call by the owner adds one to the row's poll count, and once the count reaches the job's limit
 * the answer is the failure or a roadmap built from the stored context. Both handlers and the test
 * hook share one GenerationJobs object, which holds the settings for new jobs, while the jobs
 * themselves live in the store.
 */
#include "localcloud/operations/roadmap_generation_operations.h"

#include <QJsonDocument>
#include <memory>

#include "core/json_read.h"
#include "data/database/sqlite.h"
#include "localcloud/local_cloud.h"
#include "localcloud/operations/quota_operations.h"
#include "localcloud/roadmap/roadmap_generator.h"

using namespace Qt::StringLiterals;

namespace localcloud {
namespace {

// polls_until_done and outcome are copied from the settings when a job starts, so changing the
// settings later does not alter jobs already under way.
const char *const kRoadmapGenerationOperationsSchema = R"(
CREATE TABLE roadmap_generation_jobs (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    owner TEXT NOT NULL,
    context TEXT NOT NULL,
    polls INTEGER NOT NULL DEFAULT 0,
    polls_until_done INTEGER NOT NULL,
    outcome TEXT NOT NULL
);
)";

const QString kCompleted = u"completed"_s;
const QString kFailed = u"failed"_s;
const QString kNever = u"never"_s;

// Holds the cloud by reference, as does its meter, so the cloud must outlive it.
class GenerationJobs final {
public:
    struct Settings {
        int pollsUntilDone = 2;
        QString outcome = kCompleted;
        // Unlike the two settings above, this one is read when an answer is written, so it also
        // affects jobs started earlier.
        bool jsonText = true;
    };

    explicit GenerationJobs(LocalCloud &cloud) : _cloud(cloud), _meter(cloud) {
        _cloud.store().ensureSchema(u"roadmap_generation_v1", kRoadmapGenerationOperationsSchema);
    }

    OperationResult start(const GraphQLCall &call);
    OperationResult status(const GraphQLCall &call);
    [[nodiscard]] Settings &settings() { return _settings; }

private:
    // A JSON scalar of the answer: its text, as the cloud sends it, or (a test setting) the
    // object itself.
    [[nodiscard]] QJsonValue scalar(const QJsonObject &object) const {
        if (!_settings.jsonText) return object;
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

    [[nodiscard]] SqliteDatabase &db() { return _cloud.store().database(); }

    LocalCloud &_cloud;
    QuotaMeter _meter;
    Settings _settings;
};

// The order matters: the context is checked first, then the budget is charged, then the row is
// written. A malformed context therefore costs nothing, and a spent budget throws before a job
// exists.
OperationResult GenerationJobs::start(const GraphQLCall &call) {
    const QString &owner = call.identity->sub;
    const QJsonValue text = call.variables.value(u"contextData");
    if (!text.isString()) {
        throw OperationFailure::invalid(
            u"Variable 'contextData' has coerced Null value for NonNull type 'AWSJSON!'"_s);
    }
    QJsonObject context;
    try {
        context = JsonRead::parseObject(text.toString().toUtf8());
    } catch (const FormatException &) {
        throw OperationFailure::invalid(u"Variable 'contextData' has an invalid value"_s);
    }
    _meter.spend(owner, kRoadmapGenerationCostUsd, u"scenario_generation");

    // The id is built inside the insert from the highest seq so far: an empty table gives
    // roadmap-job-1, and a highest seq of 3 gives roadmap-job-4.
    SqliteStatement insert = db().prepare(
        "INSERT INTO roadmap_generation_jobs (id, owner, context, polls_until_done, outcome) "
        "VALUES ((SELECT 'roadmap-job-' || (COALESCE(MAX(seq), 0) + 1) "
        "FROM roadmap_generation_jobs), ?1, ?2, ?3, ?4)");
    insert.bind(1, owner)
        .bind(2, QString::fromUtf8(QJsonDocument(context).toJson(QJsonDocument::Compact)))
        .bind(3, _settings.pollsUntilDone)
        .bind(4, _settings.outcome);
    insert.run();
    // seq is the table's rowid, so the last inserted rowid finds the new row and the id SQLite
    // composed can be read back.
    SqliteStatement select = db().prepare("SELECT id FROM roadmap_generation_jobs WHERE seq = ?1");
    select.bind(1, db().lastInsertRowId());
    select.step();
    const QString jobId = select.text(0);
    return OperationResult::ok(u"startRoadmapGeneration"_s,
                               scalar({{u"jobId"_s, jobId}, {u"status"_s, u"PENDING"_s}}));
}

OperationResult GenerationJobs::status(const GraphQLCall &call) {
    const QString jobId = call.variables.value(u"jobId").toString();
    SqliteStatement select = db().prepare(
        "SELECT owner, context, polls, polls_until_done, outcome FROM roadmap_generation_jobs "
        "WHERE id = ?1");
    select.bind(1, jobId);
    if (!select.step()) throw OperationFailure(u"Roadmap job not found: "_s + jobId, u"NotFound"_s);
    if (select.text(0) != call.identity->sub)
        throw OperationFailure::unauthorized(u"getRoadmapStatus", u"Query");
    const QString contextText = select.text(1);
    // The current poll counts. With a limit of 2 the first call sees 1 and is in progress, and the
    // second sees 2 and ends; a limit of 0 ends at the first call.
    const qint64 polls = select.integer(2) + 1;
    const qint64 pollsUntilDone = select.integer(3);
    const QString outcome = select.text(4);

    SqliteStatement count =
        db().prepare("UPDATE roadmap_generation_jobs SET polls = ?2 WHERE id = ?1");
    count.bind(1, jobId).bind(2, static_cast<std::int64_t>(polls));
    count.run();

    QJsonObject answer{{u"jobId"_s, jobId}};
    if (outcome == kNever || polls < pollsUntilDone) {
        answer.insert(u"status"_s, u"IN_PROGRESS"_s);
    } else if (outcome == kFailed) {
        answer.insert(u"status"_s, u"FAILED"_s);
        answer.insert(u"errorMessage"_s, u"The generator could not build this path"_s);
    } else {
        // The roadmap is not stored: each poll after the end builds it again from the saved
        // context. A context that is valid JSON but does not form a request throws
        // FormatException, which becomes a FAILED answer and not an error of the call.
        try {
            const auto request =
                RoadmapGenerator::Request::fromContext(JsonRead::parseObject(contextText.toUtf8()));
            const QJsonObject roadmap = RoadmapGenerator::generate(request).toQJson().toObject();
            answer.insert(u"status"_s, u"COMPLETED"_s);
            // With jsonText on, the roadmap is encoded here and once more with the whole answer,
            // so a client decodes twice.
            answer.insert(u"roadmap"_s, scalar(roadmap));
        } catch (const FormatException &error) {
            answer.insert(u"status"_s, u"FAILED"_s);
            answer.insert(u"errorMessage"_s, error.message());
        }
    }
    return OperationResult::ok(u"getRoadmapStatus"_s, scalar(answer));
}

}  // namespace

void registerRoadmapGenerationOperations(LocalCloud &cloud) {
    // The handlers and the hook each hold a share, which keeps the object alive after this
    // function returns.
    auto jobs = std::make_shared<GenerationJobs>(cloud);
    cloud.dispatcher().registerOperation(
        u"StartRoadmapGeneration"_s, {},
        [jobs](const GraphQLCall &call) { return jobs->start(call); });
    cloud.dispatcher().registerOperation(
        u"GetRoadmapStatus"_s, {}, [jobs](const GraphQLCall &call) { return jobs->status(call); });

    cloud.registerTestHook(kRoadmapGenerationHook.toString(), [jobs](const QJsonObject &body) {
        auto &settings = jobs->settings();
        const qint64 polls = JsonRead::integer(body, u"pollsUntilDone", settings.pollsUntilDone);
        const QString outcome = JsonRead::string(body, u"outcome", settings.outcome);
        // Checked at full width before the narrowing to int below; both checks precede the
        // assignments, so a refused value changes no setting.
        if (polls < 0 || polls > 1000)
            throw FormatException(u"pollsUntilDone must be between 0 and 1000"_s);
        if (outcome != kCompleted && outcome != kFailed && outcome != kNever)
            throw FormatException(u"outcome must be completed, failed or never"_s);
        settings.pollsUntilDone = static_cast<int>(polls);
        settings.outcome = outcome;
        settings.jsonText = JsonRead::boolean(body, u"jsonText", settings.jsonText);
        return QJsonObject{{u"pollsUntilDone"_s, settings.pollsUntilDone},
                           {u"outcome"_s, settings.outcome},
                           {u"jsonText"_s, settings.jsonText}};
    });
}

}  // namespace localcloud
