/*
 * Awaits the call inside a try block, so its failure becomes a message value and does not reach
 * the caller as an exception.
 */
#include "account/auth_failure_text.h"

#include "data/auth/auth_failures.h"

QCoro::Task<std::optional<AuthMessage>> failureTextOf(QCoro::Task<void> call,
                                                      AuthMessage otherwise) {
    try {
        co_await std::move(call);
    } catch (const AuthFailure &error) {
        co_return AuthMessage::finished(error.message());
    } catch (...) {
        co_return otherwise;
    }
    co_return std::nullopt;
}
