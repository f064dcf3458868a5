/*
 * Shows a visitor's welcome conversation as layers stacked by hand: a background, then a spinner,
 * a failure panel or the tutor page with a cover and a corner button. Each state from the cubit
 * goes through render(), which builds a layer the first time its phase needs it and afterwards
 * only toggles it. layoutLayers() then places everything, both after a render and on a resize. The
 * ways out to signup share one button factory and end in the cubit's goToSignup().
 */
#include "tutor/ui/guest_welcome_page.h"

#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "tutor/guest_welcome_texts.h"
#include "tutor/tutor_visit.h"
#include "tutor/ui/tutor_background.h"
#include "tutor/ui/tutor_effects_style.h"
#include "tutor/ui/tutor_view.h"
#include "ui/frame_button.h"
#include "ui/glass_container.h"
#include "ui/icon_badge.h"
#include "ui/style/tokens.h"
#include "ui/stylish_spinner.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kGuestWelcomePageComponent = u"GuestWelcome";
constexpr int kGuestWelcomePageBadge = 56;
// The fourth number is the alpha, so hovering makes the same colour more opaque.
const QColor kSubtleFill{15, 23, 42, 140};
const QColor kSubtleHover{15, 23, 42, 190};
const QColor kScrim{15, 23, 42, 110};

// Keeps only the language part of the locale name: "de_DE" gives "de".
QString guestText(QStringView key) {
    const QString language = QLocale().name().section(u'_', 0, 0);
    return guestTutorText(key, language, [](const QString &full) { return Transloco::tr(full); });
}

}  // namespace

FrameButton *guestSignupButton(GuestSignupButtonVariant variant) {
    const bool primary = variant == GuestSignupButtonVariant::Primary;
    FrameButton::Look look;
    // primary is captured by value because the look's functions are called long after this
    // function has returned.
    look.fill = [primary](const AppTheme &, bool hovered) {
        if (primary) return hovered ? QColor(0xF1, 0xF5, 0xF9) : QColor(Qt::white);
        return hovered ? kSubtleHover : kSubtleFill;
    };
    look.border = [](const AppTheme &, bool) { return QColor(Qt::transparent); };
    look.radius = Tokens::Radius::kPill;
    look.padding = primary ? QMargins(Tokens::Space::kXl, 14, Tokens::Space::kXl, 14)
                           : QMargins(Tokens::Space::kM, 6, Tokens::Space::kM, 6);
    auto *button = new FrameButton(look);
    // One name for both ways out, whichever the screen shows.
    button->setObjectName(u"continueButton"_s);
    QLabel *label = TutorEffectsStyle::whiteText(QString(), primary ? 16 : 12,
                                                 primary ? QFont::Bold : QFont::Medium);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignCenter);
    if (primary) {
        // The label is made with white text, which would vanish on the primary button's white
        // fill.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, TutorEffectsStyle::kInk);
        label->setPalette(palette);
        Transloco::bind(label, "text", u"common.continue"_s);
        Transloco::bind(button, "accessibleName", u"common.continue"_s);
    } else {
        // This text comes from guestText(), which also depends on the locale, so it is set by hand
        // and refreshed on each translation change instead of being bound to a key. The accessible
        // name is copied from the label to keep both the same.
        const auto show = [label, button] {
            label->setText(guestText(u"subtle_continue"));
            button->setAccessibleName(label->text());
        };
        show();
        // The label is the connection's context, so the refresh ends with the label and cannot
        // write to a deleted one.
        QObject::connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, label,
                         [show] { guardSlot(kGuestWelcomePageComponent, show); });
    }
    button->add(label, 1, Qt::AlignCenter);
    return button;
}

