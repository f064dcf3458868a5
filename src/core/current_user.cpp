#include "core/current_user.h"

QCoro::Task<std::optional<QString>> CurrentUser::findSub() {
    try {
        QString sub = co_await this->sub();
        if (!sub.isEmpty()) co_return sub;
    } catch (...) {
        // Being signed out is the usual case, not a fault worth a line.
        co_return std::nullopt;
    }
    co_return std::nullopt;
}
