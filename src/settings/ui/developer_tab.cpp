/*
 * Shows the developer tools as a scrolling page of rows that paint themselves. A click calls
 * DeveloperTools directly, or first goes through confirm() for the two actions that ask before
 * they run. Results come back separately through the notice signal and end as a snack bar in
 * showNotice(). The page has a compact and a wide form; followWidth() watches the window and has
 * build() make the page anew when the form changes. The rows keep a plain pointer to the tools
 * object, so it must outlive the tab.
 */
#include "settings/ui/developer_tab.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/coach/coach_marks.h"
#include "frame/i18n/transloco.h"
#include "settings/settings_page_rules.h"
#include "settings/ui/settings_page_kit.h"
#include "ui/alert_dialog.h"
#include "ui/snack_bar.h"
#include "ui/style/theme.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kDeveloperTabComponent = u"DeveloperTab";

namespace Accent {
// Kept as plain numbers so that they can be constexpr. QColor::fromRgb() turns them into opaque
// colours where they are used.
constexpr QRgb kRed = 0xFFEF4444;
constexpr QRgb kOrange = 0xFFF97316;
constexpr QRgb kGreen = 0xFF22C55E;
constexpr QRgb kTeal = 0xFF14B8A6;
constexpr QRgb kBlue = 0xFF3B82F6;
constexpr QRgb kVioletLight = 0xFF7C3AED;
constexpr QRgb kVioletDark = 0xFFA78BFA;
constexpr QRgb kSuccess = 0xFF24B07E;
}  // namespace Accent

// The settings screen's default accent.
QColor violet() {
    return QColor::fromRgb(Theme::isDark() ? Accent::kVioletDark : Accent::kVioletLight);
}

// The measurements of a row in pixels. minimumSizeHint(), heightForWidth() and paintEvent() all
// work from them, so a change here moves the drawing and the space reserved for it together.
struct RowMetrics {
    int padding;
    int square;
    int glyph;
    int titleSize;
    int subtitleSize;
    static constexpr int kGap = 14;
    static constexpr int kChevron = 20;
    static constexpr int kTitleGap = 4;
    static constexpr int kRadius = 16;
    static constexpr int kSquareRadius = 10;
    // The tint of the icon's square: the accent at 12 %.
    static constexpr float kTintAlpha = 0.12f;
};

RowMetrics metricsFor(bool compact) {
    return compact ? RowMetrics{12, 36, 20, 14, 12} : RowMetrics{16, 44, 24, 16, 13};
}

// Measuring and painting both get their fonts here. If they differed, a title could wrap in one
// and not in the other, and the row's height would be wrong.
QFont sizedFont(const QWidget *widget, int pixelSize, int weight) {
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

QWidget *sectionHeader(const QString &text, bool compact) {
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *bar = new QFrame;
    bar->setFixedSize(4, compact ? 16 : 18);
    bar->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(violet().name()));
    row->addWidget(bar);
    auto *label = settingsText(text.toUpper(), compact ? 12 : 13, 700);
    QFont font = label->font();
    // Letter spacing is set on a copy of the label's font, which then has to be handed back with
    // setFont() to take effect.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    row->addWidget(label, 1);
    return header;
}

}  // namespace

// --- row -------------------------------------------------------------------------------

DeveloperToolRow::DeveloperToolRow(Icon icon, const QColor &accent, const QString &title,
                                   const QString &subtitle, bool compact, QWidget *parent)
    : QAbstractButton(parent),
      _icon(icon),
      _accent(accent),
      _subtitle(subtitle),
      _compact(compact) {
    // The title is stored as the button's own text, and measuring and painting read it back
    // through text(). The subtitle has no such place in QAbstractButton and lives in _subtitle.
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Tells the layout to ask heightForWidth(). Without this flag a row in a narrow window would
    // keep the height of its size hint, and wrapped lines would not fit.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize DeveloperToolRow::sizeHint() const {
    // A nominal width, used only to work out a matching height; the Expanding policy lets the row
    // grow beyond it.
    const int width = 480;
    return {width, heightForWidth(width)};
}

