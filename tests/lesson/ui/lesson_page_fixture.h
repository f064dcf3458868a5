#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "account/user_profile_cubit.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/restart_widget.h"
#include "data/roadmap/roadmap_repository.h"
#include "frame/coach/coach_marks.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/router/routes.h"
#include "frame/service_registry.h"
#include "frame/ui/coach_tour.h"
#include "journey/app_window_fixture.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/ui/lesson_flow_page.h"
#include "ui/alert_dialog.h"
#include "ui/snack_bar.h"

// A learner whose German roadmap waits in the stand-in with the first step's lesson prepared,
// signed in to the application's own window; the lesson page is reached through the router
// the way the roadmap reaches it.
class LessonPageTest : public AppWindowTest {
protected:
    static constexpr int kPatience = 20'000;

    void SetUp() override {
        AppWindowTest::SetUp();
        const QString email = QStringLiteral("lesson-page@example.com");
        {
            JourneyApp otherDevice(cloud);
            userId = signUpAndSignIn(otherDevice, email);
            const Roadmap roadmap = saveRoadmap(otherDevice.get<IRoadmapRepository>(), userId);
            ASSERT_TRUE(roadmap.id);
            roadmapId = *roadmap.id;
            const ContentGenerationJob job =
                readyContent(otherDevice.get<IRoadmapRepository>(), roadmapId, 0);
            ASSERT_TRUE(job.scenarioContentId);
            scenarioId = *job.scenarioContentId;
        }
        ASSERT_NO_FATAL_FAILURE(openWindow());
        ASSERT_NO_FATAL_FAILURE(signInToWindow(email));
        // The reading step opens every lesson and would show its tour over the first one; the
        // tests of the tour ask for it again.
        ASSERT_TRUE(
            runTask(registry()->get<ICoachMarks>().markSeen(CoachTours::kReading.toString())).ok());
    }

    [[nodiscard]] LessonFlowPage *page() const { return qobject_cast<LessonFlowPage *>(screen()); }

    [[nodiscard]] QUrl lessonLocation() const {
        return ConversationArgs{scenarioId, roadmapId, 0, std::nullopt}.toLocation();
    }

    // Opens the first step's lesson on top of the roadmap, in a window that wide.
    LessonFlowPage *openLesson(int width = 1000) {
        root->resize(width, 800);
        router().go(locationOf(RoutePaths::kRoadmap));
        router().push(lessonLocation());
        return waitForActivePage();
    }

    // The lesson opens as soon as its scenario is there and is published once more when the
    // saved progress and the stored words have been read: the learner's moves start after that.
    LessonFlowPage *waitForActivePage() {
        QPointer<LessonFlowPage> watched;
        int activeStates = 0;
        QMetaObject::Connection counting;
        const auto watch = [&] {
            if (!page() || page() == watched) return;
            watched = page();
            QObject::disconnect(counting);
            activeStates = watched->lesson().state().isActive() ? 1 : 0;
            counting = QObject::connect(&watched->lesson(), &LessonFlowCubit::stateChanged,
                                        [&](const LessonFlowState &state) {
                                            if (state.isActive()) ++activeStates;
                                        });
        };
        const bool active = QTest::qWaitFor(
            [&] {
                watch();
                return page() && page()->face() == LessonFlowPage::Face::active;
            },
            kPatience);
        EXPECT_TRUE(active) << (page() ? page()->lesson().state().toString().toStdString()
                                       : path().toStdString());
        (void)QTest::qWaitFor([&] { return activeStates >= 2; }, 5000);
        QObject::disconnect(counting);
        return active ? page() : nullptr;
    }

    [[nodiscard]] LessonStep step() const {
        const LessonFlowState::Active *active =
            page() ? page()->lesson().state().asActive() : nullptr;
        return active ? active->currentStep : LessonStep::Reading;
    }
    [[nodiscard]] const LessonFlowState::Active &shown() const {
        static const LessonFlowState::Active none;
        const LessonFlowState::Active *active =
            page() ? page()->lesson().state().asActive() : nullptr;
        return active ? *active : none;
    }

    // Clicks the visible widget of that name inside `within`.
    template <typename T = QWidget>
    [[nodiscard]] static T *visible(const QWidget *within, const QString &name) {
        if (!within) return nullptr;
        for (T *found : within->findChildren<T *>(name))
            if (found->isVisible()) return found;
        return nullptr;
    }
    static void click(QWidget *target) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QCoreApplication::processEvents();
    }

    // The step's placeholder body lets the learner move on.
    void continueStep() {
        QWidget *button = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (button = visible(page(), QStringLiteral("stepContinueButton"))); },
            kPatience));
        click(button);
    }

    // The practice step's tour shows the first time the step does; the test ends it.
    void endPracticeTour() {
        ASSERT_TRUE(
            QTest::qWaitFor([] { return CoachTourMixin::currentTour() != nullptr; }, kPatience));
        CoachTourMixin::dismissActiveTour();
    }

    void key(int which) {
        QWidget *target = QApplication::focusWidget();
        if (!target || !page()->isAncestorOf(target)) target = page();
        QTest::keyClick(target, static_cast<Qt::Key>(which));
        QCoreApplication::processEvents();
    }

    // A horizontal drag over the content, from x to x + distance within 100 ms.
    void drag(int distance) {
        QWidget *target = page()->content();
        ASSERT_NE(target, nullptr);
        const QPointF start(target->width() / 2, target->height() / 3);
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button,
                              Qt::MouseButtons buttons, quint64 time) {
            QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
            event.setTimestamp(time);
            QApplication::sendEvent(target, &event);
        };
        _dragClock += 10'000;
        const quint64 t = _dragClock;
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, t);
        send(QEvent::MouseMove, start + QPointF(distance / 2, 2), Qt::NoButton, Qt::LeftButton,
             t + 50);
        send(QEvent::MouseMove, start + QPointF(distance, 3), Qt::NoButton, Qt::LeftButton,
             t + 100);
        send(QEvent::MouseButtonRelease, start + QPointF(distance, 3), Qt::LeftButton, Qt::NoButton,
             t + 100);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    void mouseBack() {
        QWidget *target = page()->content();
        const QPointF at(10, 10);
        QMouseEvent event(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::BackButton,
                          Qt::BackButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        QCoreApplication::processEvents();
    }

    [[nodiscard]] QString snackText() const {
        SnackBarHost *host = page() ? SnackBarHost::of(page()) : nullptr;
        return host && host->isShowing() ? host->currentText() : QString();
    }
    void clearSnack() const {
        if (SnackBarHost *host = page() ? SnackBarHost::of(page()) : nullptr) host->hideCurrent();
    }

    // The dialog open on the window, once it is there.
    AlertDialog *dialog() const {
        AlertDialog *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                const QList<AlertDialog *> open = AlertDialog::openOn(root.get());
                found = open.isEmpty() ? nullptr : open.last();
                return found != nullptr;
            },
            kPatience);
        return found;
    }
    [[nodiscard]] bool noDialog() const { return AlertDialog::openOn(root.get()).isEmpty(); }

    static QString tr(const char *key) { return Transloco::tr(key); }

    QString userId;
    QString roadmapId;
    QString scenarioId;

private:
    quint64 _dragClock = 0;
};
