/*
 * Covers the admin's list of credit requests in two layers: reading the listing from JSON, and the
 * cubit that loads it and grants. For the reading, a table row either names the user ids in order
 * or expects a FormatException. The cubit runs on HeldCreditRequests, which keeps a grant waiting
 * until `released` fires, so a test can look at the state and call again in the meantime.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "core/exceptions.h"
#include "data/settings/amplify_credit_request_repository.h"
#include "settings/credit_requests_cubit.h"
#include "settings/held_credit_requests.h"
#include "support/run_task.h"
#include "support/state_recorder.h"

using namespace Qt::StringLiterals;

// gtest looks this up by the type of its argument, so it must not move into the unnamed namespace
// below.
inline void PrintTo(const CreditRequestsState &state, std::ostream *os) {
    *os << state.toString().toStdString();
}

namespace {

// A QJsonDocument has an object or an array at its root, so a bare null or "x" is wrapped in a
// list and taken out again. Text that does not parse gives an undefined value.
QJsonValue parseCreditRequests(const char *text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

TEST(CreditRequestsTest, ReadsTheListingTolerantlyAndNewestFirst) {
    struct Row {
        const char *why;
        const char *root;
        // The user ids in the order listed; empty with `fails` for a refused listing.
        QStringList userIds;
        bool fails = false;
    };
    const QList<Row> rows{
        {"null connection", "null", {}},
        {"null items", R"({"items":null})", {}},
        {"stray entries are skipped",
         R"({"items":[null,{"userId":"a"},3,{"userId":"b"}]})",
         {u"a"_s, u"b"_s}},
        {"newest first, unreadable time last",
         R"({"items":[{"userId":"old","requestedAt":"2025-01-01T00:00:00Z"},
            {"userId":"bad","requestedAt":"yesterday"},
            {"userId":"new","requestedAt":"2025-06-14T09:05:00Z"}]})",
         {u"new"_s, u"old"_s, u"bad"_s}},
        {"a numeric e-mail fails the listing", R"({"items":[{"email":5}]})", {}, true},
        {"items that are no list fail", R"({"items":{}})", {}, true},
        {"a connection that is no object fails", R"("x")", {}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const QJsonValue root = parseCreditRequests(row.root);
        if (row.fails) {
            // Here the tolerance ends: an entry that is no object is skipped, but a member of the
            // wrong type, such as a numeric e-mail, refuses the listing as a whole.
            EXPECT_THROW((void)AmplifyCreditRequestAdminRepository::readListing(root),
                         FormatException);
            continue;
        }
        QStringList ids;
        for (const CreditRequestSummary &request :
             AmplifyCreditRequestAdminRepository::readListing(root))
            ids.append(request.userId);
        // The order is compared as well. A time that cannot be read does not drop the entry but
        // puts it last, and the entries without a time keep the order they came in.
        EXPECT_EQ(ids, row.userIds);
    }
}

TEST(CreditRequestsTest, MissingMembersReadAsTheirDefaults) {
    const CreditRequestSummary read = CreditRequestSummary::fromJson({});
    EXPECT_EQ(read, CreditRequestSummary{});
    // The comparison above would hold for any defaults, so these lines pin the values themselves.
    EXPECT_EQ(read.userId, QString());
    EXPECT_EQ(read.status, u"pending"_s);
    EXPECT_EQ(read.requestedAt.toUtc(), DateTime::utc(1970, 1, 1));
    EXPECT_FALSE(read.email.has_value());
}

TEST(CreditRequestsTest, TheListHoldsTheFirstPageOnly) {
    QJsonArray items;
    // Seven more than the limit, so a reader that did not cut the list would be noticed.
    for (int i = 0; i < kCreditRequestListLimit + 7; ++i)
        items.append(QJsonObject{{u"userId"_s, QString::number(i)}});
    const auto read =
        AmplifyCreditRequestAdminRepository::readListing(QJsonObject{{u"items"_s, items}});
    EXPECT_EQ(read.size(), kCreditRequestListLimit);
}

TEST(CreditRequestsTest, AGrantRunsOnceAndReloadsTheList) {
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "granted");
        HeldCreditRequests repository;
        repository.refuse = refuse;
        CreditRequestsCubit cubit(repository);
        (void)runTask(cubit.loadData());
        auto first = startTask(cubit.grantCredit(5, u"u1"_s));
        // The mark is set as soon as the task starts, before the event loop runs again. It is
        // there in time for the second call, which ends with false.
        EXPECT_TRUE(cubit.state().granting.contains(u"u1"_s));
        const auto second = runTask(cubit.grantCredit(10, u"u1"_s));
        EXPECT_EQ(second.value, false);
        // Has to come after the second call. Fired earlier, it could let the first grant finish,
        // and the second would then be a new grant of its own.
        repository.released.fire();
        while (!first.finished()) QCoreApplication::processEvents();
        EXPECT_EQ(first.outcome->value, !refuse);
        // The amount is part of the note, so a second grant that got through would show up as
        // u1:10. A refused grant is noted too.
        EXPECT_EQ(repository.grants, QStringList{u"u1:5"_s});
        // One listing comes from loadData() and the second from the reload after a grant. A
        // refusal has changed nothing, so no reload follows.
        EXPECT_EQ(repository.lists, refuse ? 1 : 2);
        // The mark goes away on both paths; left behind after a refusal, it would block another
        // try for this user.
        EXPECT_TRUE(cubit.state().granting.isEmpty());
        // A refused grant does not turn the status of the list into a failure.
        EXPECT_EQ(cubit.state().status, CreditRequestsStatus::success);
    }
}

TEST(CreditRequestsTest, AFailedLoadKeepsTheList) {
    HeldCreditRequests repository;
    CreditRequestsCubit cubit(repository);
    (void)runTask(cubit.loadData());
    repository.failList = true;
    (void)runTask(cubit.loadData());
    EXPECT_EQ(cubit.state().status, CreditRequestsStatus::failure);
    EXPECT_EQ(cubit.state().errorMessage, u"Exception: listCreditRequests errors: [down]"_s);
    // The one request from the first load is still there, next to the message of the second.
    EXPECT_EQ(cubit.state().requests.size(), 1);
}

}  // namespace
