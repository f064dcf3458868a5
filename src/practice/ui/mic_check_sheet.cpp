/*
 * Builds the microphone check and the button that opens it. The static open makes an audio input
 * from the source, hands it to a new sheet and wraps that in a glass panel inside a window
 * overlay. The sheet lays out its parts, connects to its probe and starts it last; the probe's
 * levels feed the meter, and its answer decides whether the meter or the blocked notice is shown.
 * The closing button reaches the overlay through a shared holder, because the overlay is created
 * after the sheet.
 */
#include "practice/ui/mic_check_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/ui/coach_tour.h"
#include "practice/mic_level_probe.h"
#include "practice/ui/practice_controls.h"
#include "ui/glass_container.h"
#include "ui/mic_level_meter.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/vamu_button.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;
namespace C = PracticeColors;

namespace {

QLabel *iconLabel(Icon icon, const QColor &colour, int size) {
    auto *label = new QLabel;
    label->setPixmap(Icons::make(icon, colour, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// The short bar at the top of the sheet. It only paints; its corner radius of 2 is half its height
// of 4, which makes the ends fully round.
class DragHandle final : public QWidget {
public:
    explicit DragHandle(bool dark) : _dark(dark) { setFixedSize(40, 4); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_dark ? withOpacity(Tokens::kWhite, 0.3) : QColor(0xCB, 0xD5, 0xE1));
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    bool _dark;
};

}  // namespace

// A text such as "Plug it in\n\n  Pick it  " gives two entries, "Plug it in" and "Pick it". An
// empty text gives an empty list, and the sheet then shows no rows under its heading.
QStringList MicCheckSheet::linesOf(const QString &text) {
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines.append(trimmed);
    }
    return lines;
}

// Widgets are created without a parent here and get one when their layout is attached to the
// sheet. The probe is a child from the start, so it lives exactly as long as the sheet does.
MicCheckSheet::MicCheckSheet(std::unique_ptr<IAudioInput> input, bool dark,
                             std::function<void()> onDone, QWidget *parent)
    : QWidget(parent), _probe(new MicLevelProbe(std::move(input), this)) {
    setObjectName(u"micCheckSheet"_s);
    const QColor strong = C::text(dark);
    const QColor body = dark ? withOpacity(Tokens::kWhite, 0.74) : QColor(0x47, 0x52, 0x6E);
    const QColor accent = Theme::current().primary;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(new DragHandle(dark), 0, Qt::AlignHCenter);

    auto *title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(iconLabel(Icon::mic, accent, 24));
    title->addWidget(makePracticeLabel(Transloco::tr("mic_check.title"), 20, 700, strong), 1);
    column->addLayout(title);

    _blocked = new QWidget;
    _blocked->setObjectName(u"micBlockedNotice"_s);
    // The selector names this one widget, so the border and background are not repeated on the
    // labels inside it. The colours are written with HexArgb because the default form of name()
    // drops the alpha.
    _blocked->setStyleSheet(
        u"#micBlockedNotice { background: %1; border: 1px solid %2; "
        u"border-radius: 14px; }"_s.arg(
            withOpacity(C::kAmber, dark ? 0.18 : 0.12).name(QColor::HexArgb),
            withOpacity(C::kAmber, 0.45).name(QColor::HexArgb)));
    auto *blockedRow = new QHBoxLayout(_blocked);
    blockedRow->setContentsMargins(14, 12, 14, 12);
    blockedRow->setSpacing(10);
    blockedRow->addWidget(iconLabel(Icon::micOff, C::kAmber, 22), 0, Qt::AlignTop);
    blockedRow->addWidget(makePracticeLabel(Transloco::tr("mic_check.blocked"), 14, 500, strong),
                          1);
    // Hidden explicitly, so showing the sheet does not show the notice along with it. Until the
    // probe answers, the meter section is what the learner sees.
    _blocked->hide();
    column->addWidget(_blocked);

    _meterSection = new QWidget;
    _meterSection->setObjectName(u"micMeterSection"_s);
    auto *meterColumn = new QVBoxLayout(_meterSection);
    meterColumn->setContentsMargins(0, 4, 0, 4);
    meterColumn->setSpacing(6);
    auto *meter = new MicLevelMeter({9, accent, 150, 44});
    // Levels go straight from the probe's signal to the meter; the sheet itself takes no part in
    // it.
    meter->subscribe(_probe, &MicLevelProbe::level);
    meterColumn->addWidget(meter, 0, Qt::AlignHCenter);
    auto *caption = makePracticeLabel(Transloco::tr("mic_check.input_level"), 13, 700, strong);
    caption->setAlignment(Qt::AlignCenter);
    meterColumn->addWidget(caption);
    auto *hint = makePracticeLabel(Transloco::tr("mic_check.hint"), 13, 400, body);
    hint->setAlignment(Qt::AlignCenter);
    meterColumn->addWidget(hint);
    column->addWidget(_meterSection);

    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: %1;"_s.arg(
        (dark ? withOpacity(Tokens::kWhite, 0.12) : QColor(0xE2, 0xE8, 0xF0))
            .name(QColor::HexArgb)));
    column->addWidget(divider);
    column->addWidget(makePracticeLabel(Transloco::tr("mic_check.fix_title"), 15, 700, strong));
    _lines = new QWidget;
    _lines->setObjectName(u"micTroubleshooting"_s);
    auto *lines = new QVBoxLayout(_lines);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    for (const QString &line : linesOf(Transloco::tr("mic_check.desktop_body"))) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(iconLabel(Icon::chevronRight, accent, 18), 0, Qt::AlignTop);
        auto *text = makePracticeLabel(line, 14, 400, body);
        // The name tells these labels apart from the icon labels beside them, and
        // troubleshootingLines finds them by it.
        text->setObjectName(u"micTroubleshootingLine"_s);
        row->addWidget(text, 1);
        lines->addLayout(row);
    }
    column->addWidget(_lines);

    _done = new VamuButton(Transloco::tr("mic_check.done"), VamuButton::Variant::Filled);
    _done->setObjectName(u"micCheckDone"_s);
    _done->setAccent(accent);
    // The callback is moved into the connection, so it lives as long as the button. An empty one
    // makes the click do nothing.
    connect(_done, &QAbstractButton::clicked, this, [onDone = std::move(onDone)] {
        guardSlot(u"MicLevelProbe", [&] {
            if (onDone) onDone();
        });
    });
    column->addWidget(_done, 0, Qt::AlignRight);

    connect(_probe, &MicLevelProbe::answered, this,
            [this](bool granted) { guardSlot(u"MicLevelProbe", [&] { answered(granted); }); });
    // Comes last, so an answer given at once finds both sections built and the connection in
    // place.
    _probe->begin();
}

