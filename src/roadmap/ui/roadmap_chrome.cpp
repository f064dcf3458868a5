/*
 * Draws what surrounds the roadmap: the page's backdrop, the loading face with its rotating texts,
 * and the floating bar at the bottom. For the backdrop, modeFor() names a mode and setMode()
 * stores it; its own paint event and the views that borrow its picture both go through
 * paintBackdrop(), which holds one scaled image for the current size and theme. The rotating texts
 * keep no position of their own: message and opacity are worked out from the elapsed time at each
 * paint. The loading view and the bar receive theme and callbacks at construction and offer no way
 * to change them later.
 */
#include "roadmap/ui/roadmap_chrome.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/slot_guard.h"
#include "roadmap/ui/roadmap_painted.h"
#include "roadmap/ui/roadmap_style.h"
#include "ui/image_cache.h"
#include "ui/painting/box_shadow.h"
#include "ui/style/theme.h"
#include "ui/stylish_spinner.h"
#include "ui/top_fade_artwork_background.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace S = RoadmapStyle;

namespace {

// The pale lavender behind the landscape artwork.
GradientToken lavenderGradient() {
    // Both points have x = 0, so the colour changes from top to bottom only, ending slightly
    // lighter than it began.
    GradientToken token;
    token.begin = {0, -1};
    token.end = {0, 1};
    token.stops = {{0, QColor(0xEE, 0xEC, 0xFD)}, {1, QColor(0xF7, 0xF5, 0xFF)}};
    return token;
}

}  // namespace

// --- RoadmapBackdrop -----------------------------------------------------------------------

RoadmapBackdrop::RoadmapBackdrop(QWidget *parent) : QWidget(parent) {
    setObjectName(u"roadmapBackdrop"_s);
    // Only its painting is borrowed; it stays hidden, sized like the backdrop.
    _artwork =
        new TopFadeArtworkBackground(u":/res/roadmap_bg_landscape.png"_s, lavenderGradient(), this);
    _artwork->hide();
}

// Width counts only in the light theme. With the minimum of 768, a light window 1024 wide gets the
// artwork even inside the web frame; a dark one of that width gets nothing inside the frame and
// the mobile picture outside it, and so does a light one 500 wide.
RoadmapBackdrop::Mode RoadmapBackdrop::modeFor(bool dark, int windowWidth, bool inWebFrame) {
    if (!dark && windowWidth >= S::kArtworkMinWidth) return Mode::artwork;
    return inWebFrame ? Mode::none : Mode::mobile;
}

void RoadmapBackdrop::setMode(Mode mode, bool dark) {
    // The members start as none and light, so a first call with those values does nothing and
    // leaves the opaque attribute at its default, off.
    if (mode == _mode && dark == _dark) return;
    _mode = mode;
    _dark = dark;
    // The artwork and the mobile picture cover every pixel: what lies beneath (the window's
    // own background) need not be painted first on every scrolled frame.
    setAttribute(Qt::WA_OpaquePaintEvent, mode != Mode::none);
    update();
}

// No layout manages the hidden artwork, so it has to be given the new size by hand.
void RoadmapBackdrop::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _artwork->resize(event->size());
}

