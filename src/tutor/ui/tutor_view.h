#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "frame/ui/coach_tour.h"
#include "tutor/tutor_state.h"
#include "tutor/tutor_view_cubit.h"
#include "tutor/ui/tutor_coach_marks.h"
#include "ui/window_overlay.h"

class AppRouter;
class CreditRequestCubit;
class FrameButton;
class GlassContainer;
class ICoachMarks;
class MicLevelMeter;
class PulsingRipple;
class QLabel;
class RoundIconButton;
class ScoreCelebration;
class SessionStartNotification;
class SuggestionsOverlay;
class TalkButton;
class TranscriptCardText;
class TutorAvatar;
class TutorBackground;
class TutorQuotaPanel;
class VoiceHalo;
class XpBubblesOverlay;
class XpCounter;
class StylishSpinner;

// The live tutor screen: the tutor's picture with its halo, what the tutor is doing and its
// latest words, reply suggestions, XP, encouragement, connection trouble and the quota panel,
// with the talk button, the exit, the chat, the correction switch and the voice choice. It
// renders its holders' states and calls their methods; the waits live in the holders.
class TutorView final : public QWidget, public CoachTourMixin {
    Q_OBJECT
public:
    struct Services {
        TutorViewCubit &cubit;
        AppRouter &router;
        ICoachMarks &coachMarks;
        // The quota panel's credit request; none where the quota is not known.
        CreditRequestCubit *credits = nullptr;
        // Opens the service's privacy page (the guest's consent line).
        std::function<void()> openPrivacyPage;
        // False for a still picture: the screen neither tours nor starts a session.
        bool autoStart = true;
    };

    explicit TutorView(Services services, QWidget *parent = nullptr);
    ~TutorView() override;

    // What the screen shows for these states; every change of either holder calls it.
    void showState(const TutorState &state, const TutorViewState &view);

    [[nodiscard]] TutorViewCubit &cubit() const { return _services.cubit; }
    [[nodiscard]] const TutorCoachKeys &coachKeys() const { return _coachKeys; }
    [[nodiscard]] QLabel *statusLabel() const { return _status; }
    [[nodiscard]] GlassContainer *banner() const { return _bannerCard; }
    [[nodiscard]] FrameButton *bannerButton() const { return _banner; }
    [[nodiscard]] GlassContainer *transcriptCard() const { return _transcriptCard; }
    [[nodiscard]] TranscriptCardText *transcriptText() const { return _transcriptText; }
    [[nodiscard]] TalkButton *talkButton() const { return _talk; }
    [[nodiscard]] RoundIconButton *leftButton() const { return _left; }
    [[nodiscard]] RoundIconButton *chatButton() const { return _chat; }
    [[nodiscard]] RoundIconButton *backButton() const { return _back; }
    [[nodiscard]] FrameButton *correctionToggle() const { return _correction; }
    [[nodiscard]] QAbstractButton *voiceSelector() const { return _voiceSelector; }
    [[nodiscard]] QWidget *voicePicker() const { return _voicePicker; }
    [[nodiscard]] QWidget *consentLine() const { return _consent; }
    [[nodiscard]] TutorQuotaPanel *quotaPanel() const { return _quotaPanel; }
    [[nodiscard]] SessionStartNotification *startNotification() const { return _startCard; }
    [[nodiscard]] XpCounter *xpCounter() const { return _xp; }
    [[nodiscard]] WindowOverlay *chatSheet() const { return _chatSheet; }
    [[nodiscard]] WindowOverlay *recapSheet() const { return _recapSheet; }
    // Where the transcript card's bottom edge sits above the screen's bottom.
    [[nodiscard]] double transcriptOffset() const;

protected:
    [[nodiscard]] QList<CoachTarget> buildCoachTargets() override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void render();
    void buildAppBar();
    void buildBottomControls();
    void rebuildVoicePicker(const TutorState &state);
    void layoutLayers();
    void openChat();
    void onFirstFrame();

    Services _services;
    TutorCoachKeys _coachKeys;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    TutorBackground *_background = nullptr;
    VoiceHalo *_halo = nullptr;
    TutorAvatar *_avatar = nullptr;
    SuggestionsOverlay *_suggestions = nullptr;
    ScoreCelebration *_celebration = nullptr;
    QWidget *_voicePicker = nullptr;
    SessionStartNotification *_startCard = nullptr;
    GlassContainer *_bannerCard = nullptr;
    FrameButton *_banner = nullptr;
    QLabel *_bannerIcon = nullptr;
    StylishSpinner *_bannerSpinner = nullptr;
    QLabel *_bannerText = nullptr;
    TutorQuotaPanel *_quotaPanel = nullptr;
    GlassContainer *_transcriptCard = nullptr;
    TutorAvatar *_transcriptAvatar = nullptr;
    TranscriptCardText *_transcriptText = nullptr;
    QWidget *_bottom = nullptr;
    RoundIconButton *_left = nullptr;
    PulsingRipple *_ripple = nullptr;
    TalkButton *_talk = nullptr;
    RoundIconButton *_chat = nullptr;
    MicLevelMeter *_meter = nullptr;
    QLabel *_status = nullptr;
    QWidget *_consent = nullptr;
    XpBubblesOverlay *_xpBubbles = nullptr;
    QWidget *_appBar = nullptr;
    RoundIconButton *_back = nullptr;
    XpCounter *_xp = nullptr;
    FrameButton *_correction = nullptr;
    QLabel *_correctionIcon = nullptr;
    QAbstractButton *_voiceSelector = nullptr;
    TutorAvatar *_selectorAvatar = nullptr;
    QPointer<WindowOverlay> _chatSheet;
    QPointer<WindowOverlay> _recapSheet;
    // The state on show, which the chat sheet opens with.
    TutorState _shown;
    std::optional<QString> _pickerSelection;
    bool _pickerBuilt = false;
};

// The page of "/tutor" (and of the guest's welcome conversation): the tutor screen on the
// visit's holders, which the page's owner makes and closes.
class TutorPage final : public QWidget {
    Q_OBJECT
public:
    explicit TutorPage(TutorView::Services services, QWidget *parent = nullptr);
    [[nodiscard]] TutorView *view() const { return _view; }

private:
    TutorView *_view;
};