GuestTutorRecoveryPanel::GuestTutorRecoveryPanel(std::function<void()> onContinue, QWidget *parent)
    : QWidget(parent), _continue(guestSignupButton(GuestSignupButtonVariant::Primary)) {
    setObjectName(u"guestRecoveryPanel"_s);
    setMaximumWidth(kMaxWidth);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kL);
    column->addWidget(new IconBadge(Icon::autoAwesome, Qt::white, TutorEffectsStyle::kIndigo,
                                    kGuestWelcomePageBadge),
                      0, Qt::AlignHCenter);
    QLabel *title = TutorEffectsStyle::whiteText(QString(), 20, QFont::Bold);
    title->setObjectName(u"guestRecoveryTitle"_s);
    title->setAlignment(Qt::AlignHCenter);
    QLabel *body = TutorEffectsStyle::whiteText(QString(), 15, QFont::Normal, 0.85);
    body->setObjectName(u"guestRecoveryBody"_s);
    body->setAlignment(Qt::AlignHCenter);
    // The labels start empty and are filled here, once now and again whenever the translations
    // change. The pointers are captured by value because the lambda outlives the constructor.
    const auto show = [title, body] {
        title->setText(guestText(u"title"));
        body->setText(guestText(u"body"));
    };
    show();
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [show] { guardSlot(kGuestWelcomePageComponent, show); });
    column->addWidget(title);
    column->addWidget(body);
    column->addWidget(_continue);
    connect(_continue, &QAbstractButton::clicked, this, [onContinue = std::move(onContinue)] {
        guardSlot(kGuestWelcomePageComponent, [&] {
            // An empty callback is accepted; the button then does nothing.
            if (onContinue) onContinue();
        });
    });
    GlassLook look;
    look.color = TutorEffectsStyle::kGlass;
    look.borderColor = QColor(255, 255, 255, 50);
    look.blur = 20;
    look.padding =
        QMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GlassContainer(content, look));
}

GuestWelcomePage::GuestWelcomePage(Services services, QWidget *parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(u"guestWelcomePage"_s);
    // No pointer is kept: the page owns it as its parent, and layoutLayers() finds it among the
    // children. Being created first puts it beneath the layers added later.
    new TutorBackground(this);
    GuestWelcomeCubit *cubit = &_services.cubit;
    connect(cubit, &GuestWelcomeCubit::stateChanged, this, [this](const GuestWelcomeState &state) {
        guardSlot(kGuestWelcomePageComponent, [&] { render(state); });
    });
    render(cubit->state());
    // Bootstrapping waits for the event loop, so the constructor has returned and the first state
    // is already drawn when it begins. With the page as context, the call is dropped if the page
    // is destroyed before then.
    QTimer::singleShot(0, this, [cubit] {
        guardSlot(kGuestWelcomePageComponent, [cubit] { cubit->bootstrap(); });
    });
}

// Visibility in Qt includes the ancestors, so this gives null while the page itself is hidden,
// even if a panel has been built.
GuestTutorRecoveryPanel *GuestWelcomePage::recoveryPanel() const {
    if (_failed && _failed->isVisible()) return _failedPanel;
    if (_cover && _cover->isVisible()) return _coverPanel;
    return nullptr;
}

bool GuestWelcomePage::isPreparing() const { return _spinner && _spinner->isVisible(); }

