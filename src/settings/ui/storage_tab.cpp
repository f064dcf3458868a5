/*
 * Shows how much storage the app uses and lets the user clear it. The constructor builds all
 * widgets once, with empty texts, and render() fills them from the cubit's state, first directly
 * and then on each stateChanged. The bar receives its shares from render() and draws them in
 * proportion to their sum. The clear button only opens a dialog; its answer decides whether the
 * cubit clears the cache alone or the downloads too.
 */
#include "settings/ui/storage_tab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "settings/settings_cubit.h"
#include "settings/ui/settings_page_kit.h"
#include "ui/alert_dialog.h"
#include "ui/glass_container.h"
#include "ui/style/theme.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kStorageTabComponent = u"StorageTab";
// Used for both the bar's segment and the legend's dot, so the two can't drift apart.
constexpr QRgb kCacheColour = 0xFFF59E0B;
constexpr QRgb kDeleteRed = 0xFFEF4444;

// An 8-point dot in its part's colour and its text.
QWidget *legendItem(const QColor &colour, QLabel *text) {
    auto *item = new QWidget;
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *dot = new QLabel;
    dot->setFixedSize(8, 8);
    // A radius of 4 on a box of 8 by 8 makes a full circle. name() writes the colour without its
    // alpha, which is enough for the opaque colours passed here.
    dot->setStyleSheet(u"background: %1; border-radius: 4px;"_s.arg(colour.name()));
    row->addWidget(dot);
    row->addWidget(text);
    return item;
}

}  // namespace

StorageUsageBar::StorageUsageBar(int height, QWidget *parent) : QWidget(parent), _height(height) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only stores the shares and asks for a repaint; the widths are worked out in paintEvent(), so
// they also follow a resize.
void StorageUsageBar::setParts(SettingsRules::BarParts parts) {
    _parts = parts;
    update();
}

void StorageUsageBar::paintEvent(QPaintEvent *) {
    const SettingsPalette palette = SettingsPalette::of();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The segments are plain rectangles, so clipping to the rounded shape is what gives the bar
    // its round ends, however narrow the first segment is.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    painter.fillRect(rect(), palette.trackOff());
    const int sum = _parts.downloads + _parts.cache + _parts.track;
    // With nothing to share out the bar stays an empty track, and the division by sum below is
    // never reached with zero.
    if (sum <= 0) return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal x = 0;
    // Each segment starts where the one before ended, counted from the leading edge. With shares
    // of 30, 10 and 60 at width 200, downloads take 0 to 60 and the cache 60 to 80; right to left
    // they take 140 to 200 and 120 to 140. A share of zero or less draws nothing and takes no
    // room.
    const auto part = [&](int share, const QColor &colour) {
        if (share <= 0) return;
        const qreal w = width() * static_cast<qreal>(share) / sum;
        painter.fillRect(QRectF(rtl ? width() - x - w : x, 0, w, height()), colour);
        x += w;
    };
    // The third share needs no call: it counts in sum, and the colour already filled in shows
    // through where the segments end.
    part(_parts.downloads, QColor::fromRgb(kDownloadsColour));
    part(_parts.cache, QColor::fromRgb(kCacheColour));
}

