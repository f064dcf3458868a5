#pragma once

#include <QWidget>

#include "settings/quota/credit_request_cubit.h"

class AppRouter;
class KeepGoingCta;
class VamuButton;

// "/limit-reached": the AI quota is spent. A frosted card explains it and offers the credit
// request; the learner leaves with "not now" before asking and "done" once answered, and
// cannot leave while the request is in flight.
class LimitReachedPage final : public QWidget {
    Q_OBJECT
public:
    LimitReachedPage(CreditRequestCubit &requests, AppRouter &router, QWidget *parent = nullptr);

    void render(const CreditRequestState &state);

private:
    void dismiss();
    void retranslate();

    CreditRequestCubit &_requests;
    AppRouter &_router;
    KeepGoingCta *_cta = nullptr;
    VamuButton *_notNow = nullptr;
    VamuButton *_done = nullptr;
};
