// The settings screen in the application's own window, against the in-process stand-in: its
// tabs at every width class, settings that hold across a restart, the account deletion and
// the clearing of storage.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSet>
#include <QSlider>
#include <QTest>
#include <QTimeEdit>

#include "account/user_profile_cubit.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/restart_widget.h"
#include "data/auth/auth_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/key_value_store.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/state/theme_cubit.h"
#include "frame/ui/navigation_host.h"
#include "journey/app_window_fixture.h"
#include "settings/settings_cubit.h"
#include "settings/ui/settings_page.h"
#include "settings/ui/settings_page_kit.h"
#include "ui/keyboard_access.h"
#include "ui/snack_bar.h"

using namespace Qt::StringLiterals;
using SettingsRules::WidthClass;

namespace {

// Milliseconds, as an upper bound for each wait; a condition that holds earlier ends the wait at
// once.
constexpr int kSettingsPageWindowPatience = 20'000;
const QString kEmail = u"settings-page@example.com"_s;
// Has to equal the password the account is signed up with. Otherwise the refused sign-in at the
// end of the deletion test would fail for the wrong reason and prove nothing.
const QString kPassword = u"Journey-Password-42"_s;

class SettingsPageWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowTest::SetUp();
        // The device-wide store outlives a test, in this process and on disk: every test starts
        // in English with the default text size, whatever an earlier one chose.
        const auto device = runTask(KeyValueStore::shared());
        ASSERT_TRUE(device.ok() && *device.value) << device.errorText().toStdString();
        (*device.value)->set(u"uiLanguageCode"_s, u"en"_s);
        // remove() returns a number that waitPersisted() takes, so the next line can wait until
        // this change is on disk before a window reads the store.
        const std::uint64_t reset = (*device.value)->remove(u"readingFontSize"_s);
        ASSERT_TRUE(runTask((*device.value)->waitPersisted(reset)).ok());
        {
            // The account and its roadmap come from a separate app instance, which the inner scope
            // destroys before the window under test opens.
            JourneyApp otherDevice(cloud);
            userId = signUpAndSignIn(otherDevice, kEmail);
            ASSERT_TRUE(saveRoadmap(otherDevice.get<IRoadmapRepository>(), userId).id);
        }
        ASSERT_NO_FATAL_FAILURE(openWindow());
        ASSERT_NO_FATAL_FAILURE(signInToWindow(kEmail));
        ASSERT_TRUE(waitForDashboard());
    }

    // The path alone is not enough: the profile and the settings load on their own, and a test
    // that changed a setting too early could have it overwritten by the finished load. The user id
    // shows that the settings belong to the signed-in learner.
    bool waitForDashboard() {
        return QTest::qWaitFor(
            [&] {
                return path() == u"/dashboard"_s && screen() &&
                       !registry()->get<UserProfileCubit>().state().isLoading &&
                       !settings().state().isLoading && settings().state().userId;
            },
            kSettingsPageWindowPatience);
    }

    // Looked up in the registry on each call, so after a restart it yields the new window's cubit.
    // Don't keep the reference across root.reset().
    [[nodiscard]] SettingsCubit &settings() const { return registry()->get<SettingsCubit>(); }
    // Null whenever the current screen is something other than the settings page, so conditions
    // that poll during navigation check it first.
    [[nodiscard]] SettingsPage *page() const { return qobject_cast<SettingsPage *>(screen()); }
    // Anywhere in the window: sheets and dialogs float over the pages.
    template <typename T = QWidget>
    [[nodiscard]] T *visible(const QString &name) const {
        for (T *found : root->findChildren<T *>(name))
            if (found->isVisible()) return found;
        return nullptr;
    }
    // Returns a value and so can't use ASSERT; on a timeout it records the failure and returns
    // null, which callers have to check before they use the result.
    template <typename T = QWidget>
    T *waitFor(const QString &name) {
        T *found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = visible<T>(name)) != nullptr; },
                                    kSettingsPageWindowPatience))
            << name.toStdString();
        return found;
    }
    // Repeats the lookup on every poll, so it copes with buttons that are rebuilt, appear late or
    // are enabled late. The click goes through real mouse events at the button's centre.
    void tap(const QString &name) {
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (button = visible<QAbstractButton>(name)) && button->isEnabled(); },
            kSettingsPageWindowPatience))
            << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Waits for the tab's view as well as the page, because tests go on to read tabView()
    // directly.
    void openSettings(const QString &query = {}) {
        QUrl location = locationOf(RoutePaths::kSettings);
        if (!query.isEmpty()) location.setQuery(query);
        router().go(location);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page() && page()->tabView(); },
                                    kSettingsPageWindowPatience));
    }
    [[nodiscard]] QString snackText() const {
        // Tries the host found from the page first and the one found from the window second. The
        // page may be null in between screens, which the inner condition allows for.
        for (QWidget *from : {static_cast<QWidget *>(page()), static_cast<QWidget *>(root.get())})
            if (SnackBarHost *host = from ? SnackBarHost::of(from) : nullptr)
                if (host->isShowing()) return host->currentText();
        return {};
    }

    QString userId;
};

