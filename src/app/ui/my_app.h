#pragma once

#include <QWidget>

#include "app/my_app_state.h"

class QLabel;
class QStackedLayout;

// The root view: the spinner until the services stand, then the published application, or
// the initialization error if start-up failed.
class MyApp final : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(AppEnvironment environment, QWidget *parent = nullptr);
    ~MyApp() override;

    [[nodiscard]] MyAppState &state() { return *_state; }
    [[nodiscard]] QWidget *currentView() const;
    [[nodiscard]] QString errorText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showView();

    MyAppState *_state;
    QStackedLayout *_pages;
    QWidget *_spinner;
    QWidget *_errorPage = nullptr;
    QLabel *_errorLabel = nullptr;
    QWidget *_published = nullptr;
    bool _firstFrameSeen = false;
};