// The body runs before the base class deletes the children, so the probe and the meter it feeds
// both still exist during dispose.
MicCheckSheet::~MicCheckSheet() { _probe->dispose(); }

// The notice and the meter section are never left visible together: each answer shows one and
// hides the other. A repeated answer simply replaces the earlier one.
void MicCheckSheet::answered(bool granted) {
    _granted = granted;
    _blocked->setVisible(!granted);
    _meterSection->setVisible(granted);
}

// Asks for the explicit hidden flag, because isVisible would also be false while the sheet itself
// is not on screen.
bool MicCheckSheet::showsBlockedNotice() const { return !_blocked->isHidden(); }

// Reads the texts back from the labels, in the order the rows were added, rather than from a
// stored copy.
QStringList MicCheckSheet::troubleshootingLines() const {
    QStringList lines;
    for (const QLabel *label : _lines->findChildren<QLabel *>(u"micTroubleshootingLine"_s))
        lines.append(label->text());
    return lines;
}

// Returns null, with nothing opened, when the source has no factory or the factory yields no
// input. The tour has already been dismissed by then.
WindowOverlay *MicCheckSheet::open(QWidget *context, const AudioInputSource &source, bool dark) {
    CoachTourMixin::dismissActiveTour();
    // The sheet's callback needs an overlay that does not exist yet, so both share this holder and
    // it is filled in before the overlay opens. The QPointer turns null when the overlay is
    // deleted, and a late click then does nothing.
    auto holder = std::make_shared<QPointer<WindowOverlay>>();
    std::unique_ptr<IAudioInput> input = source.make ? source.make() : nullptr;
    if (!input) return nullptr;
    auto *sheet = new MicCheckSheet(std::move(input), dark, [holder] {
        if (*holder) (*holder)->close();
    });
    GlassLook look;
    // Rounded because QMargins holds whole pixels. The bottom padding grows by this corner radius
    // on top of the normal spacing.
    const int sunk = qRound(FrameTokens::Sheet::kRadius);
    look.padding = QMargins(Tokens::Space::kXl, Tokens::Space::kM, Tokens::Space::kXl,
                            Tokens::Space::kXl + sunk);
    look.borderRadius = FrameTokens::Sheet::kRadius;
    look.color = dark ? QColor(0x1A, 0x22, 0x3A) : Tokens::kWhite;
    look.borderColor = Theme::colors().borderSubtle;
    look.boxShadow = Theme::colors().shadowElevated;
    auto *panel = new GlassContainer(sheet, look);
    auto *overlay = new WindowOverlay(context, WindowOverlay::Placement::BottomSheet, panel);
    overlay->setObjectName(u"micCheckOverlay"_s);
    overlay->setScrimOpacity(FrameTokens::Drawer::kScrimOpacity);
    *holder = overlay;
    overlay->open();
    // Focus moves once the overlay is open, so keyboard users begin on the button that closes the
    // sheet.
    sheet->_done->setFocus(Qt::OtherFocusReason);
    return overlay;
}

// Keeps its own source, from which each click has open make a new input, so one sheet's input is
// not reused by the next.
MicHelpButton::MicHelpButton(AudioInputSource source, bool dark, QWidget *parent)
    : QWidget(parent), _source(std::move(source)), _dark(dark) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _button = new VamuButton(Transloco::tr("mic_check.button"), VamuButton::Variant::Text);
    _button->setObjectName(u"micHelpButton"_s);
    _button->setIcon(Icon::help);
    _button->setAccent(dark ? withOpacity(Tokens::kWhite, 0.8) : QColor(0x47, 0x52, 0x6E));
    row->addWidget(_button);
    connect(_button, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"MicLevelProbe", [this] { MicCheckSheet::open(this, _source, _dark); });
    });
}

#include "moc_mic_check_sheet.cpp"