TEST_F(SettingsPageWindowTest, EachTabShowsAtEachWidthClass) {
    struct Width {
        int width;
        WidthClass widthClass;
    };
    // One sample width from each class, in rising order. The desktop width comes last on purpose
    // for the checks after the loop, which need the rail.
    const QList<Width> widths{{420, WidthClass::phone},
                              {560, WidthClass::narrow},
                              {820, WidthClass::standard},
                              {1100, WidthClass::desktop}};
    // Pairs the index kept in the settings state with the object name of its view. The numbers are
    // not consecutive: storage is 3, so a position in this list can't stand in for the index.
    const QList<std::pair<int, QString>> tabs{
        {0, u"generalTab"_s}, {1, u"learningTab"_s}, {3, u"storageTab"_s}};
    openSettings();
    for (const Width &width : widths) {
        root->resize(width.width, 800);
        for (const auto &[index, name] : tabs) {
            // Sets the tab through the cubit and not by a click, since the navigation to click on
            // differs between widths. Four widths with three tabs give twelve combinations.
            settings().setActiveTab(index);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    // The resize and the tab change may take effect at different moments, so both
                    // are awaited together; checking the navigation bars before that could see the
                    // previous layout.
                    return page() && page()->widthClass() == width.widthClass &&
                           page()->tabView() && page()->tabView()->objectName() == name &&
                           page()->tabView()->isVisible();
                },
                kSettingsPageWindowPatience))
                << width.width << " " << name.toStdString();
            const bool phone = width.widthClass == WidthClass::phone;
            const bool desktop = width.widthClass == WidthClass::desktop;
            // At 420 the bottom bar and the tab bar are both expected and the rail is not; at 560
            // and 820 the tab bar alone; at 1100 the rail alone.
            EXPECT_EQ(visible(u"settingsBottomBar"_s) != nullptr, phone) << width.width;
            EXPECT_EQ(visible(u"settingsRail"_s) != nullptr, desktop) << width.width;
            EXPECT_EQ(visible(u"settingsTabBar"_s) != nullptr, !desktop) << width.width;
        }
    }
    // A learner without rights sees three tabs, and index 5 shows the general view.
    EXPECT_EQ(visible(u"settingsRail_developer"_s), nullptr);
    settings().setActiveTab(5);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return page()->tabView() && page()->tabView()->objectName() == u"generalTab"_s &&
                   visible(u"settingsRail_general"_s);
        },
        kSettingsPageWindowPatience));
    // The stored index stays at 5, which matches no entry of the rail, so none is marked as
    // selected even though the general view is on screen.
    for (const QString &name :
         {u"settingsRail_general"_s, u"settingsRail_learning"_s, u"settingsRail_storage"_s}) {
        auto *entry = visible<SettingsActionButton>(name);
        ASSERT_NE(entry, nullptr) << name.toStdString();
        EXPECT_FALSE(entry->isSelected()) << name.toStdString();
    }
}

TEST_F(SettingsPageWindowTest, TheTabQueryValueIsIgnored) {
    // Chosen before the page opens and different from the query's tab, so the learning view below
    // can come only from the stored index.
    settings().setActiveTab(1);
    openSettings(u"tab=storage"_s);
    EXPECT_EQ(page()->tabView()->objectName(), u"learningTab"_s);
    // The rail exists at desktop width alone, so this also relies on the window opening that wide.
    tap(u"settingsRail_storage"_s);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return page()->tabView() && page()->tabView()->objectName() == u"storageTab"_s; },
        kSettingsPageWindowPatience));
    EXPECT_EQ(settings().state().activeTabIndex, 3);
}

