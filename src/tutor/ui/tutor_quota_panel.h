#pragma once

#include <QWidget>

#include "settings/quota/credit_request_cubit.h"

class AppRouter;
class FrameButton;
class KeepGoingCta;

// Shown in place of the conversation while the usage quota is spent: an hourglass, the limit
// texts, the credit request and a way back (to the previous page, or the dashboard when there
// is none). Follows the credit request holder's state itself.
class TutorQuotaPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 430;

    TutorQuotaPanel(CreditRequestCubit &requests, AppRouter &router, QWidget *parent = nullptr);

    void render(const CreditRequestState &state);
    [[nodiscard]] FrameButton *backButton() const { return _back; }
    [[nodiscard]] KeepGoingCta *cta() const { return _cta; }

private:
    void goBack();

    CreditRequestCubit &_requests;
    AppRouter &_router;
    KeepGoingCta *_cta = nullptr;
    FrameButton *_back = nullptr;
};
