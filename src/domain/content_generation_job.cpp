/*
 * Reads a generation job and answers whether each of its three parts is ready or failed. The
 * answers look only at the part's own status, not at the job's overall one, and a part in any
 * other state is neither ready nor failed.
 */
#include "domain/content_generation_job.h"

#include "core/json_read.h"

namespace {

// Only the stored status is upper-cased, so `expected` must be given in capitals: "ready" matches
// u"READY". An absent status becomes an empty text and matches neither word.
bool statusIs(const std::optional<QString> &status, QStringView expected) {
    return status.value_or(QString()).toUpper() == expected;
}

}  // namespace

ContentGenerationJob ContentGenerationJob::fromJson(const QJsonObject &json) {
    ContentGenerationJob job;
    job.id = JsonRead::requiredString(json, u"id");
    // Passes the member's initial "PENDING" as the default, so that the word is spelled only in
    // the struct.
    job.status = JsonRead::string(json, u"status", job.status);
    job.scenarioStatus = JsonRead::optionalString(json, u"scenarioStatus");
    job.scenarioContentId = JsonRead::optionalString(json, u"scenarioContentId");
    job.listeningStatus = JsonRead::optionalString(json, u"listeningStatus");
    job.listeningContentId = JsonRead::optionalString(json, u"listeningContentId");
    job.readingStatus = JsonRead::optionalString(json, u"readingStatus");
    job.readingContentId = JsonRead::optionalString(json, u"readingContentId");
    job.failureCode = JsonRead::optionalString(json, u"failureCode");
    job.failureMessage = JsonRead::optionalString(json, u"failureMessage");
    return job;
}

bool ContentGenerationJob::isScenarioReady() const { return statusIs(scenarioStatus, u"READY"); }
bool ContentGenerationJob::isListeningReady() const { return statusIs(listeningStatus, u"READY"); }
bool ContentGenerationJob::isReadingReady() const { return statusIs(readingStatus, u"READY"); }
bool ContentGenerationJob::isScenarioFailed() const { return statusIs(scenarioStatus, u"FAILED"); }
bool ContentGenerationJob::isListeningFailed() const {
    return statusIs(listeningStatus, u"FAILED");
}
bool ContentGenerationJob::isReadingFailed() const { return statusIs(readingStatus, u"FAILED"); }