// The area is in the backdrop's own coordinates. The method is const, so the scaled picture and
// the size and theme it belongs to are mutable members, refreshed here on demand.
void RoadmapBackdrop::paintBackdrop(QPainter &painter, const QRect &area) const {
    switch (_mode) {
        case Mode::none:
            return;
        case Mode::artwork:
            _artwork->paintBackdrop(painter, area);
            return;
        case Mode::mobile:
            break;
    }
    const QColor base = _dark ? S::kDarkSlate : Tokens::kWhite;
    // Scrolling changes neither size nor theme, so those frames skip this block and go straight to
    // the copy at the end.
    if (_scaledFor != size() || _scaledDark != _dark || _scaled.isNull()) {
        // Size and theme both change the pixels, so both belong in the key, for example
        // roadmap-mobile:dark/390x844.
        const QString key = QStringLiteral("roadmap-mobile:%1/%2x%3")
                                .arg(_dark ? u"dark" : u"light")
                                .arg(width())
                                .arg(height());
        const QSize target = size();
        // The picture over its base colour, composed once without an alpha channel: every
        // scrolled frame copies it line by line instead of filling and blending the window.
        _scaled = cachedDerivedImage(key, [&] {
            // Decoded only for the mobile background and its theme: each picture takes some
            // megabytes once decoded, which the artwork and the wide frame never need.
            const QImage source = cachedImage(_dark ? u":/res/roadmap_page_bg_dark.png"_s
                                                    : u":/res/roadmap_page_bg_light.png"_s);
            // If the picture can't be loaded, a plain sheet of the base colour takes its place.
            // The mobile mode must still fill every pixel, since setMode() told Qt that nothing
            // needs painting beneath it.
            if (source.isNull()) {
                QImage plain(target, QImage::Format_RGB32);
                plain.fill(base);
                return plain;
            }
            // Scaled until it covers the target, with the overhang cut equally on both sides. A
            // 1000x2000 picture for a 400x600 window becomes 400x800, and the offset (600 - 800) /
            // 2 = -100 drops 100 rows at the top and 100 at the bottom.
            const QImage scaled =
                source.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            QImage composed(target, QImage::Format_RGB32);
            composed.fill(base);
            QPainter composer(&composed);
            composer.drawImage(QPoint((target.width() - scaled.width()) / 2,
                                      (target.height() - scaled.height()) / 2),
                               scaled);
            // Painting ends before the image is handed out, so no painter is still active on it.
            composer.end();
            return composed;
        });
        _scaledFor = size();
        _scaledDark = _dark;
    }
    // The image is as large as the widget, so the same rectangle serves as source and destination
    // and nothing is scaled here.
    painter.drawImage(area.topLeft(), _scaled, area);
}

void RoadmapBackdrop::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    paintBackdrop(painter, event->rect());
}

// --- FadingMessages ------------------------------------------------------------------------

FadingMessages::FadingMessages(QStringList messages, QColor color, QWidget *parent)
    : AnimatedWidget(parent), _messages(std::move(messages)), _color(color) {
    setObjectName(u"fadingMessages"_s);
    setFixedHeight(S::kLoadingTextHeight);
    QFont font = display(S::kMessageSize, 500);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    setFont(font);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize FadingMessages::sizeHint() const { return {280, S::kLoadingTextHeight}; }

// Expects a phase from 0 to 1: 0.25 gives 0.5, 0.6 gives 1 and 0.9 gives 0.5 again. The lower
// bound of 0 keeps a phase beyond 1 from turning negative.
qreal FadingMessages::opacityAt(qreal phase) {
    // Within one message's three seconds: in until half way, full until 80 %, then out.
    if (phase < 0.5) return phase / 0.5;
    if (phase < 0.8) return 1.0;
    return std::max(0.0, (1.0 - phase) / 0.2);
}

QString FadingMessages::currentMessage() const {
    // Also keeps the modulo below from dividing by zero.
    if (_messages.isEmpty()) return {};
    const qint64 cycle = (S::kMessageFade + S::kMessagePause).count();
    // With three seconds of fade and one of pause a cycle lasts 4000 ms: at 9000 ms, 9000 / 4000 =
    // 2 picks the third message. After the last one the modulo returns to the first.
    return _messages.at(static_cast<int>((elapsedMs() / cycle) % _messages.size()));
}

qreal FadingMessages::currentOpacity() const {
    if (Motion::reduced()) return 1.0;
    const qint64 cycle = (S::kMessageFade + S::kMessagePause).count();
    const qint64 within = elapsedMs() % cycle;
    // The pause comes at the end of the cycle, so the text is already invisible when
    // currentMessage() moves on to the next one.
    if (within >= S::kMessageFade.count()) return 0.0;
    return opacityAt(static_cast<qreal>(within) / S::kMessageFade.count());
}

void FadingMessages::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setOpacity(currentOpacity());
    painter.setPen(_color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, currentMessage());
}

// --- RoadmapLoadingView --------------------------------------------------------------------

const QStringList &RoadmapLoadingView::messages() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The order here is the order on screen.
    static const QStringList list{
        u"Curating your personalized path..."_s, u"Analysing your progress..."_s,
        u"Preparing your next challenge..."_s, u"Optimizing your learning route..."_s,
        u"Finding the best exercises for you..."_s};
    return list;
}

