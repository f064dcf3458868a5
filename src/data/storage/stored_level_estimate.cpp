/*
 * Turns the kept JSON into an estimate and judges it in two separate steps: fromJson insists only
 * that the fields are there and readable, and isValid then tells whether band and confidence are
 * known words.
 */
#include "data/storage/stored_level_estimate.h"

#include <QStringList>

#include "core/exceptions.h"
#include "core/json_read.h"

StoredLevelEstimate StoredLevelEstimate::fromJson(const QJsonObject &json) {
    StoredLevelEstimate estimate;
    estimate.cefrBand = JsonRead::requiredString(json, u"cefrBand");
    estimate.confidence = JsonRead::requiredString(json, u"confidence");
    const QString recordedAt = JsonRead::requiredString(json, u"recordedAt");
    const auto parsed = DateTime::parse(recordedAt);
    if (!parsed) throw FormatException(u"Invalid date-time: " + recordedAt);
    // Converted here because the parsed time may carry another zone.
    estimate.recordedAt = parsed->toUtc();
    return estimate;
}

bool StoredLevelEstimate::isValid() const {
    // Built on the first call and shared afterwards. "C2" or "a1" passes fromJson and is turned
    // down only here.
    static const QStringList bands = {QStringLiteral("A1"), QStringLiteral("A2"),
                                      QStringLiteral("B1"), QStringLiteral("B2"),
                                      QStringLiteral("C1")};
    static const QStringList confidences = {QStringLiteral("low"), QStringLiteral("medium"),
                                            QStringLiteral("high")};
    return bands.contains(cefrBand) && confidences.contains(confidence);
}

QString StoredLevelEstimate::toString() const {
    return u"LevelEstimate(cefrBand=" + cefrBand + u", confidence=" + confidence +
           u", recordedAt=" + recordedAt.toIso8601() + u')';
}
