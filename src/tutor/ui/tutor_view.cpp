/*
 * Assembles the tutor screen from stacked child widgets and keeps them in step with the session
 * and view state. User input goes to the view cubit; state changes and language changes come back
 * through render() to showState(), which updates the widgets and ends in layoutLayers(). Geometry
 * and stacking order are set there by hand, because the layers overlap. Halo, ripple, celebration,
 * XP bubbles and level meter also listen to the tutor cubit directly. The page class at the end
 * hosts the view in a layout.
 */
#include "tutor/ui/tutor_view.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/coach/coach_marks.h"
#include "frame/i18n/transloco.h"
#include "frame/ui/navigation_host.h"
#include "tutor/tutor_cubit.h"
#include "tutor/tutor_view_rules.h"
#include "tutor/ui/pulsing_ripple.h"
#include "tutor/ui/score_celebration.h"
#include "tutor/ui/session_recap_sheet.h"
#include "tutor/ui/session_start_notification.h"
#include "tutor/ui/suggestions_overlay.h"
#include "tutor/ui/tutor_background.h"
#include "tutor/ui/tutor_chat_sheet.h"
#include "tutor/ui/tutor_quota_panel.h"
#include "tutor/ui/tutor_screen_widgets.h"
#include "tutor/ui/voice_halo.h"
#include "tutor/ui/xp_bubbles_overlay.h"
#include "tutor/ui/xp_counter.h"
#include "ui/frame_button.h"
#include "ui/glass_container.h"
#include "ui/mic_level_meter.h"
#include "ui/style/tokens.h"
#include "ui/stylish_spinner.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;
namespace T = TutorScreenTokens;
namespace R = TutorViewRules;

