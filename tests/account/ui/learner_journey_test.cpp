// A new learner in the application's own window, against the in-process stand-in: the welcome
// flow, sign-up, verification, sign-in, the add-language flow, the restart into the new
// language with its generated roadmap, and its first lesson.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "account/sign_in_client.h"
#include "account/sign_in_current_user.h"
#include "account/ui/add_language_page.h"
#include "account/ui/language_pill.h"
#include "account/ui/welcome_page.h"
#include "account/user_profile_cubit.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/restart_widget.h"
#include "data/graphql/cloud_clients.h"
#include "data/storage/local_storage_service.h"
#include "frame/router/app_router.h"
#include "frame/state/active_languages_cubit.h"
#include "frame/state/language_cubit.h"
#include "journey/app_window_fixture.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/ui/lesson_flow_page.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/ui/roadmap_page.h"
#include "roadmap/ui/roadmap_painted.h"
#include "roadmap/ui/roadmap_probe_view.h"
#include "ui/alert_dialog.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kPatience = 60'000;

// What the README tells a person to do: open the newest message in localcloud's mailbox and
// read the code in it.
QString codeFromNewestMail(const QString &dataDir, const QString &address) {
    const QDir mailbox(dataDir + u"/mailbox"_s);
    const QStringList messages = mailbox.entryList(QDir::Files, QDir::Name);
    if (messages.isEmpty()) return {};
    QFile newest(mailbox.filePath(messages.last()));
    if (!newest.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(newest.readAll());
    if (!text.contains(u"To: "_s + address)) return {};
    const QRegularExpressionMatch match =
        QRegularExpression(u"Your verification code is (\\d{6})\\."_s).match(text);
    return match.captured(1);
}

class LearnerJourney : public AppWindowTest {
protected:
    [[nodiscard]] MyApp *app() const { return qobject_cast<MyApp *>(root->child()); }
    [[nodiscard]] ServiceRegistry *registry() const {
        return app() ? app()->state().registry() : nullptr;
    }
    [[nodiscard]] AppRouter *router() const { return app() ? app()->state().router() : nullptr; }
    [[nodiscard]] QWidget *screen() const {
        MyApp *current = app();
        if (!current || !current->published()) return nullptr;
        return current->published()->host().currentScreen();
    }
    [[nodiscard]] QString path() const {
        return router() ? router()->location().path() : QString();
    }
    bool waitForPath(const QString &expected) {
        return QTest::qWaitFor([&] { return path() == expected && screen(); }, kPatience);
    }
    template <typename T = QWidget>
    [[nodiscard]] T *visible(const QString &name) const {
        if (!screen()) return nullptr;
        for (T *found : screen()->findChildren<T *>(name))
            if (found->isVisible()) return found;
        return nullptr;
    }
    void click(const QString &name) {
        QWidget *target = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (target = visible(name)) && target->isEnabled(); },
                                    kPatience))
            << name.toStdString() << " on " << path().toStdString();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }
    void type(const QString &name, const QString &text) {
        auto *edit = visible<QLineEdit>(name);
        ASSERT_NE(edit, nullptr) << name.toStdString();
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    std::unique_ptr<RestartWidget> root;
};

