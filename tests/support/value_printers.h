#pragma once

#include <ostream>

#include "domain/learning_progress.h"
#include "domain/quota_status.h"

// How a failing expectation shows these values: in their own words rather than as bytes.
inline void PrintTo(const LearningProgress &value, std::ostream *os) {
    *os << value.toString().toStdString();
}
inline void PrintTo(const QuotaStatus &value, std::ostream *os) {
    *os << value.toString().toStdString();
}
inline void PrintTo(const CreditRequestResult &value, std::ostream *os) {
    *os << value.toString().toStdString();
}
