/*
 * Loads one reading session by id and writes a finished reading to the learner's activity history,
 * both over GraphQL. Standard exceptions stay inside: a failed load answers none and a failed
 * write is just logged, so the caller gets no sign of it. Loading unwraps the answer and decodes
 * the questions before ReadingSession reads them, while saving first needs the current user's id.
 */
#include "data/reading/amplify_reading_repository.h"

#include <QStringList>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/graphql/graphql_response_guard.h"

using namespace Qt::StringLiterals;

namespace {

const QString kGetSessionDocument =
    u"query GetReadingContentById($id: String!) { getReadingContentById(id: $id) { id "
    u"targetLanguage cefrLevel topic title content questions wordCount estimatedDurationSeconds "
    u"status createdAt updatedAt } }"_s;
const QString kCreateHistoryDocument =
    u"mutation CreateUserActivityHistory($input: CreateUserActivityHistoryInput!) { "
    u"createUserActivityHistory(input: $input) { id } }"_s;

}  // namespace

AmplifyReadingRepository::AmplifyReadingRepository(GraphQLClient &client, CurrentUser &currentUser,
                                                   const Clock &clock)
    : _client(client), _currentUser(currentUser), _clock(clock) {}

QCoro::Task<std::optional<ReadingSession>> AmplifyReadingRepository::getSessionById(QString id) {
    try {
        GraphQLRequest request(kGetSessionDocument, OrderedJson::object({{u"id"_s, id}}));
        const GraphQLResponse response = co_await _client.query(std::move(request));
        // The guard returns the data part as text, so the next step parses it to reach the root
        // field.
        const QString data = GraphQLResponseGuard::unwrapDataOrThrow(response, u"getSessionById"_s);
        const QJsonValue value =
            JsonRead::parseObject(data.toUtf8()).value(u"getReadingContentById");
        // An unknown id is an ordinary answer and is not logged; a value of another kind raises
        // into the handler below.
        if (value.isNull() || value.isUndefined()) co_return std::nullopt;
        if (!value.isObject())
            throw FormatException(QStringLiteral("The reading session is not a JSON object"));
        QJsonObject json = value.toObject();
        // Questions may come as JSON text. The decoded value replaces it in the local copy, so
        // fromJson meets the same form either way.
        const QJsonValue questions = json.value(u"questions");
        if (questions.isString())
            json.insert(u"questions"_s, JsonRead::parseValue(questions.toString().toUtf8()));
        co_return ReadingSession::fromJson(json);
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error fetching reading session by ID: " + describeException(error));
    }
    co_return std::nullopt;
}

QCoro::Task<> AmplifyReadingRepository::submitAnswers(QString contentId, qint64 score,
                                                      QString targetLanguage) {
    try {
        // Awaited before anything is built: if the user id cannot be had, the exception skips the
        // mutation and nothing is recorded.
        const QString userId = co_await _currentUser.sub();
        // The metadata goes out as encoded text, {"timeSpentSeconds":0}, and not as a nested
        // object, because toJsonString makes it a string value. completedAt is read from the clock
        // here, after the user id has arrived.
        const OrderedJson variables = OrderedJson::object({
            {u"input"_s,
             OrderedJson::object({
                 {u"userId"_s, userId},
                 {u"contentId"_s, contentId},
                 {u"activityType"_s, u"reading"_s},
                 {u"score"_s, score},
                 {u"targetLanguage"_s, targetLanguage},
                 {u"completedAt"_s, _clock.now().toUtcSecondsText()},
                 {u"title"_s, u"Reading Practice"_s},
                 {u"metadata"_s, OrderedJson::object({{u"timeSpentSeconds"_s, 0}}).toJsonString()},
             })},
        });
        VAMU_DEBUG(u"[DEBUG] ReadingRepo.submitAnswers INPUT: " + variables.toJsonString());
        GraphQLRequest request(kCreateHistoryDocument, variables);
        const GraphQLResponse response = co_await _client.mutate(std::move(request));
        // A refusal can arrive inside a normal response, which the handler below would not see.
        if (!response.errors.isEmpty()) {
            QStringList messages;
            for (const GraphQLError &error : response.errors) messages.append(error.message);
            VAMU_DEBUG(u"Error creating history: " + messages.join(u"; "));
        }
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error saving reading history: " + describeException(error));
    }
}