RoadmapLoadingView::RoadmapLoadingView(bool dark, std::function<void()> onDashboard,
                                       QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"roadmapLoadingView"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    auto *back = new VamuButton(u"Dashboard"_s, VamuButton::Variant::Text);
    back->setObjectName(u"dashboardButton"_s);
    back->setIcon(Icon::arrowBack);
    back->setAccent(S::textStrong(dark));
    connect(back, &QAbstractButton::clicked, this, [onDashboard] {
        if (onDashboard) guardSlot(u"RoadmapPage", onDashboard);
    });
    outer->addWidget(back, 0, Qt::AlignLeft | Qt::AlignTop);
    outer->addStretch(1);

    RoundedFrame::Look look = glassLook(dark, S::kCardRadius);
    auto *card = new RoundedFrame(look);
    card->setFixedWidth(S::kLoadingCardWidth);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 36, 28, 28);
    column->setSpacing(20);
    column->addWidget(
        new StylishSpinner(Tokens::Spinner::kRoadmapSize, S::kCurrentIndigo, S::kViolet), 0,
        Qt::AlignHCenter);
    column->addWidget(new FadingMessages(messages(), S::textStrong(dark)));
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    // The two stretches share the free height equally. These 48 pixels are taken from it first, so
    // the card sits 24 pixels higher than it would without them.
    outer->addSpacing(48);
}

// --- RoadmapBottomNav ----------------------------------------------------------------------

RoadmapBottomNav::RoadmapBottomNav(bool dark, std::function<void()> onHome,
                                   std::function<void()> onSettings,
                                   std::function<void()> onOffline, QWidget *parent)
    : QWidget(parent), _dark(dark) {
    setObjectName(u"roadmapBottomNav"_s);
    // The 16 extra pixels lie below the bar and leave room for its shadow; the row's bottom margin
    // of 16 keeps the buttons out of them.
    setFixedHeight(S::kBottomBarHeight + 16);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 16);
    const QColor iconColor = S::textStrong(dark);
    // Used only during construction, so capturing by reference is fine here. The click handler
    // outlives the constructor and therefore holds its own copy of the action.
    const auto item = [&](Icon icon, const QString &name, const QString &label,
                          std::function<void()> action) {
        auto *button = new QToolButton;
        button->setObjectName(name);
        button->setAccessibleName(label);
        button->setToolTip(label);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(Icons::make(icon, iconColor, S::kBottomBarIcon));
        button->setIconSize({S::kBottomBarIcon, S::kBottomBarIcon});
        button->setMinimumSize(72, S::kBottomBarHeight - 8);
        button->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
        connect(button, &QToolButton::clicked, this, [action] {
            if (action) guardSlot(u"RoadmapPage", action);
        });
        row->addStretch(1);
        row->addWidget(button);
        row->addStretch(1);
    };
    item(Icon::home, u"homeButton"_s, u"Dashboard"_s, std::move(onHome));
    // Without an offline callback the button isn't created at all, whereas home and settings are
    // always there and check their callback on the click. The stretches around each button spread
    // two or three of them evenly.
    if (onOffline)
        item(Icon::cloudDownload, u"offlineButton"_s, u"Offline content"_s, std::move(onOffline));
    item(Icon::settings, u"settingsButton"_s, u"Settings"_s, std::move(onSettings));
}

void RoadmapBottomNav::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The painter passed to the lambda draws the still picture, not the widget directly, so what
    // is drawn here should depend only on size and theme.
    _still.draw(painter, *this, 0, [&](QPainter &still) {
        still.setRenderHint(QPainter::Antialiasing);
        const QRectF bar(0, 0, width(), S::kBottomBarHeight);
        BoxShadow::paint(
            still, bar, S::kBottomBarRadius,
            {ShadowToken{withOpacity(Tokens::kBlack, _dark ? 0.35 : 0.10), {0, 8}, 24, 0}});
        // The half-pixel inset puts the one-pixel outline fully inside the bar instead of across
        // its edge. The fill is about 90 % opaque, so a little of the page shows through.
        still.setPen(QPen(S::glassBorder(_dark), 1));
        still.setBrush(_dark ? QColor(0x1E, 0x29, 0x3B, 0xE6) : QColor(0xFF, 0xFF, 0xFF, 0xE6));
        still.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), S::kBottomBarRadius,
                              S::kBottomBarRadius);
    });
}

#include "moc_roadmap_chrome.cpp"