void GuestWelcomePage::render(const GuestWelcomeState &state) {
    using Phase = GuestWelcomeState::Phase;
    GuestWelcomeCubit *cubit = &_services.cubit;
    const auto toSignup = [cubit] { cubit->goToSignup(); };
    // The null check makes the spinner once; later renders only switch its visibility by phase.
    if (state.phase == Phase::Preparing && !_spinner) {
        auto *spinner = new StylishSpinner(Tokens::Spinner::kLoadingViewSize, Qt::white,
                                           QColor(255, 255, 255, 140), this);
        spinner->setObjectName(u"guestPreparing"_s);
        _spinner = spinner;
    }
    if (_spinner) _spinner->setVisible(state.phase == Phase::Preparing);
    if (state.phase == Phase::Failed && !_failed) {
        _failed = new QWidget(this);
        _failedPanel = new GuestTutorRecoveryPanel(toSignup, _failed);
        _failed->show();
        _failedPanel->continueButton()->setFocus(Qt::OtherFocusReason);
    }
    // Ready alone is not enough: without a visit nothing is built, and a later state can try
    // again. The tutor page, cover and corner button are created together, so a non-null _cover or
    // _tutor below stands for all of them.
    if (state.phase == Phase::Ready && !_tutor && cubit->visit()) {
        TutorVisit *visit = cubit->visit();
        _tutor = new TutorPage({.cubit = visit->view(),
                                .router = _services.router,
                                .coachMarks = _services.coachMarks,
                                .credits = visit->credits(),
                                .openPrivacyPage = _services.openPrivacyPage},
                               this);
        _tutor->show();
        _cover = new QWidget(this);
        _cover->setObjectName(u"guestRecoveryCover"_s);
        _cover->setAutoFillBackground(true);
        QPalette palette = _cover->palette();
        palette.setColor(QPalette::Window, kScrim);
        _cover->setPalette(palette);
        _coverPanel = new GuestTutorRecoveryPanel(toSignup, _cover);
        _corner = guestSignupButton(GuestSignupButtonVariant::Subtle);
        // A widget given a new parent is hidden by Qt; the setVisible() call below shows it unless
        // the cover is up.
        _corner->setParent(this);
        connect(_corner, &QAbstractButton::clicked, this,
                [toSignup] { guardSlot(kGuestWelcomePageComponent, toSignup); });
        _tutor->setFocus(Qt::OtherFocusReason);
    }
    if (_cover) {
        const bool covered = state.connectionFailed;
        // The previous value is kept to spot the change. Focus moves only when the cover appears
        // or goes, so repeated renders in the same condition do not pull it away from where the
        // visitor put it.
        const bool wasCovered = std::exchange(_covered, covered);
        _cover->setVisible(covered);
        _corner->setVisible(!covered);
        // The cover blocks the pointer; the keyboard must not reach the tutor beneath it either,
        // and starts on the one way out.
        _tutor->setEnabled(!covered);
        if (covered && !wasCovered) _coverPanel->continueButton()->setFocus(Qt::OtherFocusReason);
        // This has to follow setEnabled(true), because a disabled widget does not accept focus.
        if (!covered && wasCovered) _tutor->setFocus(Qt::OtherFocusReason);
    }
    // Layers created above have no geometry yet, and the page gets no resize event merely because
    // children were added.
    layoutLayers();
}

void GuestWelcomePage::layoutLayers() {
    const QRect area = rect();
    for (QObject *child : children())
        if (auto *background = qobject_cast<TutorBackground *>(child))
            background->setGeometry(area);
    const auto centre = [](QWidget *panel, const QRect &in) {
        // Leaves at least 16 pixels on each side: if the maximum does not apply, an area 320 wide
        // gives a panel of 288 starting at x = 16.
        const int width = std::min(GuestTutorRecoveryPanel::kMaxWidth, in.width() - 32);
        // Wrapped text makes the height depend on the width. heightForWidth() returns -1 when a
        // widget has no such dependency, and the size hint is used then.
        const int height = panel->heightForWidth(width) > 0 ? panel->heightForWidth(width)
                                                            : panel->sizeHint().height();
        panel->setGeometry((in.width() - width) / 2, (in.height() - height) / 2, width, height);
    };
    if (_spinner) {
        const QSize size = _spinner->sizeHint();
        _spinner->setGeometry((area.width() - size.width()) / 2,
                              (area.height() - size.height()) / 2, size.width(), size.height());
    }
    if (_failed) {
        _failed->setGeometry(area);
        centre(_failedPanel, area);
    }
    if (_tutor) {
        _tutor->setGeometry(area);
        _cover->setGeometry(area);
        centre(_coverPanel, area);
        const QSize corner = _corner->sizeHint();
        // Below the tutor's own top bar, so neither covers the other.
        _corner->setGeometry(area.width() - corner.width() - Tokens::Space::kL, 64, corner.width(),
                             corner.height());
        // The order of the raises sets the stack: the cover goes above the tutor, then the corner
        // button above both.
        _cover->raise();
        _corner->raise();
    }
}

void GuestWelcomePage::resizeEvent(QResizeEvent *event) {
    // The layers sit in no layout, so they would keep their old geometry if they were not placed
    // again here.
    QWidget::resizeEvent(event);
    layoutLayers();
}

#include "moc_guest_welcome_page.cpp"