StorageTab::StorageTab(SettingsPageServices &services, int windowWidth, QWidget *parent)
    : QWidget(parent), _services(services) {
    setObjectName(u"storageTab"_s);
    // Decided once from the width passed in, which is not kept, so a later resize doesn't switch
    // the arrangement.
    const bool compact = SettingsRules::isCompact(windowWidth);
    const SettingsPalette palette = SettingsPalette::of();
    QVBoxLayout *pageColumn = settingsScrollingColumn(this, compact);
    const int padding = compact ? 16 : 24;

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The usage panel.
    auto *usage = new QWidget;
    auto *usageColumn = new QVBoxLayout(usage);
    usageColumn->setContentsMargins(0, 0, 0, 0);
    usageColumn->setSpacing(10);
    auto *label = settingsText(Transloco::tr("settings.storage.storage_usage"), compact ? 13 : 14,
                               500, palette.textSecondary());
    _figures = settingsText(QString(), 15, 700);
    _figures->setObjectName(u"storageFigures"_s);
    // A narrow window stacks the caption above the figures; a wide one puts them on one line,
    // where the caption's stretch pushes the figures to the far end.
    if (compact) {
        usageColumn->addWidget(label);
        usageColumn->addWidget(_figures);
    } else {
        auto *header = new QHBoxLayout;
        header->addWidget(label, 1);
        header->addWidget(_figures);
        usageColumn->addLayout(header);
    }
    _bar = new StorageUsageBar(compact ? 8 : 10);
    _bar->setObjectName(u"storageBar"_s);
    usageColumn->addWidget(_bar);
    _downloads = settingsText(QString(), 12, 500, palette.textSecondary());
    _downloads->setObjectName(u"storageDownloads"_s);
    _cache = settingsText(QString(), 12, 500, palette.textSecondary());
    _cache->setObjectName(u"storageCache"_s);
    auto *legend = new QHBoxLayout;
    legend->setSpacing(16);
    legend->addWidget(legendItem(QColor::fromRgb(StorageUsageBar::kDownloadsColour), _downloads));
    legend->addWidget(legendItem(QColor::fromRgb(kCacheColour), _cache));
    legend->addStretch(1);
    usageColumn->addLayout(legend);
    GlassContainer::Look look;
    const int inner = compact ? 12 : 16;
    look.padding = QMargins(inner, inner, inner, inner);
    look.borderRadius = 12;
    look.color = palette.controlBg();
    look.borderColor = palette.controlBorder();
    column->addWidget(new GlassContainer(usage, look));
    column->addSpacing(16);

    auto *itemsRow = new QHBoxLayout;
    itemsRow->addWidget(settingsText(Transloco::tr("settings.storage.saved_items"),
                                     compact ? 13 : 14, 500, palette.textSecondary()),
                        1);
    _items = settingsText(QString(), compact ? 13 : 14, 600);
    _items->setObjectName(u"storageItems"_s);
    itemsRow->addWidget(_items);
    column->addLayout(itemsRow);
    column->addSpacing(16);
    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    // The hairline colour is translucent, so it is written with its alpha; the plain name() would
    // turn it into a solid line.
    rule->setStyleSheet(u"background: %1;"_s.arg(palette.hairline().name(QColor::HexArgb)));
    column->addWidget(rule);
    column->addSpacing(16);

    auto *clear =
        new SettingsActionButton(Icon::deleteIcon, Transloco::tr("settings.storage.clear_all"),
                                 SettingsActionButton::Style::danger);
    clear->setObjectName(u"clearStorageButton"_s);
    connect(clear, &QAbstractButton::clicked, this,
            [this] { guardSlot(kStorageTabComponent, [&] { confirmClearStorage(); }); });
    // In a narrow window the button fills the width, which makes it easier to hit; otherwise it
    // keeps its preferred size at the trailing end.
    if (compact)
        column->addWidget(clear);
    else
        column->addWidget(clear, 0, Qt::AlignRight);

    pageColumn->addWidget(
        settingsCard(Transloco::tr("settings.storage.card_title"), std::nullopt, content, padding));
    pageColumn->addStretch(1);

    // The tab is the connection's context, so updates stop when it is destroyed.
    connect(&_services.settings, &SettingsCubit::stateChanged, this,
            [this](const SettingsState &state) {
                guardSlot(kStorageTabComponent, [&] { render(state); });
            });
    // The signal reports later changes only, so the present state is drawn by hand. This must stay
    // after the labels and the bar are created, because render() uses them all unchecked.
    render(_services.settings.state());
}

