/*
 * Lays out one roadmap step as a centred, scrollable column with a card, a start button and a text
 * link, and passes clicks on the two controls to the callbacks it was given. The constructor does
 * all the building: it reads the step and the theme there and keeps neither, so showing another
 * step or theme takes a new view. Afterwards setBusy switches the two controls on and off
 * together.
 */
#include "roadmap/ui/roadmap_probe_view.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "roadmap/ui/roadmap_painted.h"
#include "roadmap/ui/roadmap_style.h"

using namespace Qt::StringLiterals;
namespace S = RoadmapStyle;

RoadmapProbeView::RoadmapProbeView(const RoadmapStep &first, bool dark,
                                   std::function<void()> onStart,
                                   std::function<void()> onChooseLevel, QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"roadmapProbeView"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width and may grow taller than it, so scrolling is vertical
    // only.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(24, 48, 24, 96);
    auto *column = new QWidget;
    // The column's stretch of 100 against 1 on either side gives it nearly all the width until it
    // meets this cap; what is left then goes to the sides in equal parts. In a content 1048 wide,
    // 1000 remain inside the margins: 520 for the column and 240 on each side.
    column->setMaximumWidth(S::kProbeWidth);
    centring->addStretch(1);
    centring->addWidget(column, 100);
    centring->addStretch(1);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Together with the stretch at the end this centres the stack in a tall window; in a low one
    // both shrink to nothing and the area scrolls.
    layout->addStretch(1);

    auto *sparkle = new QLabel;
    sparkle->setPixmap(Icons::make(Icon::autoAwesome, S::kViolet, 48).pixmap(48, 48));
    layout->addWidget(sparkle, 0, Qt::AlignHCenter);
    auto *title =
        makeText(Transloco::tr("roadmap.probe.title"), display(30, 700), S::textStrong(dark));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QFont italic = sans(16, 500);
    italic.setItalic(true);
    auto *subtitle = makeText(Transloco::tr("roadmap.probe.subtitle"), italic, S::textBody(dark));
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle);
    layout->addSpacing(10);

    auto *card = new RoundedFrame(glassLook(dark, S::kCardRadius));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(26, 24, 26, 26);
    cardLayout->setSpacing(10);
    auto *stepTitle = makeText(first.title, display(20, 700), S::textStrong(dark));
    stepTitle->setObjectName(u"probeStepTitle"_s);
    cardLayout->addWidget(stepTitle);
    cardLayout->addWidget(makeText(first.description, sans(15, 500), S::textBody(dark)));
    cardLayout->addSpacing(8);
    PillButton::Look look;
    look.gradientStart = S::kActionStart;
    look.gradientEnd = S::kActionEnd;
    look.foreground = Tokens::kWhite;
    look.glow = true;
    look.height = 54;
    look.fontSize = 15;
    _start = new PillButton(Transloco::tr("roadmap.probe.start"), Icon::playArrow, look);
    _start->setObjectName(u"probeStartButton"_s);
    // The lambda holds its own copy of the callback, so the caller's may go away. An empty one
    // makes the click do nothing.
    connect(_start, &QAbstractButton::clicked, this, [onStart] {
        if (onStart) guardSlot(u"RoadmapPage", onStart);
    });
    cardLayout->addWidget(_start);
    layout->addWidget(card);

    _manual = new QPushButton(Transloco::tr("roadmap.probe.manual_link"));
    _manual->setObjectName(u"probeManualLink"_s);
    _manual->setFlat(true);
    _manual->setCursor(Qt::PointingHandCursor);
    QFont underlined = sans(14, 600);
    underlined.setUnderline(true);
    _manual->setFont(underlined);
    const QColor link = dark ? QColor(0xC7, 0xD2, 0xFE) : S::kCurrentIndigo;
    // The disabled colour needs the HexArgb form, because a plain name() leaves out the alpha and
    // the link would look the same on and off.
    _manual->setStyleSheet(
        u"QPushButton { border: none; background: transparent; color: %1; "
        u"padding: 8px; } QPushButton:disabled { color: %2; }"_s.arg(
            link.name(), withOpacity(link, 0.4).name(QColor::HexArgb)));
    connect(_manual, &QPushButton::clicked, this, [onChooseLevel] {
        if (onChooseLevel) guardSlot(u"RoadmapPage", onChooseLevel);
    });
    layout->addWidget(_manual, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    scroll->setWidget(content);
    // QScrollArea::setWidget turns the background fill on, so it has to be switched off again
    // after that call.
    content->setAutoFillBackground(false);
}

// Disabled Qt buttons emit no clicked signal on a press, so neither callback starts from the view
// until this is called with false.
void RoadmapProbeView::setBusy(bool busy) {
    _start->setEnabled(!busy);
    _manual->setEnabled(!busy);
}

#include "moc_roadmap_probe_view.cpp"