// Tab walks through every control of each tab, and the keyboard presses them.
TEST_F(SettingsPageWindowTest, EveryControlOfTheTabsIsReachedAndPressedFromTheKeyboard) {
    // Installed before any key is pressed, as the focus ring checked after each tab comes from it.
    KeyboardAccess::install();
    openSettings();
    root->activateWindow();
    // Qt reports no focus widget while none of the application's windows is active, and the key
    // clicks below are sent to whatever that lookup returns.
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    const auto focused = [] { return QApplication::focusWidget(); };
    // Returns the outcome instead of asserting, so the caller's ASSERT_TRUE can end the test
    // itself and not merely the lambda.
    const auto showTab = [&](int index, const QString &name) {
        settings().setActiveTab(index);
        return QTest::qWaitFor(
            [&] {
                return page()->tabView() && page()->tabView()->objectName() == name &&
                       page()->tabView()->isVisible();
            },
            kSettingsPageWindowPatience);
    };
    const QList<std::pair<int, QString>> tabs{
        {0, u"generalTab"_s}, {1, u"learningTab"_s}, {3, u"storageTab"_s}};
    for (const auto &[index, name] : tabs) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(showTab(index, name));
        // Collects the buttons and sliders of the view that can be used now and accept Tab focus.
        // Hidden or disabled ones are left out, because Tab would skip them and the comparison
        // would fail.
        QSet<QWidget *> controls;
        for (QWidget *widget : page()->tabView()->findChildren<QWidget *>())
            if (widget->isVisible() && widget->isEnabled() &&
                (widget->focusPolicy() & Qt::TabFocus) &&
                (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QSlider *>(widget)))
                controls.insert(widget);
        ASSERT_FALSE(controls.isEmpty());
        // Cuts the three letters "Tab" off the view's name: generalTab becomes general, and the
        // entry is settingsRail_general. Starting at the rail means that the walk has to enter the
        // view by itself.
        QWidget *start = visible(u"settingsRail_"_s + name.chopped(3));
        ASSERT_NE(start, nullptr);
        start->setFocus(Qt::TabFocusReason);
        QSet<QWidget *> reached;
        // Stops as soon as every control was reached, and after 200 steps at the latest, so a
        // focus loop that misses one ends in a failure and not in a hang.
        for (int step = 0; step < 200 && reached.size() < controls.size(); ++step) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            // Focus may also land on widgets outside the view, such as the rail; those steps are
            // passed over.
            if (controls.contains(focused())) reached.insert(focused());
        }
        // Checked one by one so that a failure names the control that Tab never reached.
        for (QWidget *control : controls)
            EXPECT_TRUE(reached.contains(control)) << control->objectName().toStdString();
        EXPECT_NE(KeyboardAccess::visibleRing(), nullptr);
    }

    // Enter and Space press what Tab reaches: a switch, a picker, a dialog and a rail entry.
    struct Press {
        int tab;
        QString tabName;
        QString control;
        Qt::Key key;
        QString opens;
    };
    const QList<Press> presses{
        {0, u"generalTab"_s, u"reminderTime"_s, Qt::Key_Return, u"reminderTimePicker"_s},
        {0, u"generalTab"_s, u"interfaceLanguage"_s, Qt::Key_Space, u"interfaceLanguageSheet"_s},
        {0, u"generalTab"_s, u"deleteAccountButton"_s, Qt::Key_Return, u"deleteAccountDialog"_s},
        {1, u"learningTab"_s, u"dailyGoal"_s, Qt::Key_Space, u"dailyGoalSheet"_s},
        {3, u"storageTab"_s, u"clearStorageButton"_s, Qt::Key_Return, u"clearStorageDialog"_s},
    };
    for (const Press &press : presses) {
        SCOPED_TRACE(press.control.toStdString());
        ASSERT_TRUE(showTab(press.tab, press.tabName));
        QWidget *control = visible(press.control);
        ASSERT_NE(control, nullptr);
        // Focus is set directly here, since the walk above has already shown that Tab gets to
        // these controls.
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, press.key);
        QWidget *opened = waitFor(press.opens);
        ASSERT_NE(opened, nullptr);
        // Escape goes to the focused widget, which should by now be inside what was opened;
        // sending it to the control underneath would not test the closing.
        QTest::keyClick(focused(), Qt::Key_Escape);
        // The deletion's dialog closes only from its own cancel button.
        if (QWidget *cancel = visible(u"deleteAccountCancel"_s)) {
            cancel->setFocus(Qt::TabFocusReason);
            QTest::keyClick(cancel, Qt::Key_Space);
        }
        // The next press must not start while this sheet or dialog is still open, as it could
        // cover the control or keep the focus.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !visible(press.opens); }, kSettingsPageWindowPatience));
    }
    ASSERT_TRUE(showTab(0, u"generalTab"_s));
    // Remembers the present value and expects its opposite, so the check doesn't depend on the
    // default.
    const bool streak = settings().state().streakAlertsEnabled;
    QWidget *toggle = visible(u"streakAlertsToggle"_s);
    ASSERT_NE(toggle, nullptr);
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings().state().streakAlertsEnabled == !streak; },
                                kSettingsPageWindowPatience));
    QWidget *storage = visible(u"settingsRail_storage"_s);
    ASSERT_NE(storage, nullptr);
    storage->setFocus(Qt::TabFocusReason);
    QTest::keyClick(storage, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return page()->tabView() && page()->tabView()->objectName() == u"storageTab"_s; },
        kSettingsPageWindowPatience));
    EXPECT_EQ(settings().state().activeTabIndex, 3);
}

