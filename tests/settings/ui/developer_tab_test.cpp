/*
 * Clicks and types through the developer tab in a real, exposed window, with the tools of the
 * shared fixture behind it. A typical test stores a roadmap, presses a row by its object name,
 * answers the dialog that opens and then checks the message shown, the stored roadmap and the
 * cubit states. Dialogs and messages appear asynchronously, so the helpers and tests poll for
 * them. The expected texts are English literals, which is why SetUp fixes the language before it
 * builds any widget.
 */
#include "settings/ui/developer_tab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "frame/i18n/transloco.h"
#include "settings/developer_tools_fixture.h"
#include "ui/alert_dialog.h"
#include "ui/snack_bar.h"

using namespace Qt::StringLiterals;

namespace {

// The tab in a window of its own with a message area, over the tester's real tools.
class DeveloperTabTest : public DeveloperToolsFixture {
protected:
    void SetUp() override {
        Transloco::setCurrent(AppLocalizations::forLocale(QLocale(u"en"_s)));
        window = std::make_unique<QWidget>();
        // The host has to be on the window before a row runs, since message() looks it up from the
        // tab and yields an empty string without one.
        SnackBarHost::install(window.get());
        auto *layout = new QVBoxLayout(window.get());
        tab = new DeveloperTab(*tools, window.get());
        layout->addWidget(tab);
        window->resize(900, 1400);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Deletes the window, and with it the tab, while the fixture's tools still exist; the
    // translations go last because widgets may use them until then.
    void TearDown() override {
        window.reset();
        Transloco::setCurrent(nullptr);
    }

    void press(const QString &name) {
        auto *row = tab->findChild<QAbstractButton *>(name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    }
    // Takes the last of the open dialogs, or null when there is none, so that callers can poll it.
    AlertDialog *dialog() const {
        const QList<AlertDialog *> open = AlertDialog::openOn(window.get());
        return open.isEmpty() ? nullptr : open.last();
    }
    // Answers the open dialog with the action of that value.
    void answer(const QString &value) {
        // Waits for the dialog both to open and to close again. Without the second wait, a
        // following press could find the old dialog and take it for the new one.
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        QWidget *button = dialog()->button(value);
        ASSERT_NE(button, nullptr) << value.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    }
    QString message() const {
        SnackBarHost *host = SnackBarHost::of(tab);
        return host && host->isShowing() ? host->currentText() : QString();
    }

    std::unique_ptr<QWidget> window;
    // Owned by the window as a child widget, so it dangles once TearDown has reset the window.
    DeveloperTab *tab = nullptr;
};

TEST_F(DeveloperTabTest, ResettingOnboardingAsksFirstAndCancellingChangesNothing) {
    (void)store(spanishDraft());
    openRoadmap();

    press(u"devResetOnboarding"_s);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->objectName(), u"resetOnboardingDialog"_s);
    EXPECT_EQ(dialog()->findChild<QLabel *>(u"alertDialogTitle"_s)->text(), u"Reset onboarding?"_s);
    answer(u"no"_s);
    // A cancelled action has no event to wait for, so this gives a wrongly started one 50 ms to
    // show itself before the checks that nothing changed.
    QTest::qWait(50);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(inCloud());
    EXPECT_TRUE(roadmap->state().roadmap);
    EXPECT_TRUE(profile.state().hasCompletedOnboarding());

    press(u"devResetOnboarding"_s);
    answer(u"yes"_s);
    // A notice marks the end of the action; the cloud and both states are read after it, when the
    // reset has had its effect.
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(message(), u"Onboarding reset: roadmaps and profile cleared."_s);
    EXPECT_FALSE(inCloud());
    EXPECT_FALSE(roadmap->state().roadmap);
    EXPECT_FALSE(profile.state().hasCompletedOnboarding());
}

TEST_F(DeveloperTabTest, DeletingTheRoadmapAsksWithTheLanguageAndCancellingKeepsIt) {
    const Roadmap mine = store(spanishDraft());
    openRoadmap();

    press(u"devDeleteRoadmap"_s);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->objectName(), u"deleteRoadmapDialog"_s);
    // The body must name the language of the stored draft, so the tester sees which roadmap is
    // about to go.
    EXPECT_TRUE(dialog()->findChild<QLabel *>(u"alertDialogBody"_s)->text().contains(u"Español"));
    answer(u"no"_s);
    QTest::qWait(50);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(inCloud()->id, mine.id);

    press(u"devDeleteRoadmap"_s);
    answer(u"yes"_s);
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(message(), u"Roadmap for Español deleted."_s);
    EXPECT_FALSE(inCloud());
}

TEST_F(DeveloperTabTest, ARefusedDeletionShowsTheFailureNeverTheDeletion) {
    const Roadmap mine = store(spanishDraft());
    openRoadmap();
    // Arms a refusal for the next deletion, so it has to come before the row is pressed.
    refuseNextDeletion();

    press(u"devDeleteRoadmap"_s);
    answer(u"yes"_s);

    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(message(),
              u"Delete roadmap failed: Exception: deleteRoadmap failed: Not "
              u"Authorized to access deleteUserRoadmap on type Mutation"_s);
    // The roadmap is still stored under the same id, which shows that the message matches what
    // really happened.
    EXPECT_EQ(inCloud()->id, mine.id);
}

TEST_F(DeveloperTabTest, WithoutATargetLanguageNothingIsAsked) {
    // Clearing the profile takes away the target language that the deletion needs.
    await(profile.clearProfile());

    press(u"devDeleteRoadmap"_s);

    // Checked without waiting: the row must answer with the message straight from the click,
    // before any dialog.
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(message(), u"Set a target language in your profile first."_s);
}

// Every row is reached with Tab, in the order shown, names itself, and Enter runs it.
TEST_F(DeveloperTabTest, TheRowsWorkFromTheKeyboard) {
    const QStringList order{
        u"devSetGermanA1"_s,          u"devSetSpanishC1"_s,     u"devResetOnboarding"_s,
        u"devClearListeningCache"_s,  u"devDeleteRoadmap"_s,    u"devUnlockCurrentStep"_s,
        u"devCompleteNextActivity"_s, u"devResetTours"_s,       u"devResetDashboardTour"_s,
        u"devResetTutorTour"_s,       u"devResetReadingTour"_s, u"devResetPracticeTour"_s};
    tab->findChild<QWidget *>(order.first())->setFocus(Qt::TabFocusReason);
    QStringList reached;
    // Notes the focused row first and presses Tab afterwards. Twelve rounds thus record the twelve
    // rows, starting with the one focused by hand, and the last Tab merely moves on from the final
    // row.
    for (int i = 0; i < order.size(); ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        reached.append(focused->objectName());
        EXPECT_FALSE(focused->accessibleName().isEmpty()) << focused->objectName().toStdString();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(reached, order);

    auto *clear = tab->findChild<QWidget *>(u"devClearListeningCache"_s);
    clear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(clear, Qt::Key_Return);
    // Waits for the clear to reach the fake exactly once, then separately for the message, which
    // may follow later.
    ASSERT_TRUE(waitUntil([&] { return listening.clears == 1; }));
    EXPECT_TRUE(waitUntil([&] { return message() == u"Listening cache cleared."_s; }));
}

}  // namespace