QSize DeveloperToolRow::minimumSizeHint() const {
    const RowMetrics m = metricsFor(_compact);
    // Leaves 60 pixels for the text. The wide form comes to 32 + 44 + 28 + 20 + 60 = 184 by 76,
    // the compact form to 24 + 36 + 28 + 20 + 60 = 168 by 60.
    return {m.padding * 2 + m.square + RowMetrics::kGap * 2 + RowMetrics::kChevron + 60,
            m.padding * 2 + m.square};
}

int DeveloperToolRow::heightForWidth(int width) const {
    const RowMetrics m = metricsFor(_compact);
    // What remains for the text after paddings, icon square, two gaps and chevron: a wide row of
    // 480 leaves 480 - 32 - 44 - 28 - 20 = 356. The floor of 40 keeps the wrapping width positive
    // for very small widths.
    const int textWidth = std::max(
        40, width - m.padding * 2 - m.square - RowMetrics::kGap * 2 - RowMetrics::kChevron);
    const QFontMetrics title(sizedFont(this, m.titleSize, 600));
    const QFontMetrics subtitle(sizedFont(this, m.subtitleSize, 400));
    // The rectangle's height of 10'000 is only there to be out of the way; the width alone decides
    // where the lines break.
    const int titleHeight =
        title.boundingRect(QRect(0, 0, textWidth, 10'000), Qt::TextWordWrap, text()).height();
    const int subtitleHeight =
        subtitle.boundingRect(QRect(0, 0, textWidth, 10'000), Qt::TextWordWrap, _subtitle).height();
    // The icon square sets the least height. In the wide form, texts of 19 and 16 need 39 with
    // their gap, less than 44, so the row is 76 high; a subtitle of 32 needs 55 and makes it 87.
    return m.padding * 2 + std::max(m.square, titleHeight + RowMetrics::kTitleGap + subtitleHeight);
}

void DeveloperToolRow::paintEvent(QPaintEvent *) {
    const SettingsPalette palette = SettingsPalette::of();
    const RowMetrics m = metricsFor(_compact);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Lays a box out from the leading edge.
    const auto lead = [&](qreal x, qreal y, qreal w, qreal h) {
        // In a right-to-left layout the box is mirrored within the row. With a width of 480, a box
        // at 16 that is 44 wide moves to 480 - 16 - 44 = 420.
        return rtl ? QRectF(width() - x - w, y, w, h) : QRectF(x, y, w, h);
    };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is one pixel wide and centred on its path. Moving the path in by half a pixel
    // keeps the line inside the widget and on whole pixels.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = palette.cardBg();
    // The factor is a percentage: 140 brightens the card clearly on the dark theme, while 103 is a
    // slight change on the light one.
    if (isDown() || underMouse()) fill = fill.lighter(palette.dark ? 140 : 103);
    painter.setPen(QPen(palette.cardBorder(), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, RowMetrics::kRadius, RowMetrics::kRadius);

    const QRectF square = lead(m.padding, (height() - m.square) / 2.0, m.square, m.square);
    QColor tint = _accent;
    tint.setAlphaF(RowMetrics::kTintAlpha);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(square, RowMetrics::kSquareRadius, RowMetrics::kSquareRadius);
    // Centres the glyph in its square: (44 - 24) / 2 = 10 on each side in the wide form, (36 - 20)
    // / 2 = 8 in the compact one.
    const qreal inset = (m.square - m.glyph) / 2.0;
    Icons::paint(painter, _icon, square.adjusted(inset, inset, -inset, -inset), _accent,
                 layoutDirection());

    // Counted from the leading edge like the other positions, and mirrored only when lead() is
    // applied. In a wide row of 480 this is 444, which puts the chevron at 16 from the left in a
    // right-to-left layout.
    const qreal chevronX = width() - m.padding - RowMetrics::kChevron;
    Icons::paint(painter, Icon::chevronRight,
                 lead(chevronX, (height() - RowMetrics::kChevron) / 2.0, RowMetrics::kChevron,
                      RowMetrics::kChevron),
                 palette.textMuted(), layoutDirection());

    const qreal textX = m.padding + m.square + RowMetrics::kGap;
    // Must come to the same width as in heightForWidth(), or the lines break differently from what
    // was measured. For a wide row of 480 it is 444 - 14 - 74 = 356, as there.
    const qreal textWidth = chevronX - RowMetrics::kGap - textX;
    const QFont titleFont = sizedFont(this, m.titleSize, 600);
    const QFont subtitleFont = sizedFont(this, m.subtitleSize, 400);
    const int align = Qt::TextWordWrap | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const int titleHeight = QFontMetrics(titleFont)
                                .boundingRect(QRect(0, 0, int(textWidth), 10'000), align, text())
                                .height();
    const int subtitleHeight =
        QFontMetrics(subtitleFont)
            .boundingRect(QRect(0, 0, int(textWidth), 10'000), align, _subtitle)
            .height();
    // Centres title and subtitle as one block. In a row 76 high, a block of 39 starts at 18.5.
    const qreal top = (height() - (titleHeight + RowMetrics::kTitleGap + subtitleHeight)) / 2.0;
    painter.setFont(titleFont);
    painter.setPen(palette.textPrimary());
    painter.drawText(lead(textX, top, textWidth, titleHeight), align, text());
    painter.setFont(subtitleFont);
    painter.setPen(palette.textMuted());
    painter.drawText(
        lead(textX, top + titleHeight + RowMetrics::kTitleGap, textWidth, subtitleHeight), align,
        _subtitle);
}

// --- tab -------------------------------------------------------------------------------

DeveloperTab::DeveloperTab(DeveloperTools &tools, QWidget *parent)
    : QWidget(parent), _tools(tools) {
    setObjectName(u"developerTab"_s);
    auto *outer = new QVBoxLayout(this);
    // This layout has to be in place before build() runs, which adds the page through layout().
    outer->setContentsMargins(0, 0, 0, 0);
    connect(&_tools, &DeveloperTools::notice, this, [this](const DeveloperNotice &notice) {
        guardSlot(kDeveloperTabComponent, [&] { showNotice(notice); });
    });
    // The tab may not be in its final window yet, so its width says nothing. The wide form is the
    // starting point, and showEvent() corrects it if needed.
    build(false);
}

void DeveloperTab::showEvent(QShowEvent *) { followWidth(); }

void DeveloperTab::resizeEvent(QResizeEvent *) { followWidth(); }

void DeveloperTab::followWidth() {
    // The window's width decides and not the tab's own, so the form does not depend on how much
    // room the surrounding layout gives the tab.
    const bool compact = SettingsRules::isCompact(window()->width());
    // Resize events come in quick succession while a window is dragged; the page is rebuilt only
    // when the form really changes.
    if (compact != _compact) build(compact);
}

void DeveloperTab::build(bool compact) {
    QWidget *focused = QApplication::focusWidget();
    const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    _compact = compact;
    if (_page) {
        // A hidden widget takes no room in a layout, so the old page does not share the tab with
        // the new one while it waits for its deletion. That is deferred because the rebuild may
        // start from inside an event.
        _page->hide();
        _page->deleteLater();
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"developerTabScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    const int margin = compact ? 16 : 24;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);

    bool firstSection = true;
    bool firstRow = true;
    // Starts a group of rows. The space goes before each section except the first, and firstRow is
    // set again so that the row after a heading gets the heading's 16 pixels and not another 12.
    const auto section = [&](const char *key) {
        if (!firstSection) column->addSpacing(24);
        firstSection = false;
        firstRow = true;
        column->addWidget(sectionHeader(Transloco::tr(key), compact));
        column->addSpacing(16);
    };
    // Adds one row and ties its click to the action. The object name identifies the row within the
    // page, so it must be different for each one.
    const auto row = [&](const QString &name, Icon icon, const QColor &accent, const QString &title,
                         const QString &subtitle, std::function<void()> action) {
        if (!firstRow) column->addSpacing(12);
        firstRow = false;
        auto *button = new DeveloperToolRow(icon, accent, title, subtitle, compact);
        button->setObjectName(name);
        // The action moves into the connection and lives there as long as the row does, since the
        // parameter is gone once this helper returns.
        connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
            guardSlot(kDeveloperTabComponent, [&] { action(); });
        });
        column->addWidget(button);
    };
    DeveloperTools *tools = &_tools;
    // Returns a function that runs at the click, long after build() has ended. It therefore holds
    // its own copy of the values and of the pointer, and no reference to a local. The tours helper
    // below does the same with its ids.
    const auto preset = [tools](DeveloperPreset values) {
        return [tools, values] { tools->loadPreset(values); };
    };
    const auto tours = [tools](QStringList ids) {
        return [tools, ids] { tools->resetTours(ids); };
    };

    section("settings.developer.test_data");
    row(u"devSetGermanA1"_s, Icon::person, violet(),
        Transloco::tr("settings.developer.set_german_a1"),
        Transloco::tr("settings.developer.set_german_a1_sub"), preset(DeveloperPreset::germanA1()));
    row(u"devSetSpanishC1"_s, Icon::person, violet(),
        Transloco::tr("settings.developer.set_spanish_c1"),
        Transloco::tr("settings.developer.set_spanish_c1_sub"),
        preset(DeveloperPreset::spanishC1()));

    section("settings.developer.onboarding_state");
    // This row and the one for deleting the roadmap open a confirmation first; the other rows act
    // at once.
    row(u"devResetOnboarding"_s, Icon::autorenew, QColor::fromRgb(Accent::kRed),
        Transloco::tr("settings.developer.reset_onboarding"),
        Transloco::tr("settings.developer.reset_onboarding_sub"),
        [this] { confirmOnboardingReset(); });
    row(u"devClearListeningCache"_s, Icon::headset, QColor::fromRgb(Accent::kOrange),
        Transloco::tr("settings.developer.clear_listening_cache"),
        Transloco::tr("settings.developer.clear_listening_cache_sub"),
        [tools] { tools->clearListeningCache(); });

    section("settings.developer.roadmap_maintenance");
    row(u"devDeleteRoadmap"_s, Icon::deleteIcon, QColor::fromRgb(Accent::kRed),
        Transloco::tr("settings.developer.delete_roadmap"),
        Transloco::tr("settings.developer.delete_roadmap_sub"),
        [this] { confirmRoadmapDeletion(); });
    row(u"devUnlockCurrentStep"_s, Icon::lockOutline, QColor::fromRgb(Accent::kGreen),
        Transloco::tr("settings.developer.unlock_current_step"),
        Transloco::tr("settings.developer.unlock_current_step_sub"),
        [tools] { tools->unlockCurrentStep(); });
    row(u"devCompleteNextActivity"_s, Icon::bolt, QColor::fromRgb(Accent::kTeal),
        u"Unlock next activity"_s,
        u"DEV: completes the activity you are on (anchor, or the next pending satellite) just "
        u"like finishing it normally — unlocking the next satellite, or the next step, so you "
        u"can test the transition."_s,
        [tools] { tools->completeNextActivity(); });

    section("settings.developer.tutorials_section");
    const QColor blue = QColor::fromRgb(Accent::kBlue);
    // Resets all five tours in one go. The focus drill tour is part of this list only and has no
    // row of its own below.
    row(u"devResetTours"_s, Icon::replay, blue, Transloco::tr("settings.developer.reset_tutorials"),
        Transloco::tr("settings.developer.reset_tutorials_sub"),
        tours({CoachTours::kTutor.toString(), CoachTours::kReading.toString(),
               CoachTours::kFocusDrill.toString(), CoachTours::kPractice.toString(),
               CoachTours::kDashboard.toString()}));
    row(u"devResetDashboardTour"_s, Icon::dashboard, blue,
        Transloco::tr("settings.developer.reset_dashboard_tour"),
        Transloco::tr("settings.developer.reset_dashboard_tour_sub"),
        tours({CoachTours::kDashboard.toString()}));
    row(u"devResetTutorTour"_s, Icon::forum, blue,
        Transloco::tr("settings.developer.reset_tutor_tour"),
        Transloco::tr("settings.developer.reset_tutor_tour_sub"),
        tours({CoachTours::kTutor.toString()}));
    row(u"devResetReadingTour"_s, Icon::menuBook, blue,
        Transloco::tr("settings.developer.reset_reading_tour"),
        Transloco::tr("settings.developer.reset_reading_tour_sub"),
        tours({CoachTours::kReading.toString()}));
    row(u"devResetPracticeTour"_s, Icon::mic, blue,
        Transloco::tr("settings.developer.reset_practice_tour"),
        Transloco::tr("settings.developer.reset_practice_tour_sub"),
        tours({CoachTours::kPractice.toString()}));
    // Keeps the rows together at the top when the window is higher than the page.
    column->addStretch(1);

    scroll->setWidget(content);
    layout()->addWidget(scroll);
    _page = scroll;
    if (!focusName.isEmpty())
        if (auto *again = findChild<QWidget *>(focusName)) again->setFocus(Qt::OtherFocusReason);
}

// Success is the starting choice, and the other two tones replace both icon and colour.
void DeveloperTab::showNotice(const DeveloperNotice &notice) {
    Icon icon = Icon::checkCircle;
    QColor color = QColor::fromRgb(Accent::kSuccess);
    if (notice.tone == DeveloperNotice::Tone::failure) {
        icon = Icon::errorOutline;
        color = QColor::fromRgb(Accent::kRed);
    } else if (notice.tone == DeveloperNotice::Tone::info) {
        icon = Icon::info;
        color = QColor::fromRgb(Accent::kBlue);
    }
    showGlassSnackBar(this, icon, color, developerNoticeText(notice));
}

void DeveloperTab::confirm(const QString &name, const QString &title, const QString &body,
                           const QString &action, std::function<void()> confirmed) {
    // While a dialog is open on this tab a second request is dropped, so quick clicks do not stack
    // dialogs.
    if (!AlertDialog::openOn(this).isEmpty()) return;
    AlertDialog::Content content;
    content.title = title;
    content.body = body;
    content.actions = {
        {Transloco::tr("common.cancel"), u"no"_s, VamuButton::Variant::Text},
        {action, u"yes"_s, VamuButton::Variant::Filled, QColor::fromRgb(Accent::kRed)},
    };
    // The answer comes later, when the tab may already be gone. The guarded pointer turns null in
    // that case, and the action is not run.
    QPointer<DeveloperTab> self(this);
    AlertDialog *dialog = AlertDialog::show(
        this, content, [self, confirmed = std::move(confirmed)](std::optional<QString> answer) {
            guardSlot(kDeveloperTabComponent, [&] {
                // Only an explicit yes runs the action. Cancel answers no, and an answer without a
                // value compares unequal to yes, so both leave everything as it is.
                if (self && answer == u"yes") confirmed();
            });
        });
    dialog->setObjectName(name);
}

void DeveloperTab::confirmOnboardingReset() {
    DeveloperTools *tools = &_tools;
    // The action passed on holds the tools pointer and nothing of the tab, and runs only after
    // confirm() has received a yes.
    confirm(u"resetOnboardingDialog"_s,
            Transloco::tr("settings.developer.reset_onboarding_dialog_title"),
            Transloco::tr("settings.developer.reset_onboarding_dialog_body"),
            Transloco::tr("settings.developer.reset_action"),
            [tools] { tools->resetOnboarding(); });
}

void DeveloperTab::confirmRoadmapDeletion() {
    // The language is looked up before anything is asked. Without one the user gets an information
    // notice instead of a dialog; with one, its name goes into the dialog's text, while the
    // deletion call itself takes no argument.
    const std::optional<QString> language = _tools.deletionTarget();
    if (!language) {
        showNotice({DeveloperNotice::Tone::info,
                    Transloco::key("settings.developer.no_target_language"),
                    false,
                    {},
                    {}});
        return;
    }
    DeveloperTools *tools = &_tools;
    confirm(
        u"deleteRoadmapDialog"_s, Transloco::tr("settings.developer.delete_roadmap_dialog_title"),
        Transloco::tr("settings.developer.delete_roadmap_dialog_body", {{"language", *language}}),
        Transloco::tr("settings.developer.delete_action"),
        [tools] { tools->deleteCurrentRoadmap(); });
}

#include "moc_developer_tab.cpp"
