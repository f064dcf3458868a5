#pragma once

#include <QObject>
#include <optional>

#include "account/auth_bloc.h"
#include "domain/quota_status.h"

class ActiveLanguagesCubit;
class AppRouter;
class QuotaCubit;

// The two listeners around every page. On signing in (the state becomes authenticated
// after being anything else) the active languages are reloaded and the quota is read. When
// the quota becomes exhausted (and was not before) "/limit-reached" is pushed, except on
// that page itself and on the tutor, which shows its own notice.
class FrameListeners final : public QObject {
    Q_OBJECT
public:
    FrameListeners(AuthBloc &auth, ActiveLanguagesCubit &activeLanguages, QuotaCubit &quota,
                   AppRouter &router, QObject *parent = nullptr);

    [[nodiscard]] static bool isExhausted(const std::optional<QuotaStatus> &status);

private:
    void onAuthState(const AuthState &state);
    void onQuota(const std::optional<QuotaStatus> &status);

    ActiveLanguagesCubit &_activeLanguages;
    QuotaCubit &_quota;
    AppRouter &_router;
    AuthState _previousAuth;
    std::optional<QuotaStatus> _previousQuota;
};
