/*
 * Declares the GraphQL-backed progress repository: two coroutine calls that reach the cloud
 * through a client, and two static mappings that turn an answer object into LearningProgress
 * without any network access.
 */
#pragma once

#include <QJsonObject>

#include "core/clock.h"
#include "data/progress/progress_repository.h"

class GraphQLClient;

class AmplifyProgressRepository final : public IProgressRepository {
public:
    explicit AmplifyProgressRepository(GraphQLClient &client,
                                       const Clock &clock = SystemClock::instance())
        : _client(client), _clock(clock) {}

    QCoro::Task<std::optional<LearningProgress>> getProgress(QString targetLanguage) override;
    QCoro::Task<LearningProgress> awardXp(QString action, QString targetLanguage,
                                          AwardXpOptions options) override;

    // The answer mappings, exposed so localcloud tests and the service tests share them.
    [[nodiscard]] static std::optional<LearningProgress> progressFromAnswer(
        const QJsonObject &answer);
    [[nodiscard]] static LearningProgress progressFromAward(const QJsonObject &answer);

    static const QString kGetProgressDocument;
    static const QString kAwardXpDocument;

private:
    // Client and clock are borrowed, so both must outlive the repository and its running calls.
    GraphQLClient &_client;
    const Clock &_clock;
};