TEST_F(LearnerJourney, FromTheWelcomeFlowThroughThePlacementLessonToTheRoadmap) {
    root = std::make_unique<RestartWidget>(
        [this](QWidget *parent) { return new MyApp(environment, parent); });
    root->resize(1200, 800);
    root->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen() != nullptr; }, kPatience));

    // The welcome flow hands over to the guest tutor, whose stand-in continues to sign-up.
    router()->go(WelcomeArgs{}.toLocation());
    ASSERT_TRUE(waitForPath(u"/welcome"_s));
    // German is picked as the native language first: the window shows the new interface
    // language, and the flow goes on at the target step. Back, then English after all.
    const auto welcomeAt = [&](WelcomePage::Moment moment) {
        return QTest::qWaitFor(
            [&] {
                auto *welcome = qobject_cast<WelcomePage *>(screen());
                return welcome && welcome->moment() == moment;
            },
            kPatience);
    };
    const auto interfaceLanguageIs = [&](const QString &code) {
        return QTest::qWaitFor(
            [&] { return registry()->get<LanguageCubit>().state().locale.languageCode == code; },
            kPatience);
    };
    ASSERT_TRUE(welcomeAt(WelcomePage::Moment::NativePick));
    click(u"languagePill_de"_s);
    ASSERT_TRUE(interfaceLanguageIs(u"de"_s));
    ASSERT_TRUE(welcomeAt(WelcomePage::Moment::TargetPick));
    click(u"backButton"_s);
    ASSERT_TRUE(welcomeAt(WelcomePage::Moment::NativePick));
    click(u"languagePill_en"_s);
    ASSERT_TRUE(interfaceLanguageIs(u"en"_s));
    ASSERT_TRUE(welcomeAt(WelcomePage::Moment::TargetPick));
    click(u"languagePill_de"_s);
    ASSERT_TRUE(waitForPath(u"/tutor"_s));
    click(u"continueButton"_s);
    ASSERT_TRUE(waitForPath(u"/signup"_s));

    // Sign-up with e-mail, the mailed code, and sign-in by hand.
    click(u"consentBox"_s);
    click(u"emailButton"_s);
    ASSERT_TRUE(waitForPath(u"/signup/email"_s));
    const QString email = u"newcomer@example.com"_s;
    const QString password = u"Welcome-Aboard-5"_s;
    type(u"firstNameField"_s, u"Nia"_s);
    type(u"lastNameField"_s, u"Newcomer"_s);
    type(u"emailField"_s, email);
    type(u"passwordField"_s, password);
    type(u"confirmPasswordField"_s, password);
    click(u"consentBox"_s);
    QTest::keyClick(visible<QLineEdit>(u"confirmPasswordField"_s), Qt::Key_Return);
    ASSERT_TRUE(waitForPath(u"/verify-email"_s));
    const QString code = codeFromNewestMail(cloud.cloud().dataDir(), email);
    ASSERT_EQ(code, cloud.mailedCode(email, u"signUp"_s));
    type(u"codeField"_s, code);
    click(u"verifyButton"_s);
    ASSERT_TRUE(waitForPath(u"/login"_s));
    EXPECT_EQ(visible<QLineEdit>(u"emailField"_s)->text(), email);
    type(u"passwordField"_s, password);
    QTest::keyClick(visible<QLineEdit>(u"passwordField"_s), Qt::Key_Return);

    // The new account resumes with the welcome languages at the level step.
    ASSERT_TRUE(waitForPath(u"/add-language"_s));
    auto *page = qobject_cast<AddLanguagePage *>(screen());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->hasOpened(); }, kPatience));
    EXPECT_EQ(page->flow().step, AddLanguageStep::PickProficiency)
        << registry()->get<UserProfileCubit>().state().toString().toStdString();
    EXPECT_EQ(page->flow().targetCode, u"de"_s);
    click(u"coarseCard_A1"_s);
    click(u"motivationPill_travel"_s);

    // The language-switching overlay restarts the application into the new language.
    const int restarts = root->restartCount();
    click(u"buildButton"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->restartCount() == restarts + 1; }, kPatience))
        << (page ? page->flow().errorKey.value_or(QString()).toStdString() : std::string());

    // After the restart the learner is onboarded in the new language with its roadmap.
    ASSERT_TRUE(waitForPath(u"/dashboard"_s)) << path().toStdString();
    const UserProfileState &profile = registry()->get<UserProfileCubit>().state();
    EXPECT_EQ(profile.nativeLanguageCode, u"en"_s);
    EXPECT_EQ(profile.targetLanguageCode, u"de"_s);
    EXPECT_EQ(profile.cefrLevel, u"A1"_s);
    router()->go(locationOf(RoutePaths::kRoadmap));
    ASSERT_TRUE(waitForPath(u"/roadmap"_s));
    RoadmapCubit &roadmap = registry()->get<RoadmapCubit>();
    roadmap.loadRoadmap(u"de"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return roadmap.state().roadmap.has_value(); }, kPatience));
    EXPECT_EQ(roadmap.state().roadmap->targetLanguage, u"de"_s);
    EXPECT_EQ(roadmap.state().roadmap->cefrLevel, u"A1"_s);
    EXPECT_FALSE(roadmap.state().isGenerating) << "the roadmap comes from the cache";

    // The new learner's level is still to be confirmed: the path shows its first step alone,
    // whose lesson doubles as the placement. The learner goes through every step, answers
    // the calibration and comes back to the path with that step done.
    RoadmapProbeView *probe = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *page = qobject_cast<RoadmapPage *>(screen());
            probe = page ? page->findChild<RoadmapProbeView *>() : nullptr;
            return probe && probe->isVisible() && probe->startButton()->isEnabled();
        },
        kPatience));
    QTest::mouseClick(probe->startButton(), Qt::LeftButton, {},
                      probe->startButton()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *lesson = qobject_cast<LessonFlowPage *>(screen());
            return lesson && lesson->face() == LessonFlowPage::Face::active;
        },
        kPatience))
        << path().toStdString();
    auto *lesson = qobject_cast<LessonFlowPage *>(screen());
    EXPECT_EQ(lesson->xpOverlay(), nullptr) << "no XP pop-up during the placement";
    const auto step = [&] { return lesson->lesson().state().asActive()->currentStep; };
    const auto openDialog = [&] {
        const QList<AlertDialog *> open = AlertDialog::openOn(root.get());
        return open.isEmpty() ? nullptr : open.last();
    };
    for (int moves = 0; moves < 6 && step() != LessonStep::Summary; ++moves) {
        const LessonStep before = step();
        if (before == LessonStep::Flashcards) {
            // The flashcards brief of the placement comes first.
            ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, kPatience));
            auto *next = openDialog()->findChild<QWidget *>(u"coachNext"_s);
            ASSERT_NE(next, nullptr);
            QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
        }
        if (before == LessonStep::Practice || before == LessonStep::DeepDive ||
            before == LessonStep::FocusDrill || before == LessonStep::Exercises ||
            before == LessonStep::Flashcards) {
            // These steps move on only through their gates; the placement lets the learner
            // past a gate once the learner says why.
            lesson->advanceStep();
            ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() != nullptr; }, kPatience));
            QWidget *skip = openDialog()->button(u"skip"_s);
            ASSERT_NE(skip, nullptr);
            QTest::mouseClick(skip, Qt::LeftButton, {}, skip->rect().center());
        } else {
            click(u"stepContinueButton"_s);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return step() != before; }, kPatience))
            << lessonStepName(before).toStdString();
    }
    ASSERT_EQ(step(), LessonStep::Summary);
    click(u"feel_aboutRight"_s);
    click(u"self_gettingThere"_s);
    click(u"calibrationContinueButton"_s);
    ASSERT_TRUE(waitForPath(u"/roadmap"_s));
    const UserProfileState &calibrated = registry()->get<UserProfileCubit>().state();
    EXPECT_FALSE(calibrated.placementPending);
    EXPECT_TRUE(calibrated.cefrLevel.has_value());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto &shown = roadmap.state().roadmap;
            auto *page = qobject_cast<RoadmapPage *>(screen());
            return shown && shown->steps[0].status == u"completed"_s && page &&
                   page->face() == RoadmapPage::Face::roadmap;
        },
        kPatience))
        << (roadmap.state().roadmap ? roadmap.state().roadmap->steps[0].status.toStdString()
                                    : std::string("no roadmap"));
}

}  // namespace
