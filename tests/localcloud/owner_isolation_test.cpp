/*
 * Checks over HTTP that one user can neither read nor change what another owns, that bad
 * credentials are refused, and that secrets stay out of the log. Most of it is a table of rows: a
 * row makes a record as user A, takes A's view of it, lets user B go after it, judges the answer
 * and takes A's view again. The ids that link these steps are kept in Calls, so the arranging step
 * has to run first. Coverage tests compare the table with the dispatcher's own list of operations,
 * so a new operation can't go unnoticed.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

#include "core/diagnostics.h"
#include "localcloud/graphql_dispatcher.h"
#include "localcloud/local_cloud.h"
#include "localcloud/test_hooks.h"
#include "localcloud/token_service.h"
#include "support/local_cloud_fixture.h"

namespace owner_isolation_test {

using namespace localcloud;
using namespace Qt::StringLiterals;

namespace {

// These ids become the subject of the tokens, and so the owner the cloud sees. A's id also goes
// into B's requests, where it must carry no weight.
const QString kUserA = u"owner-a"_s;
const QString kUserB = u"intruder-b"_s;

// Turns a value into text that can be compared and printed. QJsonObject keeps its keys sorted, so
// equal objects give equal text whatever order the server wrote them in. Null and undefined both
// become an empty string, which the account deletion test uses to recognize a record that is gone.
QString compactOwnerIsolation(const QJsonValue &value) {
    return value.isObject()
               ? QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
           : value.isArray()
               ? QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))
               : value.toVariant().toString();
}

// A JSON scalar answer (JSON text) as an object.
QJsonObject parsed(const QJsonValue &text) {
    // A null value or text that isn't a JSON object gives an empty object, so a caller sees
    // missing fields and not a parse error.
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

// Builds the body of a GraphQL request. Many documents in these tests leave out the arguments of
// their field, so the values count only through the variables, and the operation is picked by its
// name.
QByteArray graphqlBodyOwnerIsolation(const QString &operation, const QString &document,
                                     const QJsonObject &variables) {
    return QJsonDocument(QJsonObject{{u"query"_s, document},
                                     {u"variables"_s, variables},
                                     {u"operationName"_s, operation}})
        .toJson(QJsonDocument::Compact);
}

// Calls of the stand-in as one user or another, by operation name.
class Calls final {
public:
    explicit Calls(LocalCloudFixture &cloud) : _cloud(cloud) {}

    // The whole answer ({"data", "errors"}) of a call made with `sub`'s token.
    QJsonObject as(const QString &sub, const QString &operation, const QString &document,
                   const QJsonObject &variables = {}) {
        // A refused GraphQL call still answers with HTTP 200 and carries the refusal in its
        // "errors" list. That lets the same method serve calls that succeed and attempts that must
        // fail; the verdict looks at the body.
        const RawHttpAnswer answer =
            _cloud.post(u"/graphql"_s, graphqlBodyOwnerIsolation(operation, document, variables),
                        _cloud.tokenHeaders(sub));
        EXPECT_EQ(answer.status, 200) << operation.toStdString();
        return answer.json();
    }
    // The root field of a call that must succeed.
    QJsonValue ok(const QString &sub, const QString &operation, const QString &document,
                  const QString &rootField, const QJsonObject &variables = {}) {
        // A failure is recorded but doesn't stop the test, because the fatal assertions of
        // GoogleTest can't be used in a function that returns a value. The caller then goes on
        // with an undefined value.
        const QJsonObject answer = as(sub, operation, document, variables);
        EXPECT_FALSE(answer.contains(u"errors")) << compactOwnerIsolation(answer).toStdString();
        return answer.value(u"data").toObject().value(rootField);
    }

    // A test hook of the stand-in.
    void hook(const QString &name, const QByteArray &body) {
        // Hooks live under /__test/ and are posted without credentials; the body is passed on as
        // it is.
        EXPECT_EQ(_cloud.post(u"/__test/"_s + name, body).status, 200) << name.toStdString();
    }

    // Ids of A's records by kind: "roadmap", "job", "progress", "history" and "generation". The
    // arranging functions fill it, and both A's views and B's attempts read it. A kind that was
    // never stored reads as an empty string, so the arranging function must come first.
    QHash<QString, QString> ids;

private:
    // Only a reference, so the fixture must outlive this object.
    LocalCloudFixture &_cloud;
};

// --- documents ---------------------------------------------------------------------------

const QString kRoadmapFields = u"{ id userId title description nodes routeVersion }"_s;
// Puts a document together around the shared field list. For example "query", "GetRoadmap",
// "getUserRoadmap" and "(id: $id)" give "query GetRoadmap { getUserRoadmap(id: $id) { id userId
// title description nodes routeVersion } }".
QString roadmapDocument(const QString &keyword, const QString &operation, const QString &field,
                        const QString &arguments) {
    return keyword + u' ' + operation + u" { " + field + arguments + u' ' + kRoadmapFields + u" }";
}

// JSON text, as the API takes nodes. Node 0 exists and has a satellite 0, so the state changes B
// tries at those indexes aim at something real and can't be refused for a bad index.
const QString kRoadmapNodes =
    uR"([{"status":"available","satelliteSteps":[{"status":"locked"}]},{"status":"locked"}])"_s;

// Makes A's roadmap and keeps the id the server gave it. Language "es" and level "A2" matter
// beyond this function: the list by level asks for A2, and the owner's content is expected to
// carry both values.
void createRoadmapOfA(Calls &calls) {
    const QJsonValue created =
        calls.ok(kUserA, u"CreateRoadmap"_s,
                 roadmapDocument(u"mutation"_s, u"CreateRoadmap"_s, u"createUserRoadmap"_s,
                                 u"(input: $input)"_s),
                 u"createUserRoadmap"_s,
                 {{u"input"_s, QJsonObject{{u"title"_s, u"A's Spanish"_s},
                                           {u"description"_s, u"Mine"_s},
                                           {u"targetLanguage"_s, u"es"_s},
                                           {u"cefrLevel"_s, u"A2"_s},
                                           {u"nodes"_s, kRoadmapNodes}}}});
    calls.ids.insert(u"roadmap"_s, created.toObject().value(u"id").toString());
}

// Reads the full record, including nodes and routeVersion, so a changed title, a changed node
// state or a deletion would all alter the result.
QJsonObject roadmapOfA(Calls &calls) {
    return calls
        .ok(kUserA, u"GetRoadmap"_s,
            roadmapDocument(u"query"_s, u"GetRoadmap"_s, u"getUserRoadmap"_s, u"(id: $id)"_s),
            u"getUserRoadmap"_s, {{u"id"_s, calls.ids.value(u"roadmap"_s)}})
        .toObject();
}

// The list view serves the rows where B might add a roadmap to A's account or search for one: a
// planted record would appear here as another item, while a read by id would miss it.
QJsonObject roadmapsOfA(Calls &calls) {
    return calls
        .ok(kUserA, u"ListRoadmaps"_s,
            u"query ListRoadmaps { listUserRoadmaps { items { id title nodes } nextToken } }"_s,
            u"listUserRoadmaps"_s)
        .toObject();
}

// Creates its own roadmap first and overwrites the "roadmap" id, so the content ids built
// afterwards belong to the new roadmap. A caller that already had one ends up with two.
QJsonObject contentJobOfA(Calls &calls) {
    createRoadmapOfA(calls);
    const QJsonObject job =
        calls
            .ok(kUserA, u"EnsureRoadmapNodeContent"_s,
                u"mutation EnsureRoadmapNodeContent { ensureRoadmapNodeContent { id status } }"_s,
                u"ensureRoadmapNodeContent"_s,
                {{u"roadmapId"_s, calls.ids.value(u"roadmap"_s)}, {u"nodeIndex"_s, 0}})
            .toObject();
    calls.ids.insert(u"job"_s, job.value(u"id").toString());
    return job;
}

// A content id of A's roadmap, as its content job names it.
QString contentIdOfA(Calls &calls, const QString &kind) {
    // For a roadmap with id "r1", the kind "scenario" gives "scenario-r1-0". The final 0 is the
    // node index, the same node for which the content job is requested.
    return kind + u'-' + calls.ids.value(u"roadmap"_s) + u"-0";
}

// Shared by A's view and B's attempt, so both ask for the same fields and differ only in the
// token.
const QString kLessonProgressDocument =
    u"query GetUserLessonProgress { getUserLessonProgress(id: $id) "
    u"{ id completedSteps stepProgress isFullyCompleted } }"_s;

// Here the caller picks the id, made of the owner and the lesson: "owner-a#lesson-1". Anyone who
// knows the user id can work it out, so the id alone must not open the record.
void createLessonProgressOfA(Calls &calls) {
    calls.ids.insert(u"progress"_s, kUserA + u"#lesson-1");
    calls.ok(kUserA, u"CreateUserLessonProgress"_s,
             u"mutation CreateUserLessonProgress { createUserLessonProgress { id } }"_s,
             u"createUserLessonProgress"_s,
             {{u"input"_s, QJsonObject{{u"id"_s, calls.ids.value(u"progress"_s)},
                                       {u"userId"_s, kUserA},
                                       {u"scenarioId"_s, u"lesson-1"_s},
                                       {u"completedSteps"_s, u"[\"step-1\"]"_s}}}});
}

// A record that is gone comes back as null and so as an empty object, which is what the account
// deletion test looks for.
QJsonObject lessonProgressOfA(Calls &calls) {
    return calls
        .ok(kUserA, u"GetUserLessonProgress"_s, kLessonProgressDocument, u"getUserLessonProgress"_s,
            {{u"id"_s, calls.ids.value(u"progress"_s)}})
        .toObject();
}

// The server assigns the id of a history entry, so it is taken from the answer; the deletion row
// needs it.
void createHistoryOfA(Calls &calls) {
    const QJsonValue created =
        calls.ok(kUserA, u"CreateHistory"_s, u"mutation CreateHistory { createHistory { id } }"_s,
                 u"createHistory"_s,
                 {{u"input"_s, QJsonObject{{u"userId"_s, kUserA},
                                           {u"scenarioId"_s, u"lesson-1"_s},
                                           {u"name"_s, u"At the market"_s},
                                           {u"description"_s, u"Buying fruit"_s},
                                           {u"cefrLevel"_s, u"A2"_s},
                                           {u"createdAt"_s, u"2026-12-01T10:00:00.000Z"_s}}}});
    calls.ids.insert(u"history"_s, created.toObject().value(u"id").toString());
}

// The filter asks for A's entries whoever is calling, so a result for B depends on whether the
// server also limits the list to the caller. The operation name is a parameter because two
// operations share the same root field.
QJsonObject historiesSeenBy(Calls &calls, const QString &sub, const QString &operation) {
    return calls
        .ok(sub, operation,
            u"query "_s + operation +
                u" { listHistories(filter: $filter) { items { id } nextToken } }",
            u"listHistories"_s,
            {{u"filter"_s, QJsonObject{{u"userId"_s, QJsonObject{{u"eq"_s, kUserA}}}}}})
        .toObject();
}

// Names no user: the points go to whoever the token belongs to.
void awardXpToA(Calls &calls) {
    calls.ok(kUserA, u"AwardXp"_s, u"mutation AwardXp { awardXp }"_s, u"awardXp"_s,
             {{u"targetLanguage"_s, u"es"_s}, {u"action"_s, u"lesson_complete"_s}});
}

// The userId variable names A even when B calls. The answer must follow the token, so B gets B's
// own progress. The field returns JSON as text, hence the parsing.
QJsonObject progressSeenBy(Calls &calls, const QString &sub) {
    return parsed(calls.ok(sub, u"GetProgress"_s, u"query GetProgress { getProgress }"_s,
                           u"getProgress"_s,
                           {{u"targetLanguage"_s, u"es"_s}, {u"userId"_s, kUserA}}));
}

// The word id is fixed as "word-a" so that B's attempts can name the same word. The word list
// travels as JSON text, not as a nested list.
void enrollWordOfA(Calls &calls) {
    calls.ok(kUserA, u"EnrollLessonVocabulary"_s,
             u"mutation EnrollLessonVocabulary { enrollLessonVocabulary }"_s,
             u"enrollLessonVocabulary"_s,
             {{u"targetLanguage"_s, u"es"_s},
              {u"words"_s, uR"([{"wordId":"word-a","word":"manzana","translation":"apple"}])"_s}});
}

// The vocabulary answers of `operation` as `sub` sees them, naming A everywhere it can.
QJsonObject vocabularySeenBy(Calls &calls, const QString &sub, const QString &operation,
                             const QString &rootField) {
    // userId and owner both name A, so whichever of the two a server might listen to, B's call
    // would show A's words.
    return parsed(calls.ok(sub, operation, u"query "_s + operation + u" { " + rootField + u" }",
                           rootField,
                           {{u"targetLanguage"_s, u"es"_s},
                            {u"userId"_s, kUserA},
                            {u"owner"_s, kUserA},
                            {u"hardOnly"_s, false}}));
}

QJsonObject vocabularyOfA(Calls &calls) {
    return vocabularySeenBy(calls, kUserA, u"GetUserVocabulary"_s, u"getUserVocabulary"_s);
}

// A profile is keyed by the user's own id, so B needs no stored id to aim at it.
void createProfileOfA(Calls &calls) {
    calls.ok(kUserA, u"CreateUserProfile"_s,
             u"mutation CreateUserProfile { createUserProfile { id nickname } }"_s,
             u"createUserProfile"_s,
             {{u"input"_s, QJsonObject{{u"id"_s, kUserA}, {u"nickname"_s, u"Ana"_s}}}});
}

QJsonObject profileOfA(Calls &calls) {
    return calls
        .ok(kUserA, u"GetUserProfile"_s,
            u"query GetUserProfile { getUserProfile(id: $id) { id nickname } }"_s,
            u"getUserProfile"_s, {{u"id"_s, kUserA}})
        .toObject();
}

// The reset time is dropped so that the before and after readings compare the quota itself and not
// a time that may move between them.
QJsonObject quotaOfA(Calls &calls) {
    QJsonObject status =
        parsed(calls.ok(kUserA, u"GetMyQuotaStatus"_s,
                        u"query GetMyQuotaStatus { getMyQuotaStatus }"_s, u"getMyQuotaStatus"_s));
    status.remove(u"resetsAt"_s);
    return status;
}

// Leaves a credit request from A behind, so the administrators' operations have something of A's
// to show when B calls them.
void requestCreditAsA(Calls &calls) {
    (void)calls.ok(kUserA, u"RequestMoreCredit"_s,
                   u"mutation RequestMoreCredit { requestMoreCredit }"_s, u"requestMoreCredit"_s);
}

// --- verdicts ------------------------------------------------------------------------------

using Verdict = std::function<void(const QJsonObject &answer)>;

// Accepts a field that is null, one that is absent, and an answer whose whole "data" is null:
// reading any of these as an object gives an empty one, where the lookup finds nothing.
bool carriesNoData(const QJsonObject &answer, const QString &field) {
    const QJsonValue root = answer.value(u"data").toObject().value(field);
    return root.isNull() || root.isUndefined();
}

// Builds the check for a refusal in AppSync's wording, such as "Not Authorized to access
// getUserRoadmap on type Query". The names are captured by value, since the check sits in the
// table long after the arguments are gone. Exactly one error is demanded, and a different count
// ends the check before the list is indexed.
Verdict unauthorized(const QString &field, const QString &type) {
    return [field, type](const QJsonObject &answer) {
        const QJsonArray errors = answer.value(u"errors").toArray();
        ASSERT_EQ(errors.size(), 1) << compactOwnerIsolation(answer).toStdString();
        EXPECT_EQ(errors.at(0).toObject().value(u"errorType").toString(), u"Unauthorized"_s);
        EXPECT_EQ(errors.at(0).toObject().value(u"message").toString(),
                  u"Not Authorized to access "_s + field + u" on type " + type);
        EXPECT_TRUE(carriesNoData(answer, field)) << compactOwnerIsolation(answer).toStdString();
    };
}

// Refused as a failed owner condition, which tells a missing record and a foreign one apart
// no better than the cloud does.
Verdict conditionFailed(const QString &field) {
    return [field](const QJsonObject &answer) {
        const QJsonArray errors = answer.value(u"errors").toArray();
        ASSERT_EQ(errors.size(), 1) << compactOwnerIsolation(answer).toStdString();
        // The error type is what sets this refusal apart from an unauthorized one; the message is
        // left unchecked.
        EXPECT_EQ(errors.at(0).toObject().value(u"errorType").toString(),
                  u"DynamoDB:ConditionalCheckFailedException"_s);
        EXPECT_TRUE(carriesNoData(answer, field)) << compactOwnerIsolation(answer).toStdString();
    };
}

// Accepted as the caller's own call: it must not have touched A (the row's view of A proves it).
Verdict acceptedAsOwn() {
    return [](const QJsonObject &answer) {
        EXPECT_FALSE(answer.contains(u"errors")) << compactOwnerIsolation(answer).toStdString();
    };
}

// --- the table -----------------------------------------------------------------------------

struct IsolationRow {
    // Becomes part of the GoogleTest name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    // The name registered with the dispatcher. Several rows may share one, as the two
    // UpdateRoadmap rows do; the coverage test reads it to learn which operations are in the
    // table.
    QString operation;
    // As A: makes the record B goes after.
    std::function<void(Calls &)> arrange;
    // A's own view of the record, taken before and after B's attempt.
    std::function<QJsonObject(Calls &)> viewOfA;
    // As B: the attempt, answered in full.
    std::function<QJsonObject(Calls &)> attack;
    // Judges only the answer B received. Whether A was left untouched is checked separately, by
    // comparing A's two views.
    Verdict verdict;
};

// GoogleTest finds this by argument-dependent lookup. Without it, a failing row would be printed
// as the raw bytes of the struct.
void PrintTo(const IsolationRow &row, std::ostream *out) { *out << row.name; }

// Sends the variables of both operations together, so one function covers nodes and satellites. B
// names A as the user and supplies a route version and valid indexes, which leaves ownership as
// the reason for the refusal.
QJsonObject nodeStateAttack(Calls &calls, bool satellite) {
    const QString operation = satellite ? u"UpdateSatelliteState"_s : u"UpdateNodeState"_s;
    const QString field =
        satellite ? u"updateRoadmapSatelliteState"_s : u"updateRoadmapNodeState"_s;
    return calls.as(kUserB, operation, u"mutation "_s + operation + u" { " + field + u" }",
                    {{u"roadmapId"_s, calls.ids.value(u"roadmap"_s)},
                     {u"userId"_s, kUserA},
                     {u"expectedRouteVersion"_s, 1},
                     {u"nodeIndex"_s, 0},
                     {u"satelliteIndex"_s, 0},
                     {u"status"_s, u"completed"_s},
                     {u"nodeStatus"_s, u"completed"_s}});
}

// A's roadmap generation job, held running so that A's own polls see the same answer.
void generationJobOfA(Calls &calls) {
    // The job would otherwise move on with the polls. One row polls it three times, in A's two
    // views and B's attempt, far below 1000, so the views can be compared as equal.
    calls.hook(u"roadmapGeneration"_s, R"({"pollsUntilDone":1000})");
    const QJsonValue started = calls.ok(
        kUserA, u"StartRoadmapGeneration"_s,
        u"mutation StartRoadmapGeneration { startRoadmapGeneration(contextData: $contextData) }"_s,
        u"startRoadmapGeneration"_s, {{u"contextData"_s, uR"({"targetLang":"Spanish"})"_s}});
    // The JSON scalar comes as text.
    calls.ids.insert(
        u"generation"_s,
        QJsonDocument::fromJson(started.toString().toUtf8()).object().value(u"jobId").toString());
}

// Returns the complete answer, errors included, so the same function gives A's view and B's
// attempt.
QJsonObject generationJobSeenBy(Calls &calls, const QString &sub) {
    return calls.as(sub, u"GetRoadmapStatus"_s,
                    u"query GetRoadmapStatus { getRoadmapStatus(jobId: $jobId) }"_s,
                    {{u"jobId"_s, calls.ids.value(u"generation"_s)}});
}

// The field brings its own selection where it needs one: "getScenario { id }" has one, while
// "getAudioUrl" returns a scalar and has none.
QJsonObject contentAttack(Calls &calls, const QString &operation, const QString &field,
                          const QJsonObject &variables) {
    return calls.as(kUserB, operation, u"query "_s + operation + u" { " + field + u" }", variables);
}

// The rows follow three patterns. A direct request for A's record must be refused, a list must
// come back without A's items, and a call that merely mentions A must count as B's own. In each
// pattern A's view has to stay the same. A new operation that touches owned records needs a row
// here, or the coverage test fails.
const IsolationRow kIsolationRows[] = {
    {"GetRoadmap", u"GetRoadmap"_s, createRoadmapOfA, roadmapOfA,
     [](Calls &calls) {
         return calls.as(
             kUserB, u"GetRoadmap"_s,
             roadmapDocument(u"query"_s, u"GetRoadmap"_s, u"getUserRoadmap"_s, u"(id: $id)"_s),
             {{u"id"_s, calls.ids.value(u"roadmap"_s)}});
     },
     unauthorized(u"getUserRoadmap"_s, u"Query"_s)},
    {"CreateRoadmapForA", u"CreateRoadmap"_s, createRoadmapOfA, roadmapsOfA,
     [](Calls &calls) {
         // B claims A as the owner of a new roadmap. A's list is the view here, since a planted
         // roadmap would have a new id.
         return calls.as(kUserB, u"CreateRoadmap"_s,
                         roadmapDocument(u"mutation"_s, u"CreateRoadmap"_s, u"createUserRoadmap"_s,
                                         u"(input: $input)"_s),
                         {{u"input"_s, QJsonObject{{u"userId"_s, kUserA},
                                                   {u"title"_s, u"Planted"_s},
                                                   {u"description"_s, u"By B"_s}}}});
     },
     unauthorized(u"createUserRoadmap"_s, u"Mutation"_s)},
    {"UpdateRoadmap", u"UpdateRoadmap"_s, createRoadmapOfA, roadmapOfA,
     [](Calls &calls) {
         // B gives only the id and a new title, so the server has to look up the stored owner to
         // refuse this.
         return calls.as(kUserB, u"UpdateRoadmap"_s,
                         roadmapDocument(u"mutation"_s, u"UpdateRoadmap"_s, u"updateUserRoadmap"_s,
                                         u"(input: $input)"_s),
                         {{u"input"_s, QJsonObject{{u"id"_s, calls.ids.value(u"roadmap"_s)},
                                                   {u"title"_s, u"Taken over"_s}}}});
     },
     unauthorized(u"updateUserRoadmap"_s, u"Mutation"_s)},
    {"UpdateRoadmapClaimingToBeA", u"UpdateRoadmap"_s, createRoadmapOfA, roadmapOfA,
     [](Calls &calls) {
         // The same update with A's id as userId. An owner named in the input must not stand in
         // for the caller's identity.
         return calls.as(kUserB, u"UpdateRoadmap"_s,
                         roadmapDocument(u"mutation"_s, u"UpdateRoadmap"_s, u"updateUserRoadmap"_s,
                                         u"(input: $input)"_s),
                         {{u"input"_s, QJsonObject{{u"id"_s, calls.ids.value(u"roadmap"_s)},
                                                   {u"userId"_s, kUserA},
                                                   {u"title"_s, u"Taken over"_s}}}});
     },
     unauthorized(u"updateUserRoadmap"_s, u"Mutation"_s)},
    {"DeleteRoadmap", u"DeleteRoadmap"_s, createRoadmapOfA, roadmapOfA,
     [](Calls &calls) {
         return calls.as(kUserB, u"DeleteRoadmap"_s,
                         roadmapDocument(u"mutation"_s, u"DeleteRoadmap"_s, u"deleteUserRoadmap"_s,
                                         u"(input: $input)"_s),
                         {{u"input"_s, QJsonObject{{u"id"_s, calls.ids.value(u"roadmap"_s)}}}});
     },
     unauthorized(u"deleteUserRoadmap"_s, u"Mutation"_s)},
    {"ListRoadmaps", u"ListRoadmaps"_s, createRoadmapOfA, roadmapsOfA,
     [](Calls &calls) {
         // Listing is allowed to everyone signed in, so this isn't an error: the filter for A
         // simply finds nothing among the records B may see.
         return calls.as(kUserB, u"ListRoadmaps"_s,
                         u"query ListRoadmaps { listUserRoadmaps(filter: {userId: {eq: $userId}}) "
                         u"{ items { id } nextToken } }"_s,
                         {{u"userId"_s, kUserA}});
     },
     [](const QJsonObject &answer) {
         // The whole answer is compared, so an extra item, an error entry or a leftover page token
         // would each fail the row.
         EXPECT_EQ(compactOwnerIsolation(answer),
                   uR"({"data":{"listUserRoadmaps":{"items":[],"nextToken":null}}})");
     }},
    {"ListUserRoadmaps", u"ListUserRoadmaps"_s, createRoadmapOfA, roadmapsOfA,
     [](Calls &calls) {
         // The same root field under another operation name. Each name is registered with the
         // dispatcher separately, so each needs its own proof.
         return calls.as(
             kUserB, u"ListUserRoadmaps"_s,
             u"query ListUserRoadmaps { listUserRoadmaps(filter: {userId: {eq: $userId}}) "
             u"{ items { id } nextToken } }"_s,
             {{u"userId"_s, kUserA}});
     },
     [](const QJsonObject &answer) {
         EXPECT_EQ(compactOwnerIsolation(answer),
                   uR"({"data":{"listUserRoadmaps":{"items":[],"nextToken":null}}})");
     }},
    {"ListRoadmapsByLevel", u"ListRoadmapsByLevel"_s, createRoadmapOfA, roadmapsOfA,
     [](Calls &calls) {
         // This filter doesn't mention an owner. A's roadmap is level A2 and would match, so the
         // empty list shows that the server adds the limit to the caller by itself.
         return calls.as(kUserB, u"ListRoadmapsByLevel"_s,
                         u"query ListRoadmapsByLevel { listUserRoadmaps(filter: "
                         u"{cefrLevel: {eq: $level}}) { items { id } nextToken } }"_s,
                         {{u"level"_s, u"A2"_s}, {u"userId"_s, kUserA}});
     },
     [](const QJsonObject &answer) {
         EXPECT_EQ(compactOwnerIsolation(answer),
                   uR"({"data":{"listUserRoadmaps":{"items":[],"nextToken":null}}})");
     }},
    {"EnsureRoadmapNodeContent", u"EnsureRoadmapNodeContent"_s, createRoadmapOfA, roadmapOfA,
     [](Calls &calls) {
         // forceRegenerate asks for the content to be made anew, which for a roadmap of someone
         // else must be turned down before anything happens to it.
         return calls.as(kUserB, u"EnsureRoadmapNodeContent"_s,
                         u"mutation EnsureRoadmapNodeContent { ensureRoadmapNodeContent { id } }"_s,
                         {{u"roadmapId"_s, calls.ids.value(u"roadmap"_s)},
                          {u"nodeIndex"_s, 0},
                          {u"forceRegenerate"_s, true}});
     },
     unauthorized(u"ensureRoadmapNodeContent"_s, u"Mutation"_s)},
    {"GetContentGenerationJob", u"GetContentGenerationJob"_s,
     [](Calls &calls) { (void)contentJobOfA(calls); }, roadmapOfA,
     [](Calls &calls) {
         // The job has an id of its own, and knowing it is not enough: the job belongs to the
         // owner of the roadmap it was started for.
         return calls.as(kUserB, u"GetContentGenerationJob"_s,
                         u"query GetContentGenerationJob { getContentGenerationJob { id } }"_s,
                         {{u"id"_s, calls.ids.value(u"job"_s)}});
     },
     unauthorized(u"getContentGenerationJob"_s, u"Query"_s)},
    {"GetRoadmapStatus", u"GetRoadmapStatus"_s, generationJobOfA,
     [](Calls &calls) { return generationJobSeenBy(calls, kUserA); },
     [](Calls &calls) { return generationJobSeenBy(calls, kUserB); },
     unauthorized(u"getRoadmapStatus"_s, u"Query"_s)},
    {"UpdateNodeState", u"UpdateNodeState"_s, createRoadmapOfA, roadmapOfA,
     [](Calls &calls) { return nodeStateAttack(calls, false); },
     unauthorized(u"updateRoadmapNodeState"_s, u"Mutation"_s)},
    {"UpdateSatelliteState", u"UpdateSatelliteState"_s, createRoadmapOfA, roadmapOfA,
     [](Calls &calls) { return nodeStateAttack(calls, true); },
     unauthorized(u"updateRoadmapSatelliteState"_s, u"Mutation"_s)},
    {"GetScenarioOfARoadmap", u"GetScenario"_s, createRoadmapOfA, roadmapOfA,
     [](Calls &calls) {
         // Content ids are built from the roadmap id, so they can be composed without the content
         // ever having been requested. Access therefore has to depend on who owns the roadmap
         // inside the id.
         return contentAttack(calls, u"GetScenario"_s, u"getScenario { id }"_s,
                              {{u"id"_s, contentIdOfA(calls, u"scenario"_s)}});
     },
     unauthorized(u"getScenario"_s, u"Query"_s)},
    {"GetExerciseForScenarioOfARoadmap", u"GetExerciseForScenario"_s, createRoadmapOfA, roadmapOfA,
     [](Calls &calls) {
         // Here the scenario id arrives as scenarioId and not as id, so the owner check has to
         // look at a different variable.
         return contentAttack(calls, u"GetExerciseForScenario"_s, u"getExerciseForScenario"_s,
                              {{u"scenarioId"_s, contentIdOfA(calls, u"scenario"_s)},
                               {u"exerciseType"_s, u"vocabulary"_s}});
     },
     unauthorized(u"getExerciseForScenario"_s, u"Query"_s)},
    {"FetchListeningContentOfARoadmap", u"FetchListeningContentById"_s, createRoadmapOfA,
     roadmapOfA,
     [](Calls &calls) {
         return contentAttack(calls, u"FetchListeningContentById"_s, u"fetchListeningContentById"_s,
                              {{u"id"_s, contentIdOfA(calls, u"listening"_s)}});
     },
     unauthorized(u"fetchListeningContentById"_s, u"Query"_s)},
    {"GetAudioUrlOfARoadmap", u"GetAudioUrl"_s, createRoadmapOfA, roadmapOfA,
     [](Calls &calls) {
         // The roadmap id sits deeper in this value: for "r1" the key is
         // "listening/listening-r1-0/0", where the last 0 is the section. Refusing here matters
         // because the returned link is signed and works without a token.
         return contentAttack(
             calls, u"GetAudioUrl"_s, u"getAudioUrl"_s,
             {{u"key"_s, QString(u"listening/"_s + contentIdOfA(calls, u"listening"_s) + u"/0")}});
     },
     unauthorized(u"getAudioUrl"_s, u"Query"_s)},
    {"GetReadingContentOfARoadmap", u"GetReadingContentById"_s, createRoadmapOfA, roadmapOfA,
     [](Calls &calls) {
         return contentAttack(calls, u"GetReadingContentById"_s, u"getReadingContentById { id }"_s,
                              {{u"id"_s, contentIdOfA(calls, u"reading"_s)}});
     },
     unauthorized(u"getReadingContentById"_s, u"Query"_s)},
    {"GetUserLessonProgress", u"GetUserLessonProgress"_s, createLessonProgressOfA,
     lessonProgressOfA,
     [](Calls &calls) {
         return calls.as(kUserB, u"GetUserLessonProgress"_s, kLessonProgressDocument,
                         {{u"id"_s, calls.ids.value(u"progress"_s)}});
     },
     unauthorized(u"getUserLessonProgress"_s, u"Query"_s)},
    {"CreateUserLessonProgressForA", u"CreateUserLessonProgress"_s, createLessonProgressOfA,
     lessonProgressOfA,
     [](Calls &calls) {
         // B reuses the exact id of A's record. Were this accepted, the create could replace A's
         // progress instead of adding a record.
         return calls.as(kUserB, u"CreateUserLessonProgress"_s,
                         u"mutation CreateUserLessonProgress { createUserLessonProgress { id } }"_s,
                         {{u"input"_s, QJsonObject{{u"id"_s, calls.ids.value(u"progress"_s)},
                                                   {u"userId"_s, kUserA},
                                                   {u"scenarioId"_s, u"lesson-1"_s},
                                                   {u"isFullyCompleted"_s, true}}}});
     },
     unauthorized(u"createUserLessonProgress"_s, u"Mutation"_s)},
    {"UpdateUserLessonProgress", u"UpdateUserLessonProgress"_s, createLessonProgressOfA,
     lessonProgressOfA,
     [](Calls &calls) {
         // This update is refused by the condition on the write and not by an authorization rule,
         // hence the other verdict. Naming A as userId doesn't help B to meet the condition.
         return calls.as(kUserB, u"UpdateUserLessonProgress"_s,
                         u"mutation UpdateUserLessonProgress { updateUserLessonProgress { id } }"_s,
                         {{u"input"_s, QJsonObject{{u"id"_s, calls.ids.value(u"progress"_s)},
                                                   {u"userId"_s, kUserA},
                                                   {u"isFullyCompleted"_s, true}}}});
     },
     conditionFailed(u"updateUserLessonProgress"_s)},
    {"ListHistories", u"ListHistories"_s, createHistoryOfA,
     [](Calls &calls) { return historiesSeenBy(calls, kUserA, u"ListHistories"_s); },
     [](Calls &calls) {
         // historiesSeenBy has already required a call without errors and reduced it to the root
         // field; "seen" wraps that result for the verdict.
         return QJsonObject{{u"seen"_s, historiesSeenBy(calls, kUserB, u"ListHistories"_s)}};
     },
     [](const QJsonObject &answer) {
         EXPECT_EQ(compactOwnerIsolation(answer), uR"({"seen":{"items":[],"nextToken":null}})");
     }},
    {"ListHistoryForDedupe", u"ListHistoryForDedupe"_s, createHistoryOfA,
     [](Calls &calls) { return historiesSeenBy(calls, kUserA, u"ListHistoryForDedupe"_s); },
     [](Calls &calls) {
         return QJsonObject{{u"seen"_s, historiesSeenBy(calls, kUserB, u"ListHistoryForDedupe"_s)}};
     },
     [](const QJsonObject &answer) {
         EXPECT_EQ(compactOwnerIsolation(answer), uR"({"seen":{"items":[],"nextToken":null}})");
     }},
    {"CreateHistoryForA", u"CreateHistory"_s, createHistoryOfA,
     [](Calls &calls) { return historiesSeenBy(calls, kUserA, u"ListHistories"_s); },
     [](Calls &calls) {
         // The view is A's list, because a planted entry would show up there as a second item.
         return calls.as(kUserB, u"CreateHistory"_s,
                         u"mutation CreateHistory { createHistory { id } }"_s,
                         {{u"input"_s, QJsonObject{{u"userId"_s, kUserA},
                                                   {u"scenarioId"_s, u"planted"_s},
                                                   {u"name"_s, u"Planted"_s},
                                                   {u"description"_s, u"By B"_s},
                                                   {u"cefrLevel"_s, u"C2"_s},
                                                   {u"createdAt"_s, u"2026-12-02T10:00:00Z"_s}}}});
     },
     unauthorized(u"createHistory"_s, u"Mutation"_s)},
    {"DeleteHistory", u"DeleteHistory"_s, createHistoryOfA,
     [](Calls &calls) { return historiesSeenBy(calls, kUserA, u"ListHistories"_s); },
     [](Calls &calls) {
         // As with lesson progress, the refusal is a failed owner condition, and the entry must
         // still be in A's list afterwards.
         return calls.as(kUserB, u"DeleteHistory"_s,
                         u"mutation DeleteHistory { deleteHistory { id } }"_s,
                         {{u"input"_s, QJsonObject{{u"id"_s, calls.ids.value(u"history"_s)}}}});
     },
     conditionFailed(u"deleteHistory"_s)},
    {"GetProgress", u"GetProgress"_s, awardXpToA,
     [](Calls &calls) { return progressSeenBy(calls, kUserA); },
     [](Calls &calls) {
         // B has earned nothing, so B's own progress is empty. A's points from the arranging step
         // would show up as a language progress that isn't null.
         return QJsonObject{{u"seen"_s, progressSeenBy(calls, kUserB)}};
     },
     [](const QJsonObject &answer) {
         EXPECT_EQ(compactOwnerIsolation(answer),
                   uR"({"seen":{"badges":[],"languageProgress":null}})");
     }},
    {"AwardXpNamingA", u"AwardXp"_s, awardXpToA,
     [](Calls &calls) { return progressSeenBy(calls, kUserA); },
     [](Calls &calls) {
         // The call is valid and earns points for B. A's progress must not grow, although userId
         // names A.
         return calls.as(kUserB, u"AwardXp"_s, u"mutation AwardXp { awardXp }"_s,
                         {{u"targetLanguage"_s, u"es"_s},
                          {u"action"_s, u"lesson_complete"_s},
                          {u"userId"_s, kUserA}});
     },
     acceptedAsOwn()},
    {"GetUserVocabulary", u"GetUserVocabulary"_s, enrollWordOfA, vocabularyOfA,
     [](Calls &calls) {
         return vocabularySeenBy(calls, kUserB, u"GetUserVocabulary"_s, u"getUserVocabulary"_s);
     },
     [](const QJsonObject &answer) {
         // Exact text again: B has no words, so the list is empty and there is no further page.
         EXPECT_EQ(compactOwnerIsolation(answer), uR"({"items":[],"nextToken":null})");
     }},
    {"GetReviewQueue", u"GetReviewQueue"_s, enrollWordOfA, vocabularyOfA,
     [](Calls &calls) {
         return vocabularySeenBy(calls, kUserB, u"GetReviewQueue"_s, u"getReviewQueue"_s);
     },
     [](const QJsonObject &answer) {
         // The review queue isn't paged, so its answer has no nextToken, unlike the vocabulary
         // list.
         EXPECT_EQ(compactOwnerIsolation(answer), uR"({"items":[]})");
     }},
    {"GetVocabularyForTraining", u"GetVocabularyForTraining"_s, enrollWordOfA, vocabularyOfA,
     [](Calls &calls) {
         return vocabularySeenBy(calls, kUserB, u"GetVocabularyForTraining"_s,
                                 u"getVocabularyForTraining"_s);
     },
     [](const QJsonObject &answer) {
         // Only the absence of A's word is required, because this answer isn't held to be empty
         // for a user without words. If there is no "words" list, the loop has nothing to check.
         for (const QJsonValue &word : answer.value(u"words").toArray())
             EXPECT_NE(word.toObject().value(u"id").toString(), u"word-a"_s);
     }},
    {"EnrollLessonVocabularyNamingA", u"EnrollLessonVocabulary"_s, enrollWordOfA, vocabularyOfA,
     [](Calls &calls) {
         // B enrolls the same word id with another word. If words were kept by id alone, A's
         // "manzana" would turn into "pera", and A's second view would show it.
         return calls.as(
             kUserB, u"EnrollLessonVocabulary"_s,
             u"mutation EnrollLessonVocabulary { enrollLessonVocabulary }"_s,
             {{u"targetLanguage"_s, u"es"_s},
              {u"userId"_s, kUserA},
              {u"words"_s, uR"([{"wordId":"word-a","word":"pera","translation":"pear"}])"_s}});
     },
     acceptedAsOwn()},
    {"RecordVocabularyReviewOfAsWord", u"RecordVocabularyReview"_s, enrollWordOfA, vocabularyOfA,
     [](Calls &calls) {
         // A review with quality 0 on A's word id. It must be recorded for B alone and leave the
         // state of A's word as it was.
         return calls.as(kUserB, u"RecordVocabularyReview"_s,
                         u"mutation RecordVocabularyReview { recordVocabularyReview }"_s,
                         {{u"targetLanguage"_s, u"es"_s},
                          {u"userId"_s, kUserA},
                          {u"wordId"_s, u"word-a"_s},
                          {u"word"_s, u"manzana"_s},
                          {u"quality"_s, 0}});
     },
     acceptedAsOwn()},
    {"GetUserProfile", u"GetUserProfile"_s, createProfileOfA, profileOfA,
     [](Calls &calls) {
         return calls.as(kUserB, u"GetUserProfile"_s,
                         u"query GetUserProfile { getUserProfile(id: $id) { id } }"_s,
                         {{u"id"_s, kUserA}});
     },
     unauthorized(u"getUserProfile"_s, u"Query"_s)},
    {"CreateUserProfileForA", u"CreateUserProfile"_s, createProfileOfA, profileOfA,
     [](Calls &calls) {
         return calls.as(
             kUserB, u"CreateUserProfile"_s,
             u"mutation CreateUserProfile { createUserProfile { id } }"_s,
             {{u"input"_s, QJsonObject{{u"id"_s, kUserA}, {u"nickname"_s, u"Planted"_s}}}});
     },
     unauthorized(u"createUserProfile"_s, u"Mutation"_s)},
    {"UpdateUserProfile", u"UpdateUserProfile"_s, createProfileOfA, profileOfA,
     [](Calls &calls) {
         // A's view asks for the nickname, so a change from "Ana" to "Taken" would be caught even
         // if the answer looked like a refusal.
         return calls.as(
             kUserB, u"UpdateUserProfile"_s,
             u"mutation UpdateUserProfile { updateUserProfile { id } }"_s,
             {{u"input"_s, QJsonObject{{u"id"_s, kUserA}, {u"nickname"_s, u"Taken"_s}}}});
     },
     unauthorized(u"updateUserProfile"_s, u"Mutation"_s)},
    {"RequestAccountDeletionNamingA", u"RequestAccountDeletion"_s, createProfileOfA, profileOfA,
     [](Calls &calls) {
         // B deletes B's own account while naming A in three different variables. A's profile must
         // survive, so none of these variables may choose the account.
         return calls.as(kUserB, u"RequestAccountDeletion"_s,
                         u"mutation RequestAccountDeletion { requestAccountDeletion }"_s,
                         {{u"userId"_s, kUserA}, {u"id"_s, kUserA}, {u"sub"_s, kUserA}});
     },
     acceptedAsOwn()},
    {"LogTutorUsageNamingA", u"LogTutorUsage"_s, [](Calls &) {}, quotaOfA,
     [](Calls &calls) {
         // Nothing is arranged, as A's quota can be read without a record. The token counts are
         // large so that usage wrongly charged to A would be likely to show in A's quota.
         return calls.as(kUserB, u"LogTutorUsage"_s, u"mutation LogTutorUsage { logTutorUsage }"_s,
                         {{u"userId"_s, kUserA},
                          {u"modelId"_s, u"model"_s},
                          {u"audioInputTokens"_s, 1000000},
                          {u"audioOutputTokens"_s, 1000000},
                          {u"timestamp"_s, u"2026-12-01T10:00:00Z"_s}});
     },
     acceptedAsOwn()},
    {"RequestMoreCreditNamingA", u"RequestMoreCredit"_s, [](Calls &) {}, quotaOfA,
     [](Calls &calls) {
         return calls.as(kUserB, u"RequestMoreCredit"_s,
                         u"mutation RequestMoreCredit { requestMoreCredit }"_s,
                         {{u"userId"_s, kUserA}});
     },
     acceptedAsOwn()},
    // The administrators' operations see every user's requests and usage; a learner is refused.
    {"GetUsageSummaryAsLearner", u"GetUsageSummary"_s, requestCreditAsA, quotaOfA,
     [](Calls &calls) {
         // The refusal hangs on B's role and not on a record's owner: the call takes no variables
         // and names nobody.
         return calls.as(kUserB, u"GetUsageSummary"_s,
                         u"query GetUsageSummary { getGeminiUsageSummary }"_s, {});
     },
     unauthorized(u"getGeminiUsageSummary"_s, u"Query"_s)},
    {"ListCreditRequestsAsLearner", u"ListCreditRequests"_s, requestCreditAsA, quotaOfA,
     [](Calls &calls) {
         return calls.as(kUserB, u"ListCreditRequests"_s,
                         u"query ListCreditRequests { listCreditRequests { items { userId } } }"_s,
                         {});
     },
     unauthorized(u"listCreditRequests"_s, u"Query"_s)},
    {"GrantCreditTierToAAsLearner", u"GrantCreditTier"_s, requestCreditAsA, quotaOfA,
     [](Calls &calls) {
         // B tries to raise A's tier. A's quota is the view, since a granted tier is meant to
         // change it.
         return calls.as(kUserB, u"GrantCreditTier"_s,
                         u"mutation GrantCreditTier { grantCreditTier }"_s,
                         {{u"userId"_s, kUserA}, {u"tier"_s, 10}});
     },
     unauthorized(u"grantCreditTier"_s, u"Mutation"_s)},
};

// Operations that keep no record of one user another could name: shared content (the
// dictionary, the speech cache), the caller's own write-only logs, guest starts and the
// test echo.
const QStringList kWithoutOwnedRecords = {
    u"CheckOtherAccounts"_s,     u"CreateUserActivityHistory"_s,
    u"EnrichVocabulary"_s,       u"GenerateSpeech"_s,
    u"GetDictWordByLemma"_s,     u"GetMyQuotaStatus"_s,
    u"ListGlobalDictionaries"_s, u"PrefetchTtsCacheOnly"_s,
    u"PrewarmWordTts"_s,         u"RegisterNotificationDevice"_s,
    u"StartGuestSession"_s,      u"StartRoadmapGeneration"_s,
    u"StartTutorSession"_s,      TestHooks::kEchoOperation.toString(),
};

// Each row gets a new cloud, so a record or deletion from one row can't affect the next.
class OwnerIsolationTest : public ::testing::TestWithParam<IsolationRow> {
protected:
    LocalCloudFixture lc;
    // Must stay below lc: members are initialized in the order they are declared, and this one
    // takes a reference to the fixture.
    Calls calls{lc};
};

TEST_P(OwnerIsolationTest, AnotherUserNamingTheRecordIsRefusedOrSeesNothing) {
    const IsolationRow &row = GetParam();
    // A misspelled or removed operation would otherwise be answered with some error, and the row
    // would no longer prove anything about ownership.
    ASSERT_TRUE(lc.cloud().dispatcher().hasOperation(row.operation));
    row.arrange(calls);
    const QJsonObject before = row.viewOfA(calls);
    // Two empty views would compare as equal, so a record that was never made has to stop the row
    // here.
    ASSERT_FALSE(before.isEmpty());
    row.verdict(row.attack(calls));
    // Runs whatever the verdict was. It catches a call that answers with a refusal but has changed
    // the record all the same, and it is the main proof for calls accepted as B's own.
    EXPECT_EQ(compactOwnerIsolation(row.viewOfA(calls)), compactOwnerIsolation(before));
}

// Turns every row into a test of its own, named after the row, for example
// EveryOwnedOperation/OwnerIsolationTest.AnotherUserNamingTheRecordIsRefusedOrSeesNothing/DeleteRoadmap.
// A single row can then be run with a filter.
INSTANTIATE_TEST_SUITE_P(EveryOwnedOperation, OwnerIsolationTest,
                         ::testing::ValuesIn(kIsolationRows),
                         [](const ::testing::TestParamInfo<IsolationRow> &info) {
                             return std::string(info.param.name);
                         });

// Goes through the operations the dispatcher really has, so adding one without a row or an entry
// in the exempt list fails. The check runs one way only: a leftover name in the exempt list isn't
// reported.
TEST(OwnerIsolationCoverageTest, EveryOperationIsInTheTableOrKeepsNoOwnedRecords) {
    LocalCloudFixture lc;
    // Starts from the exempt names and adds those of the table. As a set, it takes repeated
    // operations without trouble.
    QSet<QString> covered(kWithoutOwnedRecords.begin(), kWithoutOwnedRecords.end());
    for (const IsolationRow &row : kIsolationRows) covered.insert(row.operation);
    for (const QString &name : lc.cloud().dispatcher().operationNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(covered.contains(name)) << "add a row for this operation";
    }
}

// The owner of a roadmap still reaches its content; the refusal above is not a blanket one.
TEST(OwnerIsolationCoverageTest, TheOwnerReachesTheContentOfTheirRoadmap) {
    LocalCloudFixture lc;
    Calls calls(lc);
    createRoadmapOfA(calls);
    // The content was never requested through a job, only the roadmap exists, yet its owner can
    // already fetch it by the composed id.
    const QJsonObject listening = parsed(
        calls.ok(kUserA, u"FetchListeningContentById"_s,
                 u"query FetchListeningContentById { fetchListeningContentById }"_s,
                 u"fetchListeningContentById"_s, {{u"id"_s, contentIdOfA(calls, u"listening"_s)}}));
    // "es" and "A2" are the values given to createRoadmapOfA. The content takes them from the
    // roadmap, as the id itself holds neither.
    EXPECT_EQ(listening.value(u"targetLanguage").toString(), u"es"_s);
    EXPECT_EQ(listening.value(u"cefrLevel").toString(), u"A2"_s);
    const QJsonValue url = calls.ok(
        kUserA, u"GetAudioUrl"_s, u"query GetAudioUrl { getAudioUrl }"_s, u"getAudioUrl"_s,
        {{u"key"_s, QString(u"listening/"_s + contentIdOfA(calls, u"listening"_s) + u"/0")}});
    // A refused call would give null here, so a string is enough to show that a link was issued.
    EXPECT_TRUE(url.isString());
    const QJsonObject reading =
        calls
            .ok(kUserA, u"GetReadingContentById"_s,
                u"query GetReadingContentById { getReadingContentById { id targetLanguage } }"_s,
                u"getReadingContentById"_s, {{u"id"_s, contentIdOfA(calls, u"reading"_s)}})
            .toObject();
    EXPECT_EQ(reading.value(u"targetLanguage").toString(), u"es"_s);
}

// Fills A's account with one record of each kind, gives B some progress, deletes A's account, and
// then reads everything back with the same helpers. Because the helpers need calls without errors,
// a deleted record must read as empty or null and not as a failure.
TEST(AccountDeletionTest, TakesEveryRecordOfTheOwnerAndNothingOfAnyoneElse) {
    LocalCloudFixture lc;
    Calls calls(lc);
    // The list works because these functions share one signature. contentJobOfA returns the job
    // and so can't be in it; it is called after the loop and makes a second roadmap, which the
    // deletion has to take as well.
    for (const auto &arrange : {createRoadmapOfA, createLessonProgressOfA, createHistoryOfA,
                                awardXpToA, enrollWordOfA, createProfileOfA})
        arrange(calls);
    (void)contentJobOfA(calls);
    // B earns points in the same language as A, so a deletion that went by language and not by
    // user would be noticed.
    calls.ok(kUserB, u"AwardXp"_s, u"mutation AwardXp { awardXp }"_s, u"awardXp"_s,
             {{u"targetLanguage"_s, u"es"_s}, {u"action"_s, u"lesson_complete"_s}});
    // Taken before the deletion, as the reference for the last check.
    const QJsonObject progressOfB = progressSeenBy(calls, kUserB);

    const QJsonObject report =
        parsed(calls.ok(kUserA, u"RequestAccountDeletion"_s,
                        u"mutation RequestAccountDeletion { requestAccountDeletion }"_s,
                        u"requestAccountDeletion"_s));
    EXPECT_EQ(report.value(u"status").toString(), u"COMPLETED"_s);

    // An empty list covers both of A's roadmaps, the one from the loop and the one made for the
    // content job.
    EXPECT_EQ(compactOwnerIsolation(roadmapsOfA(calls)), uR"({"items":[],"nextToken":null})");
    EXPECT_TRUE(lessonProgressOfA(calls).isEmpty());
    EXPECT_EQ(compactOwnerIsolation(historiesSeenBy(calls, kUserA, u"ListHistories"_s)),
              uR"({"items":[],"nextToken":null})");
    EXPECT_EQ(compactOwnerIsolation(progressSeenBy(calls, kUserA)),
              uR"({"badges":[],"languageProgress":null})");
    EXPECT_EQ(compactOwnerIsolation(vocabularyOfA(calls)), uR"({"items":[],"nextToken":null})");
    EXPECT_TRUE(profileOfA(calls).isEmpty());
    // A null root field becomes an empty string in compactOwnerIsolation. The job has to go
    // together with the roadmap it belonged to, though it is a record of its own.
    EXPECT_EQ(compactOwnerIsolation(
                  calls.ok(kUserA, u"GetContentGenerationJob"_s,
                           u"query GetContentGenerationJob { getContentGenerationJob { id } }"_s,
                           u"getContentGenerationJob"_s, {{u"id"_s, calls.ids.value(u"job"_s)}})),
              QString());
    // Without this, wiping the whole store would pass the test too.
    EXPECT_EQ(compactOwnerIsolation(progressSeenBy(calls, kUserB)),
              compactOwnerIsolation(progressOfB));
}

// --- credentials ---------------------------------------------------------------------------

// The operations a caller with the API key alone may reach.
const QStringList kApiKeyOperations = {u"StartGuestSession"_s, u"StartTutorSession"_s,
                                       TestHooks::kEchoOperation.toString()};

// Holds the dispatcher's policy against the short list above in both directions, and then sends a
// real request to each operation that isn't on it. The policy alone would not show that it is
// enforced.
TEST(OperationCredentialsTest, EveryUserPoolOnlyOperationRefusesTheApiKey) {
    LocalCloudFixture lc;
    GraphQLDispatcher &dispatcher = lc.cloud().dispatcher();
    for (const QString &name : dispatcher.operationNames()) {
        SCOPED_TRACE(name.toStdString());
        // Equality, not just a one-way check: an operation that wrongly takes the key fails, and
        // so does a listed one that stopped taking it.
        EXPECT_EQ(dispatcher.policyOf(name)->allowApiKey, kApiKeyOperations.contains(name));
        // The listed operations accept the key, so the refusal below doesn't apply to them.
        if (kApiKeyOperations.contains(name)) continue;
        const RawHttpAnswer answer =
            lc.post(u"/graphql"_s,
                    graphqlBodyOwnerIsolation(name, u"query "_s + name + u" { field }",
                                              {{u"userId"_s, kUserA}}),
                    lc.apiKeyHeaders());
        EXPECT_EQ(answer.status, 200);
        // The text names the operation itself, because the document's "field" is only a
        // placeholder. The type is "Query" even for operations that change data, since each
        // document here is sent as a query. The keys stand in alphabetical order, as QJsonObject
        // writes them.
        const QString expected =
            uR"({"data":null,"errors":[{"errorType":"Unauthorized",)"
            uR"("message":"Not Authorized to access )"_s +
            name + uR"( on type Query"}]})";
        EXPECT_EQ(compactOwnerIsolation(answer.json()), expected);
    }
}

// Changes who a valid token speaks for without signing it again. It needs a token of three parts
// separated by dots: header, payload and signature.
QString forgedToken(const QString &token) {
    // The payload names another user under the original signature.
    const QStringList parts = token.split(u'.');
    QJsonObject payload =
        QJsonDocument::fromJson(
            QByteArray::fromBase64(parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding))
            .object();
    // Only the subject changes; expiry, issuer and the other claims stay valid, so the signature
    // is the one thing that gives the change away.
    payload.insert(u"sub"_s, kUserA);
    // JWT uses the URL form of base64 without padding. Ordinary base64 could get the token refused
    // for its shape, before the signature was looked at.
    const QByteArray encoded =
        QJsonDocument(payload)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return parts.at(0) + u'.' + QString::fromLatin1(encoded) + u'.' + parts.at(2);
}

// Declares the algorithm "none" and keeps the payload as it was. The final dot stays, leaving an
// empty third part, which is how an unsigned JWT is written.
QString unsignedToken(const QString &token) {
    const QByteArray header =
        QByteArrayLiteral(R"({"alg":"none","typ":"JWT"})")
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QStringList parts = token.split(u'.');
    return QString::fromLatin1(header) + u'.' + parts.at(1) + u'.';
}

// Tries each faulty token on each operation, including those that the API key opens: sending a bad
// token must fail there too and not fall back to a weaker check.
TEST(OperationCredentialsTest, EveryOperationRefusesABadToken) {
    LocalCloudFixture lc;
    LocalCloud &cloud = lc.cloud();
    // Issuer and client id are the real ones and only the key differs, so a token from this
    // service is wrong in nothing but its signature.
    const TokenService stranger(QByteArray(32, 'k'), cloud.tokens().issuer(),
                                cloud.tokens().clientId());
    // A valid token of B, the raw material for the two altered ones below.
    const QString good = cloud.mintToken(kUserB);
    const struct {
        const char *name;
        QString token;
    } tokens[] = {
        {"expired", cloud.mintToken(kUserA, {}, std::chrono::seconds(-1))},
        {"signed with another key", stranger.mint({.sub = kUserA}, TokenUse::Id)},
        {"payload changed after signing", forgedToken(good)},
        {"signature stripped", unsignedToken(good)},
        {"access token of another issuer",
         TokenService(QByteArray(32, 'k'), u"https://elsewhere.example"_s,
                      cloud.tokens().clientId())
             .mint({.sub = kUserA}, TokenUse::Access)},
    };
    // The operations form the outer loop and the tokens the inner one; the trace names both, as
    // the two assertions look the same for all pairs.
    for (const QString &name : cloud.dispatcher().operationNames()) {
        for (const auto &token : tokens) {
            SCOPED_TRACE(name.toStdString() + " / " + token.name);
            const RawHttpAnswer answer =
                lc.post(u"/graphql"_s,
                        graphqlBodyOwnerIsolation(name, u"query "_s + name + u" { field }", {}),
                        {{QByteArrayLiteral("Authorization"), token.token.toUtf8()}});
            // A bad token is refused at the HTTP level with 401. That differs from the API key
            // test, where the credential is valid but not enough, and the answer is 200 with an
            // error inside.
            EXPECT_EQ(answer.status, 401);
            // Not even a null "data" is expected, because the operation was never run.
            EXPECT_FALSE(answer.json().contains(u"data"));
        }
    }
}

TEST(OperationCredentialsTest, WithoutTestHooksOnlyTheGuestStartsTakeTheApiKey) {
    // Declared before the cloud, so it is destroyed after it and the data folder stays in place as
    // long as the cloud is alive.
    QTemporaryDir dir;
    LocalCloud cloud;
    // The test starts its own cloud because the fixture runs with the hooks on. Port 0 lets the
    // system choose a free port, so parallel runs don't collide.
    ASSERT_TRUE(cloud.start({.port = 0, .dataDir = dir.path(), .testHooks = false}));
    QStringList apiKeyOperations;
    for (const QString &name : cloud.dispatcher().operationNames())
        if (cloud.dispatcher().policyOf(name)->allowApiKey) apiKeyOperations.append(name);
    // Compared as a list, so the order counts as well as the names. The echo operation must be
    // missing, since it belongs to the hooks.
    EXPECT_EQ(apiKeyOperations, (QStringList{u"StartGuestSession"_s, u"StartTutorSession"_s}));
}

// --- log lines -----------------------------------------------------------------------------

QJsonObject poolCall(LocalCloudFixture &lc, const QString &action, const QJsonObject &body) {
    // The action goes into the target header, as Cognito clients send it. The status isn't
    // checked, because some calls of the log test are meant to fail.
    return lc
        .post(u"/userpool"_s, QJsonDocument(body).toJson(QJsonDocument::Compact),
              {{"x-amz-target", "AWSCognitoIdentityProviderService." + action.toLatin1()},
               {"content-type", "application/x-amz-json-1.1"}})
        .json();
}

// Walks one user through sign-up, sign-in, password reset and sign-out, adds guest, tutor and
// audio calls as well as some that must fail, and collects every secret met on the way. Only at
// the end is the log searched, so a secret counts even for lines written before it was added to
// the list.
TEST(LocalCloudLogTest, NoSecretReachesALogLine) {
    LocalCloudFixture lc;
    const QString email = u"learner.secret@example.org"_s;
    const QString password = u"Correct-Horse-9"_s;
    const QString clientId = lc.cloud().userPoolClientId();
    // The signing key is raw bytes, so it is searched for in hex, a form in which it could appear
    // in a text log.
    QStringList secrets = {email, password, lc.cloud().apiKey(),
                           QString::fromLatin1(lc.cloud().signingKey().toHex())};

    // Capturing begins after the fixture has been built, so the lines of the cloud's start aren't
    // part of this check.
    diag::ScopedCapture capture;
    poolCall(lc, u"SignUp"_s,
             {{u"ClientId"_s, clientId},
              {u"Username"_s, email},
              {u"Password"_s, password},
              {u"UserAttributes"_s,
               QJsonArray{QJsonObject{{u"Name"_s, u"email"_s}, {u"Value"_s, email}}}}});
    // The hook hands out the mail that was sent, which is how the test learns the code without
    // reading the mailbox folder.
    const QJsonObject outbox =
        lc.post(u"/__test/outbox"_s,
                QJsonDocument(QJsonObject{{u"email"_s, email}}).toJson(QJsonDocument::Compact))
            .json();
    const QString code =
        outbox.value(u"messages"_s).toArray().at(0).toObject().value(u"code").toString();
    // Stops here if no code was found: an empty one would be skipped in the search below, and the
    // code would go unchecked.
    ASSERT_EQ(code.size(), 6);
    secrets.append(code);
    poolCall(lc, u"ConfirmSignUp"_s,
             {{u"ClientId"_s, clientId}, {u"Username"_s, email}, {u"ConfirmationCode"_s, code}});
    // A wrong password first, since failed sign-ins are logged on another path than successful
    // ones and could mention the address or what was typed.
    poolCall(lc, u"InitiateAuth"_s,
             {{u"ClientId"_s, clientId},
              {u"AuthFlow"_s, u"USER_PASSWORD_AUTH"_s},
              {u"AuthParameters"_s,
               QJsonObject{{u"USERNAME"_s, email}, {u"PASSWORD"_s, u"wrong-password"_s}}}});
    const QJsonObject tokens =
        poolCall(
            lc, u"InitiateAuth"_s,
            {{u"ClientId"_s, clientId},
             {u"AuthFlow"_s, u"USER_PASSWORD_AUTH"_s},
             {u"AuthParameters"_s, QJsonObject{{u"USERNAME"_s, email}, {u"PASSWORD"_s, password}}}})
            .value(u"AuthenticationResult")
            .toObject();
    const QString idToken = tokens.value(u"IdToken").toString();
    const QString accessToken = tokens.value(u"AccessToken").toString();
    // Everything that follows needs a real token. With an empty one, the later calls would fail
    // early and leave few lines to search.
    ASSERT_FALSE(idToken.isEmpty());
    secrets << idToken << accessToken << tokens.value(u"RefreshToken").toString();
    // Sends the access token in the body and not in a header, so the logging of request bodies is
    // covered too.
    poolCall(lc, u"GetUser"_s, {{u"AccessToken"_s, accessToken}});
    poolCall(lc, u"ForgotPassword"_s, {{u"ClientId"_s, clientId}, {u"Username"_s, email}});

    // Derives the whole document from the name. "StartGuestSession" becomes "mutation
    // StartGuestSession { startGuestSession }", and names that start with neither Start nor
    // Register become queries. GetUserProfile alone gets a selection, because it returns an
    // object.
    const auto graphql = [&lc](const QString &name, const QJsonObject &variables,
                               const HttpHeaders &headers) {
        return lc
            .post(u"/graphql"_s,
                  graphqlBodyOwnerIsolation(
                      name,
                      (name.startsWith(u"Start") || name.startsWith(u"Register") ? u"mutation "_s
                                                                                 : u"query "_s) +
                          name + u" { " + name.left(1).toLower() + name.mid(1) +
                          (name == u"GetUserProfile" ? u" { id } }" : u" }"),
                      variables),
                  headers)
            .json();
    };
    const HttpHeaders user = {{"Authorization", "Bearer " + idToken.toUtf8()}};
    const QJsonObject guest = parsed(graphql(u"StartGuestSession"_s, {}, lc.apiKeyHeaders())
                                         .value(u"data")
                                         .toObject()
                                         .value(u"startGuestSession"));
    secrets.append(guest.value(u"token").toString());
    // The guest's id and token travel as variables while the API key is in the header, so two
    // credentials meet in one request.
    const QJsonObject tutor = parsed(graphql(u"StartTutorSession"_s,
                                             {{u"mode"_s, u"free"_s},
                                              {u"correctionMode"_s, true},
                                              {u"targetLanguage"_s, u"es"_s},
                                              {u"sourceLanguage"_s, u"en"_s},
                                              {u"cefrLevel"_s, u"A2"_s},
                                              {u"voiceName"_s, u"Kore"_s},
                                              {u"guestId"_s, guest.value(u"guestId")},
                                              {u"guestToken"_s, guest.value(u"token")}},
                                             lc.apiKeyHeaders())
                                         .value(u"data")
                                         .toObject()
                                         .value(u"startTutorSession"));
    // The push token is a secret that the user hands in, in contrast to those the cloud issues.
    graphql(u"RegisterNotificationDevice"_s,
            {{u"platform"_s, u"linux"_s}, {u"deviceToken"_s, u"device-secret-123"_s}}, user);
    secrets.append(u"device-secret-123"_s);
    const QString audioUrl =
        graphql(u"GetAudioUrl"_s, {{u"key"_s, u"listening/listening-es-a2/0"_s}}, user)
            .value(u"data")
            .toObject()
            .value(u"getAudioUrl")
            .toString();
    ASSERT_FALSE(audioUrl.isEmpty());
    // Only the signature is secret in the link. The key and the expiry may be logged, so searching
    // for the whole link would be the wrong test.
    secrets.append(QUrlQuery(QUrl(audioUrl)).queryItemValue(u"signature"_s));
    // From here on come calls that are meant to fail: another user's profile, an unknown
    // operation, and a name built to disturb the log. Refusals are logged too and must keep the
    // same silence.
    graphql(u"GetUserProfile"_s, {{u"id"_s, u"someone-else"_s}}, user);
    graphql(u"NoSuchOperation"_s, {}, user);
    // The name holds a line break, text that looks like a log prefix, and the password. An unknown
    // name that was logged as received would leak the password and could pass for a line of its
    // own.
    graphql(QString(u"Op\n[localcloud] "_s + password), {}, user);
    (void)lc.post(u"/graphql"_s,
                  graphqlBodyOwnerIsolation(u"GetProgress"_s, u"query GetProgress { x }"_s, {}),
                  {{"Authorization", idToken.toUtf8() + "x"}});
    poolCall(lc, u"GlobalSignOut"_s, {{u"AccessToken"_s, accessToken}});
    // Like the code above, this token is checked for presence, so that its search can't be skipped
    // as empty.
    ASSERT_FALSE(tutor.value(u"geminiClientToken").toString().isEmpty());
    secrets.append(tutor.value(u"geminiClientToken").toString());

    // An empty log would pass every check below without proving anything.
    ASSERT_FALSE(capture.lines().isEmpty());
    for (const QString &line : capture.lines()) {
        SCOPED_TRACE(line.toStdString());
        // Stricter than the absence of secrets: the mark means that a secret reached the log and
        // was masked there, while the code that logs should never pass one on.
        EXPECT_FALSE(line.contains(u"<redacted>")) << "a secret was handed to the log";
        // Parts of the address are searched as well, which catches a shortened or split form that
        // the search for the full address would miss.
        EXPECT_FALSE(line.contains(u"learner.secret") || line.contains(u"example.org"))
            << "an e-mail address";
        for (const QString &secret : std::as_const(secrets)) {
            // Every line contains the empty string, so an empty entry would make all of them fail.
            if (secret.isEmpty()) continue;
            EXPECT_FALSE(line.contains(secret));
        }
    }
}

}  // namespace

}  // namespace owner_isolation_test