TEST_F(SettingsPageWindowTest, ChangedSettingsAreStoredAndHoldAfterARestart) {
    openSettings();
    // Interface language, through the dropdown's sheet.
    tap(u"interfaceLanguage"_s);
    // The first tap opens the sheet and this one picks from it; tap() waits in between until the
    // choice is visible.
    tap(u"choice_de"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings().state().uiLanguageCode == u"de"_s; },
                                kSettingsPageWindowPatience));
    // The whole page follows at once.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *tab = visible<SettingsActionButton>(u"settingsRail_general"_s);
            return tab && tab->text() == u"Allgemein"_s;
        },
        kSettingsPageWindowPatience));
    // Theme.
    const bool wasDark = registry()->get<ThemeCubit>().state().themeMode == ThemeMode::Dark;
    tap(wasDark ? u"themeLight"_s : u"themeDark"_s);
    const ThemeMode wanted = wasDark ? ThemeMode::Light : ThemeMode::Dark;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return registry()->get<ThemeCubit>().state().themeMode == wanted; },
                        kSettingsPageWindowPatience));
    // Reading text size, from the keyboard.
    auto *slider = waitFor<QSlider>(u"readingTextSize"_s);
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings().state().readingFontSize == 20.0; },
                                kSettingsPageWindowPatience));
    // Reminder time, through the time picker.
    tap(u"reminderTime"_s);
    auto *time = waitFor<QTimeEdit>(u"reminderTimeEdit"_s);
    ASSERT_NE(time, nullptr);
    // The state counts minutes from midnight: 7 * 60 + 30 = 450. Setting the time changes just the
    // editor, and the OK button then applies it.
    time->setTime(QTime(7, 30));
    tap(u"reminderTimeOk"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings().state().reminderMinuteOfDay == 450; },
                                kSettingsPageWindowPatience));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *shown = visible<QAbstractButton>(u"reminderTime"_s);
            // The button's text is checked apart from the state, as it shows that the page was
            // redrawn. The 12-hour form is expected even with German chosen.
            return shown && shown->text() == u"7:30 AM"_s;
        },
        kSettingsPageWindowPatience));
    // Daily goal, on the learning tab.
    tap(u"settingsRail_learning"_s);
    tap(u"dailyGoal"_s);
    tap(u"choice_30"_s);
    // The daily goal is kept in the user profile and not in the settings state, so it is read from
    // the other cubit.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return registry()->get<UserProfileCubit>().state().dailyGoalMinutes == 30; },
        kSettingsPageWindowPatience));

    // Destroys the whole window and opens a new one without signing in again. Reaching the
    // dashboard with a user id therefore also shows that the session survived.
    root.reset();
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_TRUE(waitForDashboard());
    // These can be read at once because waitForDashboard() has already seen the settings finish
    // loading.
    EXPECT_EQ(settings().state().uiLanguageCode, u"de"_s);
    EXPECT_EQ(settings().state().readingFontSize, 20.0);
    EXPECT_EQ(settings().state().reminderMinuteOfDay, 450);
    EXPECT_EQ(registry()->get<ThemeCubit>().state().themeMode, wanted);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return registry()->get<UserProfileCubit>().state().dailyGoalMinutes == 30; },
        kSettingsPageWindowPatience));
}

