/*
 * Checks which failure texts count as a quota refusal, and that the shared signal tells each
 * listener once, only after the reporting call has returned and the event loop has run.
 */
#include "data/quota/quota_signal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <stdexcept>

#include "core/exceptions.h"

using namespace Qt::StringLiterals;

// The separator matters though the case does not: QUOTA_EXCEEDED inside a JSON body counts,
// quota-exceeded does not.
TEST(QuotaSignal, RecognisesRefusalPhrasesAnywhereInAnyCase) {
    const struct {
        QString text;
        bool refusal;
    } cases[] = {
        {u"Exception: MONTHLY AI QUOTA EXCEEDED for user"_s, true},
        {u"QuotaExceededError: budget spent"_s, true},
        {uR"(HTTP 429: {"error":{"code":"QUOTA_EXCEEDED"}})"_s, true},
        {u"quota-exceeded"_s, false},
        {u"rate limit exceeded"_s, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(isQuotaExceededSignal(row.text), row.refusal);
    }
    EXPECT_TRUE(isQuotaExceededSignal(Exception(u"Quota Exceeded"_s)));
    EXPECT_TRUE(
        isQuotaExceededSignal(std::make_exception_ptr(std::runtime_error("quota exceeded"))));
    // A null exception pointer is a valid argument and means no refusal.
    EXPECT_FALSE(isQuotaExceededSignal(std::exception_ptr()));
}

TEST(QuotaSignal, OneEventPerRefusalForEveryListenerAfterTheCallReturns) {
    QuotaSignal &signal = QuotaSignal::instance();
    EXPECT_EQ(&signal, &QuotaSignal::instance());
    QSignalSpy first(&signal, &QuotaSignal::quotaExceeded);
    QSignalSpy second(&signal, &QuotaSignal::quotaExceeded);
    // Only the second call carries a refusal, so a count of one below also proves that the
    // connection reset was ignored.
    signal.signalIfExceeded(Exception(u"connection reset"_s));
    signal.signalIfExceeded(Exception(u"monthly ai quota exceeded"_s));
    EXPECT_EQ(first.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(second.count(), 1);
}
