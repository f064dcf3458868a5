#pragma once

#include "core/clock.h"
#include "core/current_user.h"
#include "data/graphql/graphql_client.h"
#include "data/reading/reading_repository.h"

// Reading sessions from the backend (`GetReadingContentById`) and the record of a finished
// reading in the learner's activity history (`CreateUserActivityHistory`).
class AmplifyReadingRepository final : public IReadingRepository {
public:
    AmplifyReadingRepository(GraphQLClient &client, CurrentUser &currentUser,
                             const Clock &clock = SystemClock::instance());

    QCoro::Task<std::optional<ReadingSession>> getSessionById(QString id) override;
    QCoro::Task<> submitAnswers(QString contentId, qint64 score, QString targetLanguage) override;

private:
    GraphQLClient &_client;
    CurrentUser &_currentUser;
    const Clock &_clock;
};