namespace {

constexpr QStringView kTutorViewComponent = u"TutorPage";
constexpr int kSelectorSide = 40;
constexpr int kPickerAvatar = 36;
constexpr int kBannerIcon = 20;
constexpr int kCelebrationHeight = 220;
constexpr int kEdge = 16;
// The upper edge handed to the suggestions, 206 px from the top; its first part equals the app
// bar's height and has to follow it.
constexpr int kSuggestionsTop = 56 + 150;
constexpr int kSuggestionsBelowTranscript = 130;
const QColor kMutedWhite{255, 255, 255, 179};
const QColor kToggleOn{255, 255, 255, 56};
const QColor kBannerGlass{15, 23, 42, 170};

// A rule's text is either a translation key with arguments or, when the key is empty, a literal
// shown as it is.
QString textOf(const R::Text &text) {
    if (text.key.isEmpty()) return text.literal;
    return Transloco::tr(text.key, NamedArgs(text.args));
}

// Muted leaves the switch for the half-transparent white, which is also the colour the status
// label is created with.
QColor toneColor(R::Tone tone) {
    switch (tone) {
        case R::Tone::Warning:
            return T::kWarning;
        case R::Tone::Error:
            return Tokens::kDangerRed;
        case R::Tone::Muted:
            break;
    }
    return kMutedWhite;
}

void setTextColor(QLabel *label, const QColor &color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel *iconLabelTutorView(Icon icon, const QColor &color, int size) {
    auto *label = new QLabel;
    label->setPixmap(Icons::make(icon, color, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QLabel *text(int pixelSize, int weight, const QColor &color) {
    auto *label = new QLabel;
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

// The voice selector: the chosen voice's picture in a white ring, or a person icon.
class VoiceSelectorButton final : public QAbstractButton {
public:
    // The picture is 6 px smaller than the button and moved in by 3, so it sits centred at 34 px
    // with the painted ring visible around it.
    VoiceSelectorButton() : _avatar(new TutorAvatar(kSelectorSide - 6, this)) {
        setFixedSize(kSelectorSide, kSelectorSide);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        _avatar->move(3, 3);
        // The picture covers most of the button, so without this the clicks on it would reach the
        // picture first and not the button.
        _avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        _avatar->hide();
    }
    void setVoice(const std::optional<Voice> &voice) {
        _avatar->setVoice(voice);
        _avatar->setVisible(voice.has_value());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(T::kRoundButtonFill);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // The person icon is painted just while no picture is shown; a visible child would cover
        // it anyway.
        if (!_avatar->isVisible())
            Icons::paint(painter, Icon::person, QRectF(10, 10, width() - 20, height() - 20),
                         Qt::white);
    }

private:
    TutorAvatar *_avatar;
};

// The fill is a function and not a colour, so a button can answer with its hover state or with
// current session state each time it is asked.
FrameButton::Look flatLook(std::function<QColor(const AppTheme &, bool)> fill, qreal radius,
                           QMargins padding) {
    FrameButton::Look look;
    look.fill = std::move(fill);
    look.border = [](const AppTheme &, bool) { return QColor(Qt::transparent); };
    look.radius = radius;
    look.padding = padding;
    look.spacing = Tokens::Space::kS;
    return look;
}

}  // namespace

// Creates the layers without placing them; layoutLayers() does that at the end of the first
// render. The base class reads coachMarks from the parameter before it is moved into _services,
// and everything in the body has to use _services, as the parameter is then moved from.
TutorView::TutorView(Services services, QWidget *parent)
    : QWidget(parent), CoachTourMixin(*this, services.coachMarks), _services(std::move(services)) {
    setObjectName(u"tutorView"_s);
    setFocusPolicy(Qt::StrongFocus);
    TutorCubit &tutor = _services.cubit.tutor();

    _background = new TutorBackground(this);

    _halo = new VoiceHalo(this);
    _halo->listenTo(tutor);
    // The halo reaches into the area around the avatar and is decoration, so presses there pass
    // through it.
    _halo->setAttribute(Qt::WA_TransparentForMouseEvents);
    _avatar = new TutorAvatar(T::kAvatarSide, this);
    _avatar->setObjectName(u"tutorAvatar"_s);
    _avatar->setProperty(NavigationHost::kSharedElement, u"vamu-orb"_s);
    // The coach keys are guarded pointers: they turn null if a control is destroyed, instead of
    // dangling.
    _coachKeys.avatar = _avatar;

    _suggestions = new SuggestionsOverlay(this);
    _celebration = new ScoreCelebration(this);
    _celebration->listenTo(tutor);

    _voicePicker = new QWidget(this);
    _voicePicker->setObjectName(u"voicePicker"_s);
    _voicePicker->hide();

    _startCard = new SessionStartNotification(this);

    GlassLook bannerLook;
    bannerLook.color = kBannerGlass;
    bannerLook.borderRadius = Tokens::Radius::kMedium;
    bannerLook.blur = 12;
    FrameButton::Look bannerButtonLook = flatLook(
        [](const AppTheme &, bool) { return QColor(Qt::transparent); }, Tokens::Radius::kMedium,
        QMargins(Tokens::Space::kL, Tokens::Space::kM, Tokens::Space::kL, Tokens::Space::kM));
    // A reconnection is not tappable, yet its white spinner and text must stay legible.
    bannerButtonLook.fadeWhenDisabled = false;
    _banner = new FrameButton(bannerButtonLook);
    _banner->setObjectName(u"connectionBanner"_s);
    _bannerIcon = iconLabelTutorView(Icon::error, Tokens::kDangerRed, kBannerIcon);
    _bannerSpinner = new StylishSpinner(kBannerIcon, Qt::white, kMutedWhite);
    _bannerText = text(14, QFont::DemiBold, Qt::white);
    _bannerText->setObjectName(u"connectionBannerText"_s);
    _bannerText->setWordWrap(true);
    _banner->add(_bannerIcon);
    _banner->add(_bannerSpinner);
    _banner->add(_bannerText, 1);
    // Clicks arrive just in the failed state, because showState() disables the banner in the
    // others.
    connect(_banner, &QAbstractButton::clicked, this,
            [this] { guardSlot(kTutorViewComponent, [this] { _services.cubit.retry(); }); });
    _bannerCard = new GlassContainer(_banner, bannerLook, this);
    _bannerCard->hide();

    // Without a credits holder there is no panel at all, so uses of _quotaPanel elsewhere have to
    // test it for null.
    if (_services.credits) {
        _quotaPanel = new TutorQuotaPanel(*_services.credits, _services.router, this);
        _quotaPanel->hide();
    }

    GlassLook cardLook;
    cardLook.color = kBannerGlass;
    cardLook.borderColor = QColor(255, 255, 255, 50);
    cardLook.borderRadius = Tokens::Radius::kLarge;
    cardLook.blur = 16;
    cardLook.padding =
        QMargins(Tokens::Space::kL, Tokens::Space::kM, Tokens::Space::kL, Tokens::Space::kM);
    auto *cardRow = new QWidget;
    auto *cardLayout = new QHBoxLayout(cardRow);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(Tokens::Space::kM);
    _transcriptAvatar = new TutorAvatar(40);
    cardLayout->addWidget(_transcriptAvatar, 0, Qt::AlignTop);
    _transcriptText = new TranscriptCardText;
    _transcriptText->setObjectName(u"transcriptText"_s);
    cardLayout->addWidget(_transcriptText, 1);
    _transcriptCard = new GlassContainer(cardRow, cardLook, this);
    _transcriptCard->setObjectName(u"transcriptCard"_s);
    _transcriptCard->hide();

    buildBottomControls();

    _xpBubbles = new XpBubblesOverlay(this);
    _xpBubbles->listenTo(tutor);

    buildAppBar();

    // Both cubits feed the same render(), which reads the two states afresh, so it does not matter
    // which of them changed first.
    connect(&tutor, &TutorCubit::stateChanged, this,
            [this] { guardSlot(kTutorViewComponent, [this] { render(); }); });
    connect(&_services.cubit, &TutorViewCubit::stateChanged, this,
            [this] { guardSlot(kTutorViewComponent, [this] { render(); }); });
    // Labels bound to a key follow the language by themselves. Status, banner, talk button and
    // tooltip texts are set with tr() in showState(), so they need a render to change language.
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { guardSlot(kTutorViewComponent, [this] { render(); }); });
    // Has to follow both build methods, since showState() dereferences the controls they create,
    // such as _talk, _left, _xp and _correction.
    render();

    if (_services.autoStart) {
        // A zero timer waits for the event loop, so the tour or session begins after the
        // constructor has returned. With this view as context, the call is dropped if the view is
        // destroyed first.
        QTimer::singleShot(0, this,
                           [this] { guardSlot(kTutorViewComponent, [this] { onFirstFrame(); }); });
    }
}

// The flag is cleared here because child widgets are destroyed later, in the QWidget base. A recap
// sheet closing at that point then finds the flag false and leaves the cubit alone.
TutorView::~TutorView() {
    *_alive = false;
    // Ends the tour while the view's members, among them the coach keys, still exist.
    disposeCoachTour();
}

// Either starts the session at once or, when a tour is offered, hands the start to the tour as its
// callback. The callback captures the cubit and not the view, so it touches no widget, but the
// cubit has to outlive it.
void TutorView::onFirstFrame() {
    TutorViewCubit *cubit = &_services.cubit;
    if (cubit->offersTour())
        triggerCoachTour(CoachTours::kTutor.toString(), [cubit] { cubit->startSession(); });
    else
        cubit->startSession();
}

// Built on request from the current keys, so the tour gets the texts of the language in use at
// that moment.
QList<CoachTarget> TutorView::buildCoachTargets() { return buildTutorTargets(_coachKeys); }

void TutorView::buildAppBar() {
    _appBar = new QWidget(this);
    _appBar->setObjectName(u"tutorAppBar"_s);
    auto *row = new QHBoxLayout(_appBar);
    row->setContentsMargins(Tokens::Space::kS, Tokens::Space::kS, Tokens::Space::kL,
                            Tokens::Space::kS);
    row->setSpacing(Tokens::Space::kM);
    _back = new RoundIconButton(Icon::arrowBack, kSelectorSide, _appBar);
    _back->setObjectName(u"tutorBack"_s);
    _back->setColors(Qt::transparent, Qt::white);
    Transloco::bind(_back, "accessibleName", u"common.back"_s);
    connect(_back, &QAbstractButton::clicked, this,
            [this] { guardSlot(kTutorViewComponent, [this] { _services.cubit.exit(); }); });
    row->addWidget(_back);
    row->addStretch(1);

    _xp = new XpCounter(_appBar);
    _xp->setObjectName(u"tutorXp"_s);
    _coachKeys.xp = _xp;
    row->addWidget(_xp);

    // The fill asks the cubit for the correction mode when it is evaluated. Nothing is stored in
    // the button, which is why showState() has to call update() on it after a change.
    _correction = new FrameButton(flatLook(
        [this](const AppTheme &, bool hovered) {
            const bool on = _services.cubit.tutorState().correctionMode;
            if (on) return kToggleOn;
            return hovered ? T::kRoundButtonFill : QColor(Qt::transparent);
        },
        Tokens::Radius::kPill, QMargins(Tokens::Space::kM, 6, Tokens::Space::kM, 6)));
    _correction->setObjectName(u"correctionToggle"_s);
    _correctionIcon = iconLabelTutorView(Icon::checkCircle, Qt::white, 18);
    auto *correctionLabel = text(14, QFont::DemiBold, Qt::white);
    Transloco::bind(correctionLabel, "text", u"tutor.correction"_s);
    _correction->add(_correctionIcon);
    _correction->add(correctionLabel);
    connect(_correction, &QAbstractButton::clicked, this, [this] {
        guardSlot(kTutorViewComponent, [this] { _services.cubit.toggleCorrectionMode(); });
    });
    _coachKeys.correctionToggle = _correction;
    row->addWidget(_correction);

    auto *selector = new VoiceSelectorButton;
    selector->setParent(_appBar);
    selector->setObjectName(u"voiceSelector"_s);
    Transloco::bind(selector, "accessibleName", u"tutor.selectVoice"_s);
    connect(selector, &QAbstractButton::clicked, this, [this] {
        guardSlot(kTutorViewComponent, [this] { _services.cubit.toggleVoiceDropdown(); });
    });
    // Kept as a plain button pointer, but showState() casts it back to VoiceSelectorButton without
    // a check. Storing another type here would break that cast.
    _voiceSelector = selector;
    _coachKeys.voiceSelector = selector;
    row->addWidget(selector);
}

// Builds the column at the lower edge: the three round buttons, the level meter, the status line
// and the guest consent. The column's size hint decides how tall the strip becomes in
// layoutLayers().
void TutorView::buildBottomControls() {
    _bottom = new QWidget(this);
    _bottom->setObjectName(u"tutorBottomControls"_s);
    auto *column = new QVBoxLayout(_bottom);
    column->setContentsMargins(kEdge, 0, kEdge, T::kBottomMargin);
    column->setSpacing(0);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    _left = new RoundIconButton(Icon::close, T::kSideButton);
    _left->setObjectName(u"tutorHangUp"_s);
    connect(_left, &QAbstractButton::clicked, this, [this] {
        guardSlot(kTutorViewComponent, [this] { _services.cubit.hangUpOrLeave(); });
    });

    auto *talkArea = new QWidget;
    talkArea->setFixedSize(PulsingRipple::kSide, T::kTalkTapArea);
    _ripple = new PulsingRipple(talkArea);
    _ripple->listenTo(_services.cubit.tutor());
    _ripple->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ripple and talk button share one centre: the ripple is centred vertically in the area and
    // the button horizontally. A ripple side of 200 would give y = -40 here and x = 40 for the
    // button; the part outside the area is clipped.
    _ripple->setGeometry(0, (T::kTalkTapArea - PulsingRipple::kSide) / 2, PulsingRipple::kSide,
                         PulsingRipple::kSide);
    _ripple->hide();
    // Created after the ripple and therefore stacked above it, which keeps the disc in front of
    // the rings.
    _talk = new TalkButton(talkArea);
    _talk->setObjectName(u"tutorTalk"_s);
    _talk->move((PulsingRipple::kSide - T::kTalkTapArea) / 2, 0);
    connect(_talk, &QAbstractButton::clicked, this,
            [this] { guardSlot(kTutorViewComponent, [this] { _services.cubit.talk(); }); });
    _coachKeys.mic = _talk;

    _chat = new RoundIconButton(Icon::chatBubbleOutline, T::kSideButton);
    _chat->setObjectName(u"tutorChat"_s);
    Transloco::bind(_chat, "accessibleName", u"tutor.conversation"_s);
    connect(_chat, &QAbstractButton::clicked, this,
            [this] { guardSlot(kTutorViewComponent, [this] { openChat(); }); });

    // Four equal stretches share the free width, so the gaps beside and between the three buttons
    // stay alike as the window grows.
    buttons->addStretch(1);
    buttons->addWidget(_left, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(talkArea, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(_chat, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addSpacing(16);

    _meter = new MicLevelMeter(
        {.barCount = 7, .color = Qt::white, .width = 64, .height = T::kMeterHeight});
    // The meter takes amplitude straight from the tutor's signal, so loudness changes need no
    // render of the whole screen.
    _meter->subscribe(&_services.cubit.tutor(), &TutorCubit::amplitude);
    column->addWidget(_meter, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    _status = text(T::kStatusFontSize, QFont::Medium, kMutedWhite);
    _status->setObjectName(u"tutorStatus"_s);
    _status->setAlignment(Qt::AlignCenter);
    column->addWidget(_status);

    _consent = new QWidget;
    _consent->setObjectName(u"guestConsent"_s);
    auto *consentRow = new QHBoxLayout(_consent);
    consentRow->setContentsMargins(0, Tokens::Space::kS, 0, 0);
    consentRow->setSpacing(Tokens::Space::kXs);
    auto *disclosure = text(12, QFont::Normal, kMutedWhite);
    disclosure->setObjectName(u"guestConsentText"_s);
    Transloco::bind(disclosure, "text", u"tutor.guest_consent_disclosure"_s);
    auto *learnMore = new FrameButton(flatLook(
        [](const AppTheme &, bool hovered) {
            return hovered ? T::kRoundButtonFill : QColor(Qt::transparent);
        },
        Tokens::Radius::kSmall, QMargins(2, 0, 2, 0)));
    learnMore->setObjectName(u"guestConsentLink"_s);
    auto *linkText = text(12, QFont::DemiBold, Qt::white);
    QFont underlined = linkText->font();
    underlined.setUnderline(true);
    linkText->setFont(underlined);
    Transloco::bind(linkText, "text", u"tutor.guest_consent_learn_more"_s);
    Transloco::bind(learnMore, "accessibleName", u"tutor.guest_consent_learn_more"_s);
    learnMore->add(linkText);
    connect(learnMore, &QAbstractButton::clicked, this, [this] {
        guardSlot(kTutorViewComponent, [this] {
            // The callback is optional, and calling an empty std::function would throw.
            if (_services.openPrivacyPage) _services.openPrivacyPage();
        });
    });
    consentRow->addStretch(1);
    consentRow->addWidget(disclosure);
    consentRow->addWidget(learnMore);
    consentRow->addStretch(1);
    // A hidden row takes no space in the column. When a guest sees it, the strip's size hint grows
    // and layoutLayers() moves the controls up to make room.
    column->addWidget(_consent);
    _consent->hide();
}

// Fills the picker with one row per voice, and does so again only when the selected voice has
// changed, since the check mark and the row colour are fixed at build time.
void TutorView::rebuildVoicePicker(const TutorState &state) {
    const std::optional<QString> selection =
        state.selectedVoice ? std::optional(state.selectedVoice->name) : std::nullopt;
    // The separate flag is needed because no selection is a valid value: on the first call with no
    // voice chosen, both sides can be empty although nothing has been built.
    if (_pickerBuilt && selection == _pickerSelection) return;
    _pickerBuilt = true;
    _pickerSelection = selection;
    // A widget accepts a new layout only once the old one is gone. Deleting a layout leaves its
    // widgets alive, so the loop below removes those as well.
    delete _voicePicker->layout();
    for (QWidget *child : _voicePicker->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    auto *column = new QVBoxLayout(_voicePicker);
    column->setContentsMargins(0, 0, 0, 0);
    auto *card = new QWidget;
    card->setObjectName(u"voicePickerCard"_s);
    // The selector limits the rule to the card itself; a bare background rule would also be
    // applied to the widgets inside it.
    card->setStyleSheet(u"#voicePickerCard { background: white; border-radius: 16px; }"_s);
    column->addWidget(card);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(Tokens::Space::kS, Tokens::Space::kM, Tokens::Space::kS,
                             Tokens::Space::kS);
    rows->setSpacing(Tokens::Space::kXs);
    auto *title = text(15, QFont::Bold, T::kInk);
    title->setContentsMargins(Tokens::Space::kS, 0, 0, Tokens::Space::kXs);
    Transloco::bind(title, "text", u"tutor.selectVoice"_s);
    rows->addWidget(title);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: #E2E8F0;"_s);
    rows->addWidget(divider);
    for (const Voice &voice : tutorVoices()) {
        // An empty selection equals no name, so without a chosen voice no row is marked.
        const bool selected = selection == voice.name;
        auto *row = new FrameButton(flatLook(
            [selected](const AppTheme &, bool hovered) {
                if (selected) return T::kSelectedRow;
                return hovered ? QColor(0xF8, 0xFA, 0xFC) : QColor(Qt::white);
            },
            Tokens::Radius::kMedium, QMargins(Tokens::Space::kS, 6, Tokens::Space::kS, 6)));
        row->setObjectName(u"voiceRow_"_s + voice.name);
        row->setAccessibleName(voice.displayName);
        auto *picture = new TutorAvatar(kPickerAvatar);
        picture->setVoice(voice);
        row->add(picture);
        auto *names = new QWidget;
        auto *lines = new QVBoxLayout(names);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        auto *name = text(14, QFont::DemiBold, T::kInk);
        name->setText(voice.displayName);
        auto *gender = text(12, QFont::Normal, QColor(0x64, 0x74, 0x8B));
        gender->setObjectName(u"voiceGender"_s);
        gender->setText(textOf(R::voiceGender(voice.gender)));
        lines->addWidget(name);
        lines->addWidget(gender);
        row->add(names, 1);
        if (selected) row->add(iconLabelTutorView(Icon::check, T::kAccent, 18));
        // The click comes long after the loop has ended, so the handler keeps its own copy of the
        // voice instead of the loop's reference.
        const Voice chosen = voice;
        connect(row, &QAbstractButton::clicked, this, [this, chosen] {
            guardSlot(kTutorViewComponent, [&] { _services.cubit.selectVoice(chosen); });
        });
        rows->addWidget(row);
    }
    _voicePicker->adjustSize();
}

void TutorView::render() { showState(_services.cubit.tutorState(), _services.cubit.state()); }

// Writes the whole state into the widgets and can be repeated at will, as it sets values instead
// of toggling them. Visibility has to be settled before the closing layoutLayers(), which reads it
// for the voice picker and through size hints.
void TutorView::showState(const TutorState &state, const TutorViewState &view) {
    // Kept for openChat(), which shows the transcripts and voice of the latest render.
    _shown = state;
    const bool guest = _services.cubit.isGuestWelcome();
    const bool connected = state.connectionState == ConnectionState::Connected;

    _avatar->setVoice(state.selectedVoice);
    _halo->setVisible(connected);
    _halo->setActivity(state.isSpeaking, state.isListening);

    // The lower bound lies 130 px above the transcript's bottom offset, so suggestions and
    // transcript card are spaced from the same reference.
    _suggestions->setInputs(state.suggestions, R::suggestionsVisible(state), kSuggestionsTop,
                            transcriptOffset() + kSuggestionsBelowTranscript);

    // Guests get no picker even if the state says it is open, matching the hidden selector button
    // below.
    const bool pickerOpen = state.isVoiceDropdownOpen && !guest;
    if (pickerOpen) rebuildVoicePicker(state);
    _voicePicker->setVisible(pickerOpen);

    _startCard->setMessage(Transloco::tr("tutor.startingSession"));
    _startCard->setShowing(view.showStartNotification);

    const R::Banner banner = R::banner(state);
    _bannerCard->setVisible(banner.kind != R::Banner::Kind::Hidden);
    const bool failed = banner.kind == R::Banner::Kind::Failed;
    _bannerIcon->setVisible(failed);
    _bannerSpinner->setVisible(banner.kind == R::Banner::Kind::Reconnecting);
    _bannerText->setText(textOf(banner.text));
    // In the failed state the banner is a button that retries. While reconnecting it stays visible
    // but can be neither clicked nor focused.
    _banner->setEnabled(failed);
    _banner->setFocusPolicy(failed ? Qt::StrongFocus : Qt::NoFocus);
    _banner->setAccessibleName(_bannerText->text());
    // Starts from the current look so that glass colour, radius, blur and padding survive and just
    // the border follows the banner's kind.
    GlassLook bannerLook = _bannerCard->look();
    bannerLook.borderColor = failed ? Tokens::kDangerRed : QColor(Qt::white);
    _bannerCard->setLook(bannerLook);

    if (_quotaPanel) _quotaPanel->setVisible(state.isQuotaExceeded);

    const std::optional<QString> latest = R::latestTutorLine(state.transcripts);
    // Transcripts alone are not enough: if none of them yields a line of the tutor, the card stays
    // hidden and its text is cleared.
    _transcriptCard->setVisible(!state.transcripts.isEmpty() && latest.has_value());
    _transcriptText->setText(latest.value_or(QString()));
    _transcriptAvatar->setVoice(state.selectedVoice);

    _talk->setLook(R::talkLook(state));
    _talk->setEnabled(R::talkEnabled(state));
    _talk->setAccessibleName(Transloco::tr(
        R::talkLook(state) == R::TalkLook::Stop ? "tutor.listening" : "tutor.tapToSpeak"));
    _ripple->setVisible(R::ripples(state));
    _ripple->setListening(state.isListening);
    // One answer drives the icon, the colour and the spoken name, so the three cannot disagree
    // about whether the button ends a call or closes the screen.
    const bool hangsUp = R::hangsUp(state);
    _left->setIcon(hangsUp ? Icon::callEnd : Icon::close);
    _left->setColors(hangsUp ? Tokens::kDangerRed : T::kRoundButtonFill, Qt::white);
    _left->setAccessibleName(Transloco::tr(hangsUp ? "tutor.hangUp" : "tutor.close"));

    const R::StatusLabel status = R::statusLabel(state);
    _status->setText(textOf(status.text));
    setTextColor(_status, toneColor(status.tone));
    _consent->setVisible(guest);

    _xp->setTotalXp(state.totalXp);
    _correction->setVisible(!guest);
    _correctionIcon->setPixmap(
        Icons::make(state.correctionMode ? Icon::checkCircle : Icon::checkCircleOutline, Qt::white,
                    18)
            .pixmap(18, 18));
    _correction->setToolTip(Transloco::tr(state.correctionMode ? "tutor.disableCorrections"
                                                               : "tutor.enableCorrections"));
    // The fill is computed from the cubit's state, which the button does not watch, so a repaint
    // has to be asked for.
    _correction->update();
    _voiceSelector->setVisible(!guest);
    _voiceSelector->setEnabled(R::voiceSelectorEnabled(state));
    // Relies on buildAppBar() having stored a VoiceSelectorButton here.
    static_cast<VoiceSelectorButton *>(_voiceSelector)->setVoice(state.selectedVoice);

    // Renders come often while the recap flag stays set; testing _recapSheet prevents a second
    // sheet on top of the first. The last condition makes sure there is a recap before it is
    // dereferenced.
    if (view.showRecap && !_recapSheet && _services.cubit.recapToShow()) {
        // The callback holds a share of the flag rather than the view, so the flag can still be
        // read after the view is gone.
        const std::shared_ptr<bool> alive = _alive;
        TutorViewCubit *cubit = &_services.cubit;
        _recapSheet = showSessionRecapSheet(this, *cubit->recapToShow(), [alive, cubit] {
            // The sheet also goes when this screen goes; the exit then ends with the page.
            if (*alive) cubit->recapClosed();
        });
    }
    // Texts and visibility may have changed the wanted heights, and no layout manages these
    // layers, so they are placed again after each render.
    layoutLayers();
}

// The desktop has neither a bottom safe inset nor a text scale of its own.
double TutorView::transcriptOffset() const { return R::transcriptBottomOffset(0, 1.0); }

// Places the layers for the current size and then fixes their stacking. Runs after each render and
// each resize.
void TutorView::layoutLayers() {
    const QRect area = rect();
    const int w = area.width();
    const int h = area.height();
    for (QWidget *full :
         std::initializer_list<QWidget *>{_background, _suggestions, _startCard, _xpBubbles})
        full->setGeometry(area);
    _appBar->setGeometry(0, 0, w, T::kAppBarHeight);

    // A view 1000 px wide puts the 280 px avatar at x = 360; its top is fixed at 56 + 24 = 80.
    const int avatarX = (w - T::kAvatarSide) / 2;
    const int avatarY = T::kAppBarHeight + T::kAvatarTop;
    _avatar->setGeometry(avatarX, avatarY, T::kAvatarSide, T::kAvatarSide);
    // The halo is centred on the avatar whatever its own size: a hint of 400 would shift it by -60
    // in both directions.
    const QSize halo = _halo->sizeHint();
    _halo->setGeometry(avatarX + (T::kAvatarSide - halo.width()) / 2,
                       avatarY + (T::kAvatarSide - halo.height()) / 2, halo.width(), halo.height());
    _celebration->setGeometry(0, T::kAppBarHeight, w, kCelebrationHeight);

    if (_voicePicker->isVisible()) {
        // The picker is 260 px wide or, in a narrow window, the width less 16 px on either side.
        // At 1000 px it starts at 724; at 280 px it shrinks to 248 and starts at 16.
        const int pickerWidth = std::min(T::kVoicePickerWidth, w - 2 * kEdge);
        const int pickerHeight =
            _voicePicker->layout() ? _voicePicker->layout()->heightForWidth(pickerWidth) : 0;
        _voicePicker->setGeometry(w - pickerWidth - kEdge, T::kAppBarHeight, pickerWidth,
                                  std::max(pickerHeight, _voicePicker->sizeHint().height()));
    }

    const int bannerWidth = std::min(T::kBannerMaxWidth, w - 2 * kEdge);
    // heightForWidth() gives -1 for a widget whose height does not depend on its width, and the
    // size hint is used then.
    const int bannerHeight = _bannerCard->heightForWidth(bannerWidth) > 0
                                 ? _bannerCard->heightForWidth(bannerWidth)
                                 : _bannerCard->sizeHint().height();
    _bannerCard->setGeometry((w - bannerWidth) / 2, T::kAppBarHeight + Tokens::Space::kS,
                             bannerWidth, bannerHeight);

    if (_quotaPanel) {
        const int panelWidth = std::min(T::kQuotaPanelWidth, w - 2 * kEdge);
        const int panelHeight = _quotaPanel->hasHeightForWidth()
                                    ? _quotaPanel->heightForWidth(panelWidth)
                                    : _quotaPanel->sizeHint().height();
        // Sits 60 px above the centre but never under the app bar: a 400 px panel starts at 140 in
        // a height of 800, and at 56 in a height of 400, where the sum would give -60.
        _quotaPanel->setGeometry((w - panelWidth) / 2,
                                 std::max(T::kAppBarHeight, (h - panelHeight) / 2 - 60), panelWidth,
                                 panelHeight);
    }

    // Measured anew each time, because the consent row can appear or go.
    const int bottomHeight = _bottom->sizeHint().height();
    _bottom->setGeometry(0, h - bottomHeight, w, bottomHeight);

    const int cardWidth = std::min(T::kTranscriptMaxWidth, w - 2 * kEdge);
    const int cardHeight = _transcriptCard->heightForWidth(cardWidth) > 0
                               ? _transcriptCard->heightForWidth(cardWidth)
                               : _transcriptCard->sizeHint().height();
    // The card's lower edge is fixed and its top follows from the height, so a longer text grows
    // upwards, away from the controls.
    const int cardBottom = h - int(transcriptOffset());
    _transcriptCard->setGeometry((w - cardWidth) / 2, cardBottom - cardHeight, cardWidth,
                                 cardHeight);

    // Back to front as listed; the app bar lies over everything.
    for (QWidget *layer : std::initializer_list<QWidget *>{
             _halo, _avatar, _suggestions, _celebration, _voicePicker, _startCard, _bannerCard})
        layer->raise();
    // Raised after the banner and start card, and so above them. The background is not raised at
    // all, which keeps it behind the other layers.
    if (_quotaPanel) _quotaPanel->raise();
    _transcriptCard->raise();
    _bottom->raise();
    _xpBubbles->raise();
    _appBar->raise();
    // An open picker is the exception to the order above: it comes last, so in a low window the
    // transcript card and the bottom controls cannot cover its rows.
    if (_voicePicker->isVisible()) _voicePicker->raise();
}

void TutorView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutLayers();
}

// Escape without modifiers leaves the screen. Other keys go to the base class, which ignores them
// so that a parent can still handle them.
void TutorView::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        guardSlot(kTutorViewComponent, [this] { _services.cubit.exit(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

// The mouse's back button takes the same exit as Escape and the arrow in the app bar.
void TutorView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::BackButton) {
        guardSlot(kTutorViewComponent, [this] { _services.cubit.exit(); });
        return;
    }
    QWidget::mousePressEvent(event);
}

void TutorView::openChat() {
    // One chat sheet at a time; a second click while it is open does nothing.
    if (_chatSheet) return;
    TutorViewCubit *cubit = &_services.cubit;
    // The sheet is opened with the state of the last render. Its clear callback captures the cubit
    // alone, so it does not depend on the view.
    _chatSheet = showTutorChatSheet(this, _shown.transcripts, _shown.selectedVoice,
                                    [cubit] { cubit->clearConversation(); });
}

// The services are moved on into the view, so the page keeps none for itself and has to reach them
// through _view.
TutorPage::TutorPage(TutorView::Services services, QWidget *parent)
    : QWidget(parent), _view(new TutorView(std::move(services), this)) {
    setObjectName(u"tutorPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);
    // Focus given to the page goes to the view, whose key handler is the one that answers Escape.
    setFocusProxy(_view);
}

#include "moc_tutor_view.cpp"
