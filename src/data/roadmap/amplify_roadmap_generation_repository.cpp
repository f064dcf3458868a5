/*
 * Starts a roadmap generation job in the cloud and reports on its state, with one GraphQL call
 * each. Exceptions from the client raise, while an answer that arrived but cannot be read is
 * returned as an exception pointer in unreadable. A caller therefore checks that member before it
 * uses a job id or a status, and calls jobStatus again for later states.
 */
#include "data/roadmap/amplify_roadmap_generation_repository.h"

#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/graphql/graphql_client.h"
#include "data/graphql/graphql_response_guard.h"

using namespace Qt::StringLiterals;

namespace {

// A JSON scalar of the cloud: the value itself, or the value that its text holds.
QJsonValue decodedOnce(const QJsonValue &value) {
    // One layer of text is removed. Text that holds further text stays a string and fails the
    // object test of the caller.
    if (!value.isString()) return value;
    return JsonRead::parseValue(value.toString().toUtf8());
}

// The root field of a guarded answer, decoded once more when it came as JSON text.
QJsonObject rootObjectAmplifyRoadmapGenerationRepository(const GraphQLResponse &answer,
                                                         const QString &label,
                                                         QStringView rootField) {
    const QJsonValue value =
        decodedOnce(GraphQLResponseGuard::rootFieldOrThrow(answer, label, rootField));
    if (!value.isObject()) throw FormatException(u"Expected a map for \"" + rootField + u'"');
    return value.toObject();
}

// The guard runs inside the try block, so a refused start also comes back as a normal return with
// unreadable set.
RoadmapJobStart readStart(const GraphQLResponse &answer) {
    RoadmapJobStart start;
    try {
        const QJsonObject started = rootObjectAmplifyRoadmapGenerationRepository(
            answer, u"startRoadmapGeneration"_s, u"startRoadmapGeneration");
        start.jobId = JsonLoose::string(started, u"jobId");
    } catch (const std::exception &) {
        start.unreadable = std::current_exception();
    }
    return start;
}

RoadmapJobReport readReport(const GraphQLResponse &answer) {
    RoadmapJobReport report;
    try {
        const QJsonObject job = rootObjectAmplifyRoadmapGenerationRepository(
            answer, u"getRoadmapStatus"_s, u"getRoadmapStatus");
        const QString status = JsonLoose::string(job, u"status");
        // Set before the roadmap is decoded, so a completed job with an unparsable roadmap still
        // reports its status beside unreadable.
        report.status = status;
        if (status == RoadmapJobReport::kCompleted) {
            const QJsonValue roadmap = job.value(u"roadmap");
            // The roadmap may be an object or the JSON text of one; another kind leaves
            // report.roadmap as it was, without raising.
            if (roadmap.isObject())
                report.roadmap = roadmap.toObject();
            else if (roadmap.isString())
                report.roadmap = JsonRead::parseObject(roadmap.toString().toUtf8());
        } else if (status == RoadmapJobReport::kFailed) {
            report.errorMessage = JsonLoose::string(job, u"errorMessage");
        }
    } catch (const std::exception &) {
        report.unreadable = std::current_exception();
    }
    return report;
}

}  // namespace

QCoro::Task<RoadmapJobStart> AmplifyRoadmapGenerationRepository::startGeneration(
    OrderedJson context) {
    // contextData is declared as AWSJSON, so the context goes out as encoded text and not as a
    // nested object.
    GraphQLRequest start(kStartDocument.toString(),
                         OrderedJson::object({{u"contextData"_s, context.toJsonString()}}));
    const GraphQLResponse answer = co_await _client.mutate(std::move(start));
    co_return readStart(answer);
}

QCoro::Task<RoadmapJobReport> AmplifyRoadmapGenerationRepository::jobStatus(QString jobId) {
    GraphQLRequest poll(kStatusDocument.toString(), OrderedJson::object({{u"jobId"_s, jobId}}));
    // The guard that follows stands outside the try block of readReport, so a refused poll raises
    // to the caller instead of landing in unreadable.
    const GraphQLResponse answer = co_await _client.query(std::move(poll));
    (void)GraphQLResponseGuard::unwrapDataOrThrow(answer, u"getRoadmapStatus"_s);
    co_return readReport(answer);
}
