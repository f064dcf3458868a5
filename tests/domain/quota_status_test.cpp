#include "domain/quota_status.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/json_read.h"
#include "support/fixed_time.h"

using namespace Qt::StringLiterals;

inline void PrintTo(const QuotaStatus &value, std::ostream *os) {
    *os << value.toString().toStdString();
}

namespace {
QJsonObject parseQuotaStatus(const char *text) { return JsonRead::parseObject(QByteArray(text)); }
}  // namespace

TEST(QuotaStatus, DefaultsAndResetTime) {
    const FixedClock clock(DateTime::local(2026, 3, 5, 12));
    EXPECT_EQ(QuotaStatus::fromJson(parseQuotaStatus(R"({"enabled":true})"), clock),
              (QuotaStatus{0.0, 0.0, 0.0, clock.now().toUtc(), true}));
    EXPECT_EQ(QuotaStatus::fromJson(parseQuotaStatus(R"({"resetsAt":"2025-03-01T00:00:00+02:00"})"),
                                    clock)
                  .resetsAt,
              DateTime::utc(2025, 2, 28, 22));
    EXPECT_EQ(QuotaStatus::fromJson(parseQuotaStatus(R"({"resetsAt":"soon"})"), clock).resetsAt,
              clock.now().toUtc());
    EXPECT_EQ(QuotaStatus::fromJson(parseQuotaStatus(R"({"spentUsd":3,"limitUsd":null})"), clock)
                  .spentUsd,
              3.0);
    for (const char *json :
         {R"({"spentUsd":"3"})", R"({"enabled":1})", R"({"percentUsed":true})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW((void)QuotaStatus::fromJson(parseQuotaStatus(json), clock), FormatException);
    }
}

TEST(QuotaStatus, ExceededRule) {
    const struct {
        const char *name;
        double percentUsed;
        bool enabled;
        bool exceeded;
    } cases[] = {
        {"used up and enforced", 1.0, true, true},
        {"not enforced", 2.5, false, false},
        {"just below", 0.999, true, false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), true, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ((QuotaStatus{0, 0, row.percentUsed, {}, row.enabled}.isExceeded()), row.exceeded);
    }
}

TEST(CreditRequestResult, ReadsFlagsWithFalseDefaults) {
    EXPECT_EQ(CreditRequestResult::fromJson(
                  parseQuotaStatus(R"({"alreadyRequestedRecently":true,"ok":null})")),
              (CreditRequestResult{false, false, true}));
    EXPECT_THROW((void)CreditRequestResult::fromJson(parseQuotaStatus(R"({"ok":"yes"})")),
                 FormatException);
}
