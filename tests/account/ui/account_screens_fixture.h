/*
 * Gives the account screen tests a running app and a visible window, plus helpers that act on the
 * open screen as a user would. SetUp builds the app, takes the router from it and hands both to
 * the navigation host, which shows the screen for the current location. Helpers find widgets by
 * object name within that screen, send real key and mouse events, and wait for the router where a
 * change takes time. A screen change can invalidate widget pointers, so look them up again after
 * navigating.
 */
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "account/ui/auth_widgets.h"
#include "app/ui/app_routes.h"
#include "frame/router/app_router.h"
#include "frame/ui/interface_locale.h"
#include "frame/ui/navigation_host.h"
#include "journey/journey_fixture.h"
#include "support/wait_until.h"

// The routed screens of one installation against the in-process stand-in, in a window of
// their own; a visitor nobody signed in yet.
class AccountScreens : public JourneyTest {
protected:
    void SetUp() override {
        // A fixed locale keeps the texts and formats independent of the machine that runs the
        // tests.
        InterfaceLocale::apply(QLocale(QLocale::English, QLocale::UnitedStates));
        app = std::make_unique<JourneyApp>(cloud);
        router = &app->get<AppRouter>();
        routes = appRouteFactories();
        host = std::make_unique<NavigationHost>(*router, routes,
                                                RouteContext{app->registry(), *router});
        host->resize(1000, 760);
        host->show();
        // The sign-in state settles before any screen is opened.
        ASSERT_TRUE(waitUntil([&] { return !app->authStates().isEmpty(); }));
    }
    void TearDown() override {
        // The host goes first because it holds references to the router and registry of the app.
        host.reset();
        app.reset();
    }

    [[nodiscard]] QWidget *screen() const { return host->currentScreen(); }
    [[nodiscard]] QString location() const { return AppLocation::text(router->location()); }

    template <typename T = QWidget>
    [[nodiscard]] T *find(const QString &name) const {
        // A missing widget is reported with the current location but does not stop the test; the
        // result is null and callers must check it.
        T *found = screen() ? screen()->findChild<T *>(name) : nullptr;
        EXPECT_NE(found, nullptr) << "no " << name.toStdString() << " on "
                                  << location().toStdString();
        return found;
    }
    [[nodiscard]] AuthTextField *field(const QString &editName) const {
        auto *edit = find<QLineEdit>(editName);
        // The named object is the inner line edit, so the field around it is reached through its
        // parent. The cast gives null when that parent is of another type.
        return edit ? qobject_cast<AuthTextField *>(edit->parentWidget()) : nullptr;
    }
    void type(const QString &editName, const QString &text) {
        auto *edit = find<QLineEdit>(editName);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    static void click(QWidget *widget) {
        ASSERT_NE(widget, nullptr);
        // Qt ignores clicks on a disabled widget, so without this check the test would fail later
        // and far from the cause.
        ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void click(const QString &name) { click(find(name)); }
    void tickConsent() {
        auto *box = find<QCheckBox>(QStringLiteral("consentBox"));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
    }
    [[nodiscard]] QString errorBox() const {
        // Searches directly instead of through find, because having no error box is a normal
        // answer here. A missing or hidden box gives an empty text; a screen must be open.
        auto *box = screen()->findChild<AuthMessageBox *>(QStringLiteral("errorBox"));
        return box && box->isVisible() ? box->text() : QString();
    }
    [[nodiscard]] bool waitForLocation(const QString &path) {
        // Compares the path alone, so a query in the location does not prevent a match.
        return waitUntil([&] { return router->location().path() == path; });
    }
    // Creates a confirmed account through the stand-in's pool.
    void createConfirmedAccount(const QString &email, const QString &password) {
        IAuthRepository &auth = app->get<IAuthRepository>();
        ASSERT_TRUE(
            runTask(auth.signUp(email, QStringLiteral("Ada"), QStringLiteral("Lovelace"), password))
                .ok());
        // Sign-up has to succeed first, since it is what causes the code to be mailed that is read
        // back here.
        ASSERT_TRUE(
            runTask(auth.confirmSignUp(email, cloud.mailedCode(email, QStringLiteral("signUp"))))
                .ok());
    }

    std::unique_ptr<JourneyApp> app;
    // Borrowed from the app, so it must not be used after TearDown.
    AppRouter *router = nullptr;
    RouteFactories routes;
    std::unique_ptr<NavigationHost> host;
};
