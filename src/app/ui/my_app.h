#pragma once

#include <QWidget>

#include "app/my_app_state.h"
#include "frame/ui/route_factory.h"

class PageWrapper;
class QLabel;
class QStackedLayout;

// The root view: the spinner until the services stand, then the published application (the
// routed pages in their frame), or the initialization error if start-up failed, or why it
// stopped at a database a newer build wrote.
class MyApp final : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(AppEnvironment environment, QWidget *parent = nullptr);
    ~MyApp() override;

    [[nodiscard]] MyAppState &state() { return *_state; }
    [[nodiscard]] QWidget *currentView() const;
    [[nodiscard]] QString errorText() const;
    // The published application; null until the services stand.
    [[nodiscard]] PageWrapper *published() const { return _published; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showView();
    // Puts the look in force (theme, interface language) and follows its holders.
    void applyLook();
    void showError(const QString &text);
    // The message page, made on first use, with the text as given.
    void showMessage(const QString &text);

    MyAppState *_state;
    QStackedLayout *_pages;
    QWidget *_spinner;
    QWidget *_errorPage = nullptr;
    QLabel *_errorLabel = nullptr;
    RouteFactories _routes;
    PageWrapper *_published = nullptr;
    bool _firstFrameSeen = false;
    bool _lookApplied = false;
};
