#pragma once

#include <QWidget>

#include "settings/quota/credit_request_cubit.h"

class QStackedLayout;
class ThemedLabel;
class VamuButton;

// The call to action for more AI credit: a button with its caption, then the answer (sent or
// already requested) or the failure. Shared by the limit screen and the tutor's quota panel.
class KeepGoingCta final : public QWidget {
    Q_OBJECT
public:
    explicit KeepGoingCta(CreditRequestCubit &requests, QWidget *parent = nullptr);

    void render(const CreditRequestState &state);

private:
    void retranslate();

    CreditRequestCubit &_requests;
    QStackedLayout *_views = nullptr;
    VamuButton *_button = nullptr;
    ThemedLabel *_caption = nullptr;
    ThemedLabel *_answer = nullptr;
    ThemedLabel *_failure = nullptr;
    int _shownView = -1;
};