TEST_F(SettingsPageWindowTest, TheTypedWordDeletesTheAccountAndLeavesForTheLandingPage) {
    openSettings();
    tap(u"deleteAccountButton"_s);
    auto *field = waitFor<QLineEdit>(u"deleteAccountField"_s);
    ASSERT_NE(field, nullptr);
    // waitFor() asks for visibility alone, which matters here: the button is still disabled, and
    // tap() would wait in vain for it to be enabled.
    auto *confirm = waitFor<QAbstractButton>(u"deleteAccountConfirm"_s);
    ASSERT_NE(confirm, nullptr);
    const QString word = Transloco::tr("settings.delete_account.confirm_word");
    // Types a leading space and the first three letters in lower case, which must not be enough.
    // For a word ABCDEF the field holds " abc" here and " abcdef  " after the next step, so the
    // comparison has to ignore case and surrounding spaces.
    QTest::keyClicks(field, u" "_s + word.left(3).toLower());
    EXPECT_FALSE(confirm->isEnabled());
    QTest::keyClicks(field, word.mid(3).toLower() + u"  "_s);
    EXPECT_TRUE(confirm->isEnabled());
    tap(u"deleteAccountConfirm"_s);
    // Either path is accepted as the landing page, and a screen has to be there as well, so that a
    // bare change of location doesn't pass.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (path() == u"/"_s || path() == u"/home"_s) && screen(); },
                        kSettingsPageWindowPatience))
        << path().toStdString();
    // The local session has to end too, not just the account on the server.
    EXPECT_FALSE(settings().state().userId);
    // The account is gone from the user pool.
    JourneyApp otherDevice(cloud);
    const auto again = runTask(otherDevice.get<IAuthRepository>().signIn(kEmail, kPassword));
    EXPECT_FALSE(again.ok());
}

TEST_F(SettingsPageWindowTest, ClearingStorageTellsItsOutcomeOnceDone) {
    // The index is set before the page opens, so it comes up on the storage tab straight away.
    settings().setActiveTab(3);
    openSettings();
    // One round of the dialog: whether downloads are included, and the translation keys for the
    // confirm button and for the message afterwards.
    struct Case {
        bool includeDownloads;
        const char *confirmKey;
        const char *toastKey;
    };
    // The milder clearing runs first; both rounds use the same page, so the second also shows that
    // the dialog can be opened again.
    const QList<Case> cases{
        {false, "settings.storage.clear_cache", "settings.storage.cache_cleared_toast"},
        {true, "settings.storage.delete_all", "settings.storage.all_cleared_toast"}};
    for (const Case &c : cases) {
        tap(u"clearStorageButton"_s);
        auto *include = waitFor<QCheckBox>(u"includeDownloads"_s);
        ASSERT_NE(include, nullptr);
        // The box has to start unchecked in every round, so that deleting downloads always takes a
        // deliberate click.
        EXPECT_FALSE(include->isChecked());
        if (c.includeDownloads) include->click();
        auto *confirm = waitFor<QAbstractButton>(u"clearStorageConfirm"_s);
        ASSERT_NE(confirm, nullptr);
        // The button's label follows the box: it names the cache while the box is clear and
        // everything once it is checked.
        EXPECT_EQ(confirm->text(), Transloco::tr(c.confirmKey));
        tap(u"clearStorageConfirm"_s);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Waits for the message and for the end of loading together, since the sizes read
                // below are dependable only when the state has settled.
                return snackText() == Transloco::tr(c.toastKey) && !settings().state().isLoading;
            },
            kSettingsPageWindowPatience))
            << c.toastKey << " / " << snackText().toStdString();
        EXPECT_EQ(settings().state().temporaryCacheBytes, 0);
        // The downloads and the saved items are expected to be empty only in the round that
        // included them.
        if (c.includeDownloads) {
            EXPECT_EQ(settings().state().offlineContentBytes, 0);
            EXPECT_EQ(settings().state().savedItemsCount, 0);
        }
        // Hides this round's message so that it doesn't carry over into the next one.
        if (SnackBarHost *host = SnackBarHost::of(page())) host->hideCurrent();
    }
}

}  // namespace
