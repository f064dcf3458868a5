#pragma once

#include <QWidget>

class AppRouter;
class QAbstractButton;

// The guest welcome conversation's page until the live tutor exists: the orb, the languages
// the visitor picked, and the pill that continues to the sign-up screens.
class GuestTutorPlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    GuestTutorPlaceholderPage(AppRouter &router, QString nativeCode, QString targetCode,
                              QWidget *parent = nullptr);
    [[nodiscard]] QAbstractButton *continueButton() const { return _continue; }

private:
    AppRouter &_router;
    QAbstractButton *_continue = nullptr;
};
