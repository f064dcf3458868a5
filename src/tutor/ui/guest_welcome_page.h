#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>

#include "tutor/guest_welcome_cubit.h"

class FrameButton;
class ICoachMarks;
class QStackedLayout;
class TutorPage;

// The way out to sign-up: a pill whose whole surface is the tap target; light and raised with
// "Continue" on the recovery panel, translucent and small in the corner over the tutor.
enum class GuestSignupButtonVariant { Primary, Subtle };
[[nodiscard]] FrameButton *guestSignupButton(GuestSignupButtonVariant variant);

// The card shown when the real-time tutor cannot run: a sparkle badge, the title, the body
// and the primary way to sign-up.
class GuestTutorRecoveryPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 430;

    explicit GuestTutorRecoveryPanel(std::function<void()> onContinue, QWidget *parent = nullptr);
    [[nodiscard]] FrameButton *continueButton() const { return _continue; }

private:
    FrameButton *_continue;
};

// The page of "/tutor?guest=1": a spinner while the guest session and the tutor are made, the
// recovery panel alone when they cannot be, else the tutor screen with the small way out in
// the corner, covered by the recovery panel while the live connection has failed.
class GuestWelcomePage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        GuestWelcomeCubit &cubit;
        AppRouter &router;
        ICoachMarks &coachMarks;
        std::function<void()> openPrivacyPage;
    };

    explicit GuestWelcomePage(Services services, QWidget *parent = nullptr);

    [[nodiscard]] TutorPage *tutorPage() const { return _tutor; }
    // The recovery panel on show (alone or over the tutor); none otherwise.
    [[nodiscard]] GuestTutorRecoveryPanel *recoveryPanel() const;
    [[nodiscard]] FrameButton *cornerButton() const { return _corner; }
    [[nodiscard]] bool isPreparing() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render(const GuestWelcomeState &state);
    void layoutLayers();

    Services _services;
    QWidget *_spinner = nullptr;
    QWidget *_failed = nullptr;
    GuestTutorRecoveryPanel *_failedPanel = nullptr;
    TutorPage *_tutor = nullptr;
    QWidget *_cover = nullptr;
    GuestTutorRecoveryPanel *_coverPanel = nullptr;
    FrameButton *_corner = nullptr;
    bool _covered = false;
};
