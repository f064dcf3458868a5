/*
 * Decodes the budget and credit-request answers from JSON and renders them as diagnostic text.
 * Each read supplies its own fallback, so an empty object decodes to a disabled quota and a
 * refused request.
 */
#include "domain/quota_status.h"

#include "core/json_read.h"
#include "core/ordered_json.h"
#include "domain/record_text.h"

QuotaStatus QuotaStatus::fromJson(const QJsonObject &json, const Clock &clock) {
    QuotaStatus status;
    status.spentUsd = JsonRead::real(json, u"spentUsd", 0.0);
    status.limitUsd = JsonRead::real(json, u"limitUsd", 0.0);
    // Taken as sent, not derived from the two amounts: with 5 spent of 5 and no percentUsed, the
    // share is 0 and isExceeded() is false.
    status.percentUsed = JsonRead::real(json, u"percentUsed", 0.0);
    const auto resetsAt = JsonRead::optionalString(json, u"resetsAt");
    // Absent text and text that does not parse both end as nothing here, so one fallback to the
    // clock covers them.
    const auto parsed = resetsAt ? DateTime::parse(*resetsAt) : std::nullopt;
    status.resetsAt = parsed ? parsed->toUtc() : clock.now().toUtc();
    status.enabled = JsonRead::boolean(json, u"enabled", false);
    return status;
}

QString QuotaStatus::toString() const {
    return RecordText(u"QuotaStatus")
        .field(u"spentUsd", spentUsd)
        .field(u"limitUsd", limitUsd)
        .field(u"percentUsed", percentUsed)
        .field(u"resetsAt", resetsAt)
        .field(u"enabled", enabled)
        .toString();
}

CreditRequestResult CreditRequestResult::fromJson(const QJsonObject &json) {
    // Designated initialisers must follow the declaration order of the members.
    return {
        .ok = JsonRead::boolean(json, u"ok", false),
        .bonusGranted = JsonRead::boolean(json, u"bonusGranted", false),
        .alreadyRequestedRecently = JsonRead::boolean(json, u"alreadyRequestedRecently", false),
    };
}

QString CreditRequestResult::toString() const {
    return RecordText(u"CreditRequestResult")
        .field(u"ok", ok)
        .field(u"bonusGranted", bonusGranted)
        .field(u"alreadyRequestedRecently", alreadyRequestedRecently)
        .toString();
}
