/*
 * Exercises the cubit with which a learner asks for more credit, on top of a QuotaCubit whose
 * repository the test steers. Answers, failures and a gate that holds the answer back are set on
 * that repository, and a recorder attached before the call collects the state changes. A request
 * goes from loading to done with a message key, or to error. The answer comes later than the call,
 * so the tests wait for it before they compare.
 */
#include "settings/quota/credit_request_cubit.h"

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "settings/quota/quota_cubit.h"
#include "support/frame_fakes.h"
#include "support/manual_time.h"
#include "support/state_recorder.h"
#include "support/wait_until.h"

using namespace Qt::StringLiterals;

// Stands outside the unnamed namespace because gtest finds PrintTo through the namespace of its
// argument's type; inside, it would not be found.
inline void PrintTo(const CreditRequestState &state, std::ostream *os) {
    *os << state.toString().toStdString();
}

namespace {

using Phase = CreditRequestState::Phase;

class CreditRequestTest : public ::testing::Test {
protected:
    // Passes ownership on and leaves a plain pointer in `handle` for the test to steer with. That
    // pointer is good only while the new owner keeps the repository.
    static std::unique_ptr<IQuotaRepository> makeRepository(SettableQuotaRepository *&handle) {
        auto made = std::make_unique<SettableQuotaRepository>();
        handle = made.get();
        return made;
    }
    bool settled() const {
        return requests.state().phase == Phase::done || requests.state().phase == Phase::error;
    }

    // The order of these members matters. `repository` has to come before `quota`, whose
    // initialiser fills it; placed after, its own initialiser would set it back to null. `states`
    // comes last because it listens to `requests`.
    ManualTime time;
    SettableQuotaRepository *repository = nullptr;
    QuotaCubit quota{makeRepository(repository), time};
    CreditRequestCubit requests{quota};
    StateRecorder<CreditRequestState> states{requests, &CreditRequestCubit::stateChanged};
};

TEST_F(CreditRequestTest, TheAnswerPicksTheTextShown) {
    struct Row {
        const char *why;
        CreditRequestResult answer;
        QString key;
    };
    const QList<Row> rows{
        {"granted", {true, true, false}, u"quota.limit_reached.request_sent"_s},
        {"asked recently", {true, false, true}, u"quota.limit_reached.request_already"_s},
        {"not ok and not asked recently still reads as sent",
         {false, false, false},
         u"quota.limit_reached.request_sent"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Each row needs a new cubit, since one that has had its answer sends nothing more.
        ManualTime rowTime;
        SettableQuotaRepository *rowRepository = nullptr;
        QuotaCubit rowQuota{makeRepository(rowRepository), rowTime};
        rowRepository->creditAnswer = row.answer;
        CreditRequestCubit rowRequests{rowQuota};
        StateRecorder<CreditRequestState> rowStates{rowRequests, &CreditRequestCubit::stateChanged};
        rowRequests.request();
        ASSERT_TRUE(waitUntil([&] { return rowStates.size() == 2; }));
        // In these rows the third flag alone decides the key: with it the text says already asked,
        // without it sent, even where the first flag is false.
        EXPECT_EQ(rowStates.states(),
                  (QList<CreditRequestState>{{.phase = Phase::loading},
                                             {.phase = Phase::done, .messageKey = row.key}}));
        EXPECT_EQ(rowRepository->platforms, QStringList{u"desktop"_s});
    }
}

TEST_F(CreditRequestTest, AFailureIsLoggedAndShownAsTheErrorView) {
    diag::ScopedCapture log;
    repository->creditFailure = u"requestMoreCredit errors: [boom]"_s;
    requests.request();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(states.states(),
              (QList<CreditRequestState>{{.phase = Phase::loading}, {.phase = Phase::error}}));
    // The error state carries no text of its own, so the reason is found in the log.
    EXPECT_TRUE(
        log.contains(u"[KeepGoingCta] The credit request failed: Exception: "
                     u"requestMoreCredit errors: [boom]"));
}

TEST_F(CreditRequestTest, ARequestIsSentOnceWhateverIsTapped) {
    TestGate gate;
    // Keeps the first answer back, so the second call is sure to arrive while the request is under
    // way.
    repository->creditGate = &gate;
    requests.request();
    requests.request();  // while in flight
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    requests.request();  // after the answer: there is no button left
    // The repository notes one platform per request that reaches it, so the size counts the sends.
    // The two extra calls add no state either.
    EXPECT_EQ(repository->platforms.size(), 1);
    EXPECT_EQ(states.size(), 2);
}

TEST_F(CreditRequestTest, AnAnswerAfterClosingChangesNothing) {
    TestGate gate;
    repository->creditGate = &gate;
    requests.request();
    requests.close();
    gate.open();
    // Waits for the repository and not for settled(), which would never turn true: after close()
    // the phase stays at loading.
    ASSERT_TRUE(waitUntil([&] { return repository->platforms.size() == 1; }));
    // Gives a late answer one more turn of the event loop to do harm before the states are
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(states.states(), QList<CreditRequestState>{{.phase = Phase::loading}});
    EXPECT_EQ(requests.state().phase, Phase::loading);
}

}  // namespace
