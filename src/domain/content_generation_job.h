#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The status of one backend job that generates a step's scenario, listening and reading.
struct ContentGenerationJob {
    QString id;
    QString status = QStringLiteral("PENDING");
    std::optional<QString> scenarioStatus;
    std::optional<QString> scenarioContentId;
    std::optional<QString> listeningStatus;
    std::optional<QString> listeningContentId;
    std::optional<QString> readingStatus;
    std::optional<QString> readingContentId;
    std::optional<QString> failureCode;
    std::optional<QString> failureMessage;

    // "id" must be a text; every other key a text or null. Throws FormatException.
    [[nodiscard]] static ContentGenerationJob fromJson(const QJsonObject &json);

    [[nodiscard]] bool isScenarioReady() const;
    [[nodiscard]] bool isListeningReady() const;
    [[nodiscard]] bool isReadingReady() const;
    [[nodiscard]] bool isScenarioFailed() const;
    [[nodiscard]] bool isListeningFailed() const;
    [[nodiscard]] bool isReadingFailed() const;

    bool operator==(const ContentGenerationJob &) const = default;
};