// Sets every changing text and the bar from the given state alone, so it can run any number of
// times and in any order of updates.
void StorageTab::render(const SettingsState &state) {
    using namespace SettingsRules;
    _figures->setText(byteText(state.storageUsedBytes, kUnitsUpToGb) + u" / " +
                      byteText(state.storageTotalBytes, kUnitsUpToGb));
    // The bar is built from the downloads and the cache measured against the total, not from the
    // used bytes in the figures above it.
    _bar->setParts(
        storageBar(state.offlineContentBytes, state.temporaryCacheBytes, state.storageTotalBytes));
    _downloads->setText(Transloco::tr("settings.storage.downloads") + u": " +
                        byteText(state.offlineContentBytes, kUnitsUpToMb));
    _cache->setText(Transloco::tr("settings.storage.cache") + u": " +
                    byteText(state.temporaryCacheBytes, kUnitsUpToMb));
    _items->setText(Transloco::tr("settings.storage.items_count",
                                  {{u"count"_s, QString::number(state.savedItemsCount)}}));
}

// Returns as soon as the dialog is shown; the clearing happens later, in the answer callback. The
// confirm button's text and colour follow the checkbox, so the user sees what will be deleted
// before pressing it.
void StorageTab::confirmClearStorage() {
    const SettingsPalette palette = SettingsPalette::of();
    auto *card = new QWidget;
    card->setObjectName(u"clearStorageDialog"_s);
    auto *column = new QVBoxLayout(card);
    column->setSpacing(16);
    auto *title = settingsText(Transloco::tr("settings.storage.clear_dialog_title"), 20, 700);
    title->setWordWrap(true);
    column->addWidget(title);
    auto *body = settingsText(Transloco::tr("settings.storage.clear_dialog_body"), 14, 400,
                              palette.textSecondary());
    body->setWordWrap(true);
    column->addWidget(body);
    auto *include = new QCheckBox(Transloco::tr("settings.storage.include_downloads"));
    include->setObjectName(u"includeDownloads"_s);
    // Off at the start, so the downloads are deleted only if the user asks for it.
    include->setChecked(false);
    column->addWidget(include);
    auto *cancel = new VamuButton(Transloco::tr("common.cancel"), VamuButton::Variant::Text);
    cancel->setObjectName(u"clearStorageCancel"_s);
    auto *confirm = new VamuButton(QString(), VamuButton::Variant::Text);
    confirm->setObjectName(u"clearStorageConfirm"_s);
    // Captures the button by value, because the copy held by the checkbox's connection is used
    // long after this method has returned.
    const auto follow = [confirm](bool included) {
        confirm->setText(Transloco::tr(included ? "settings.storage.delete_all"
                                                : "settings.storage.clear_cache"));
        confirm->setAccessibleName(confirm->text());
        confirm->setAccent(
            QColor::fromRgb(included ? kDeleteRed : StorageUsageBar::kDownloadsColour));
    };
    // Gives the button its first text and colour; toggled() is emitted only on a change, so
    // without this call the button would open blank.
    follow(false);
    connect(include, &QCheckBox::toggled, confirm,
            [follow](bool on) { guardSlot(kStorageTabComponent, [&] { follow(on); }); });
    column->addLayout(settingsDialogActions(cancel, confirm));
    // The answer callback holds the cubit and not the tab, so it does not depend on the tab still
    // being there; the cubit must outlive the dialog.
    SettingsCubit *settings = &_services.settings;
    const QPointer<AlertDialog> dialog =
        showSettingsDialog(this, card, 420, cancel, [settings](std::optional<QString> value) {
            // A cancelled dialog brings an empty value, which equals neither string, so nothing is
            // cleared. The two strings must match those passed to finish() below.
            guardSlot(kStorageTabComponent, [&] {
                // The page tells the outcome once the holder has cleared.
                if (value == u"downloads"_s)
                    settings->clearStorage(true);
                else if (value == u"cache"_s)
                    settings->clearStorage(false);
            });
        });
    // Needs the dialog returned above, so it is connected last. The checkbox is read at the moment
    // of the click, and with card as the context the handler is gone once card is destroyed.
    connect(confirm, &QAbstractButton::clicked, card, [dialog, include] {
        guardSlot(kStorageTabComponent, [&] {
            if (dialog) dialog->finish(include->isChecked() ? u"downloads"_s : u"cache"_s);
        });
    });
    // Keyboard use starts at the checkbox, so a first press of Space changes the option and
    // doesn't confirm the deletion.
    include->setFocus(Qt::OtherFocusReason);
}

#include "moc_storage_tab.cpp"
