/*
 * Draws the offline sheet and passes what the user does on to the cubit. The panel builds its
 * widgets once; render() then refreshes them from each OfflineState the cubit emits, and item rows
 * are rebuilt when the list differs. Clicks and swipes do not edit the display's data themselves:
 * they call the cubit, or the caller's download callback, and the result returns as a new state.
 * open() puts the panel in a scroll area under a grip that sets its height, and shows both in a
 * bottom overlay.
 */
#include "offline/ui/offline_content_panel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "offline/offline_cubit.h"
#include "ui/alert_dialog.h"
#include "ui/download_button_widget.h"
#include "ui/glass_container.h"
#include "ui/keyboard_access.h"
#include "ui/style/theme.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kComponent = u"OfflineContentPanel";
const QColor kGreen(0x22, 0xC5, 0x5E);
const QColor kRed(0xEF, 0x44, 0x44);
const QColor kOrange(0xF9, 0x73, 0x16);

// The label has no parent yet; the layout it is added to provides one. The colour goes into the
// palette, which lets render() recolour the status line the same way later.
QLabel *textLabel(const QString &text, int size, int weight, const QColor &colour) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(size);
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Replaces the first occurrence and does not scan the inserted value, so a title that contains a
// placeholder stays as it is. With 3 for {{days}}, "{{days}} days ago" becomes "3 days ago". Text
// without the placeholder comes back unchanged.
QString firstReplaced(QString text, QStringView placeholder, const QString &value) {
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0) text.replace(at, placeholder.size(), value);
    return text;
}

// The pen is 2 wide and straddles its path, so the rectangle is drawn in by 1 to keep the stroke
// inside the widget. The painter's pen and brush stay changed, which is why callers draw the ring
// last.
void paintFocusRing(QPainter &painter, const QWidget &widget, qreal radius) {
    if (!widget.hasFocus()) return;
    painter.setPen(QPen(Theme::current().primary, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(widget.rect()).adjusted(1, 1, -1, -1), radius, radius);
}

}  // namespace

// --- OfflineActionTile ---------------------------------------------------------------------

OfflineActionTile::OfflineActionTile(Icon icon, QWidget *parent)
    : QAbstractButton(parent), _icon(icon) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(68);
}

// The texts are painted by hand, so a screen reader learns them from the accessible name and
// description alone.
void OfflineActionTile::setTexts(const QString &title, const QString &subtitle) {
    _title = title;
    _subtitle = subtitle;
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    update();
}

// Changes the drawing and nothing else: clicks are held off by the setEnabled() call in render().
void OfflineActionTile::setBusy(bool busy, double progress) {
    _busy = busy;
    _progress = progress;
    update();
}

QSize OfflineActionTile::sizeHint() const { return {320, 68}; }

void OfflineActionTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = Theme::current();
    const QColor primary = theme.primary;
    // Halves the whole tile while it is disabled. It is put back to 1.0 before the focus ring,
    // which would otherwise be dimmed too.
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() || underMouse() ? withOpacity(primary, 0.10)
                                              : withOpacity(primary, 0.05));
    painter.drawRoundedRect(QRectF(rect()), 16, 16);

    // Centred vertically: at the minimum height of 68 the 44 square starts at 12, the same as its
    // left margin.
    const QRectF field(12, (height() - 44) / 2.0, 44, 44);
    painter.setBrush(withOpacity(primary, 0.15));
    painter.drawRoundedRect(field, 12, 12);
    if (_busy) {
        const QRectF ring = field.adjusted(10, 10, -10, -10);
        painter.setPen(QPen(withOpacity(primary, 0.25), 3));
        painter.drawEllipse(ring);
        painter.setPen(QPen(primary, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, from three o'clock and anticlockwise. Starting
        // at 90 * 16 means the top, and a negative span runs clockwise: 0.5 gives -2880, half a
        // turn. Without progress a quarter arc shows that work has begun.
        const int span = _progress > 0 ? static_cast<int>(-_progress * 360 * 16) : -90 * 16;
        painter.drawArc(ring, 90 * 16, span);
    } else {
        Icons::paint(painter, _icon, field.adjusted(10, 10, -10, -10), primary);
    }

    // 68 is the icon field's right edge at 56 plus a gap of 12. The 40 on the right keeps the text
    // clear of the arrow, which starts 34 from the edge; a busy tile draws no arrow and needs just
    // the margin.
    const int textLeft = 68;
    const int textRight = _busy ? 12 : 40;
    const QRect textBox(textLeft, 12, width() - textLeft - textRight, height() - 24);
    QFont title = font();
    title.setPixelSize(15);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(theme.strongText);
    painter.drawText(textBox, Qt::AlignTop | Qt::AlignLeft,
                     QFontMetrics(title).elidedText(_title, Qt::ElideRight, textBox.width()));
    QFont sub = font();
    sub.setPixelSize(13);
    painter.setFont(sub);
    painter.setPen(theme.bodyText);
    painter.drawText(textBox, Qt::AlignBottom | Qt::AlignLeft,
                     QFontMetrics(sub).elidedText(_subtitle, Qt::ElideRight, textBox.width()));
    if (!_busy) {
        const QRectF arrow(width() - 34, (height() - 20) / 2.0, 20, 20);
        Icons::paint(painter, Icon::chevronRight, arrow, theme.bodyText, layoutDirection());
    }
    painter.setOpacity(1.0);
    paintFocusRing(painter, *this, 16);
}

// --- OfflineStorageBar ---------------------------------------------------------------------

OfflineStorageBar::OfflineStorageBar(QWidget *parent) : QWidget(parent) { setFixedHeight(8); }

// The budget does not stop a bigger download, so the share can pass 100: 130 is held at 100 and
// the bar stays within its track.
void OfflineStorageBar::setPercent(double percent) {
    _percent = std::clamp(percent, 0.0, 100.0);
    update();
}

// The comparison is strict, as in OfflineState::storageNearlyFull(), so exactly 80 keeps the
// primary colour.
QColor OfflineStorageBar::fillColor() const {
    return _percent > OfflineState::kWarningPercent ? kOrange : Theme::current().primary;
}

void OfflineStorageBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::current().divider);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    // Nothing is drawn for zero. Any other share gets at least 8, the bar's height, because
    // corners of radius 4 need that much to look round: 1 percent of 300 is 3 and is drawn as 8.
    const qreal filled = width() * _percent / 100.0;
    if (filled <= 0) return;
    painter.setBrush(fillColor());
    painter.drawRoundedRect(QRectF(0, 0, std::max<qreal>(filled, 8), height()), 4, 4);
}

// --- OfflineSwitch -------------------------------------------------------------------------

OfflineSwitch::OfflineSwitch(QWidget *parent) : QAbstractButton(parent) {
    // The base class then flips the state on a click or the Space key and emits toggled, to which
    // the panel listens.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void OfflineSwitch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = Theme::current();
    const QRectF track = QRectF(rect()).adjusted(2, 3, -2, -3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? theme.primary : theme.divider);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is 4 smaller than the track, leaving 2 above and below, and x leaves the same 2 at
    // whichever end it rests. A widget 24 high has a track of 18 and a knob of 14.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    paintFocusRing(painter, *this, height() / 2.0);
}

// --- OfflineEntryRow -----------------------------------------------------------------------

OfflineEntryRow::OfflineEntryRow(const OfflineContentItem &item, const DateTime &now,
                                 std::function<void(const QString &)> onDelete, QWidget *parent)
    : QWidget(parent), _contentId(item.contentId), _onDelete(std::move(onDelete)) {
    setObjectName(u"offlineEntry_"_s + item.contentId);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(item.title);
    setFixedHeight(64);
    const AppTheme &theme = Theme::current();
    // The visible parts sit in this child rather than directly in the row, so that layoutContent()
    // can slide them aside together and bare the red ground the row paints.
    _content = new QWidget(this);
    _content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(_content);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    auto *icon = new QLabel;
    const QColor colour = OfflineContentPanel::typeColor(item.contentType);
    QPixmap field(40, 40);
    field.fill(Qt::transparent);
    {
        // The inner scope ends this painter before setPixmap() takes the pixmap; a pixmap should
        // not be copied while it is being painted on.
        QPainter painter(&field);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(colour, 0.15));
        painter.drawRoundedRect(QRectF(0, 0, 40, 40), 10, 10);
        Icons::paint(painter, OfflineContentPanel::typeIcon(item.contentType), QRectF(9, 9, 22, 22),
                     colour);
    }
    icon->setPixmap(field);
    icon->setFixedSize(40, 40);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = textLabel(item.title, 15, 600, theme.strongText);
    // Lets the layout squeeze the label below the width of its text. The text itself is cut at a
    // fixed 360, while the accessible name keeps the full title.
    title->setMinimumWidth(1);
    title->setText(title->fontMetrics().elidedText(item.title, Qt::ElideRight, 360));
    texts->addWidget(title);
    // Worded once from the time passed in, so "today" does not turn into "yesterday" until the row
    // is built anew.
    _subtitle = textLabel(OfflineState::formatBytes(item.sizeBytes) + u" • " +
                              OfflineContentPanel::formatDate(item.savedAt, now),
                          13, 400, theme.bodyText);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    _status = new DownloadButtonWidget(item.status, item.downloadProgress, 20);
    // The button serves as a picture of the status here: it takes no focus, and mouse presses on
    // it pass through to the row, so a swipe can start there too.
    _status->setFocusPolicy(Qt::NoFocus);
    _status->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_status);
}

QString OfflineEntryRow::subtitle() const { return _subtitle->text(); }

void OfflineEntryRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

// Moves the content without narrowing it, so its texts are not laid out again during a swipe.
void OfflineEntryRow::layoutContent() { _content->setGeometry(-_offset, 0, width(), height()); }

void OfflineEntryRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ground and its icon are drawn during a swipe only; at rest the row has no background of
    // its own.
    if (_offset > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kRed);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        const QRectF bin(width() - 40, (height() - 24) / 2.0, 24, 24);
        Icons::paint(painter, Icon::close, bin, Qt::white);
    }
    paintFocusRing(painter, *this, 12);
}

// The keyboard's way to the deletion that a swipe gives. Other keys go to the base class, which
// lets them travel on to the parent.
void OfflineEntryRow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        guardSlot(kComponent, [&] { requestDelete(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

// The base class is not called: it would ignore the event, and the moves and the release would
// then not come to this row. A set _pressX marks a drag under way.
void OfflineEntryRow::mousePressEvent(QMouseEvent *event) {
    _pressX = qRound(event->position().x());
    setFocus(Qt::MouseFocusReason);
}

void OfflineEntryRow::mouseMoveEvent(QMouseEvent *event) {
    if (!_pressX) return;
    // Only from the end towards the start.
    const int travelled = *_pressX - qRound(event->position().x());
    // The sign is turned for right-to-left layouts so that a positive value means towards the
    // start in both. Left to right, a press at 200 moved to 150 gives 50; moved to 260 it gives
    // -60, which is held at 0.
    _offset = std::clamp(layoutDirection() == Qt::RightToLeft ? -travelled : travelled, 0, width());
    layoutContent();
    update();
}

void OfflineEntryRow::mouseReleaseEvent(QMouseEvent *) {
    _pressX.reset();
    // More than half the width deletes: in a row 300 wide, 150 springs back and 151 deletes. In
    // the second case the content stays where the drag left it, since a finished deletion replaces
    // the row.
    if (_offset > width() / 2) {
        guardSlot(kComponent, [&] { requestDelete(); });
        return;
    }
    _offset = 0;
    layoutContent();
    update();
}

// The mark is set before the callback runs, so a held Delete key or a further swipe does not ask
// again while the deletion is under way.
void OfflineEntryRow::requestDelete() {
    if (_deleted) return;
    _deleted = true;
    if (_onDelete) _onDelete(_contentId);
}

// --- OfflineContentPanel -------------------------------------------------------------------

QString OfflineContentPanel::formatDate(const std::optional<DateTime> &date, const DateTime &now) {
    if (!date) return {};
    const qint64 micros = now.microsecondsSinceEpoch() - date->microsecondsSinceEpoch();
    // Counts full periods of 24 hours, not calendar dates: 23 hours give 0 and "today", 25 hours
    // give 1 and "yesterday". A date in the future gives 0 or less and also reads "today". The
    // qint64 keeps the product, 86,400,000,000, from overflowing an int.
    const qint64 days = micros / (qint64{24} * 60 * 60 * 1'000'000);
    if (days <= 0) return Transloco::tr("common.date.today");
    if (days == 1) return Transloco::tr("common.date.yesterday");
    // From 7 days on the local month and day are shown without the year, such as 3/9; 2 to 6 days
    // use the counted text below.
    if (days > 6) {
        const QDate day = date->toLocal().date();
        return QString::number(day.month()) + u'/' + QString::number(day.day());
    }
    return firstReplaced(Transloco::tr("common.date.days_ago"), u"{{days}}", QString::number(days));
}

QColor OfflineContentPanel::typeColor(OfflineContentType type) {
    // There is no default branch, so a compiler can warn when a type is added and not handled. The
    // return after the switch serves values outside the enumerators, with the roadmap step's
    // colour.
    switch (type) {
        case OfflineContentType::listening:
            return {0x3B, 0x82, 0xF6};
        case OfflineContentType::reading:
            return {0x10, 0xB9, 0x81};
        case OfflineContentType::vocabularyPack:
            return kOrange;
        case OfflineContentType::roadmapStep:
            return {0x8B, 0x5C, 0xF6};
    }
    return {0x8B, 0x5C, 0xF6};
}

// Follows typeColor() case by case, including the roadmap step as the fallback; a new type needs
// an entry in both.
Icon OfflineContentPanel::typeIcon(OfflineContentType type) {
    switch (type) {
        case OfflineContentType::listening:
            return Icon::volumeUp;
        case OfflineContentType::reading:
            return Icon::menuBook;
        case OfflineContentType::vocabularyPack:
            return Icon::spellcheck;
        case OfflineContentType::roadmapStep:
            return Icon::timeline;
    }
    return Icon::timeline;
}

OfflineContentPanel::OfflineContentPanel(OfflineCubit &cubit, std::function<void()> onDownload,
                                         QWidget *parent)
    : QWidget(parent), _cubit(cubit), _onDownload(std::move(onDownload)) {
    setObjectName(u"offlineContentPanel"_s);
    const AppTheme &theme = Theme::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 32);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::make(Icon::cloudDownload, theme.primary, 28).pixmap(28, 28));
    header->addWidget(icon);
    auto *title = textLabel(Transloco::tr("offline.title"), 22, 700, theme.strongText);
    title->setWordWrap(true);
    header->addWidget(title, 1);
    column->addLayout(header);
    // The empty text and the green are placeholders: render() sets both at the end of the
    // constructor.
    _status = textLabel(QString(), 13, 600, kGreen);
    _status->setObjectName(u"offlineStatus"_s);
    column->addWidget(_status);

    auto *storageRow = new QHBoxLayout;
    storageRow->addWidget(
        textLabel(Transloco::tr("offline.storage_used"), 13, 500, theme.bodyText));
    storageRow->addStretch(1);
    _storage = textLabel(QString(), 13, 600, theme.strongText);
    _storage->setObjectName(u"offlineStorage"_s);
    storageRow->addWidget(_storage);
    column->addLayout(storageRow);
    _bar = new OfflineStorageBar;
    column->addWidget(_bar);
    column->addSpacing(8);

    _download = new OfflineActionTile(Icon::cloudDownload);
    _download->setObjectName(u"offlineDownloadTile"_s);
    // Starting a download takes a roadmap, which the panel does not hold, so the click goes to the
    // caller's callback instead of the cubit.
    connect(_download, &QAbstractButton::clicked, this, [this] {
        guardSlot(kComponent, [&] {
            if (_onDownload) _onDownload();
        });
    });
    column->addWidget(_download);
    _cleanup = new OfflineActionTile(Icon::autoAwesome);
    _cleanup->setObjectName(u"offlineCleanupTile"_s);
    _cleanup->setTexts(Transloco::tr("offline.actions.cleanup"),
                       Transloco::tr("offline.actions.cleanup_subtitle"));
    // The returned task is dropped on purpose of the slot's shape: the cubit catches failures
    // itself, and the outcome comes back through stateChanged.
    connect(_cleanup, &QAbstractButton::clicked, this,
            [this] { guardSlot(kComponent, [&] { _cubit.cleanupExpired(); }); });
    column->addWidget(_cleanup);
    column->addSpacing(8);

    column->addWidget(
        textLabel(Transloco::tr("offline.downloaded_content"), 17, 700, theme.strongText));
    _empty = new QWidget;
    _empty->setObjectName(u"offlineEmpty"_s);
    auto *emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->setContentsMargins(0, 16, 0, 16);
    auto *cloudOff = new QLabel;
    cloudOff->setPixmap(Icons::make(Icon::cloudOff, theme.bodyText, 48).pixmap(48, 48));
    emptyColumn->addWidget(cloudOff, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(
        textLabel(Transloco::tr("offline.empty.title"), 16, 600, theme.strongText), 0,
        Qt::AlignHCenter);
    auto *emptySubtitle =
        textLabel(Transloco::tr("offline.empty.subtitle"), 13, 400, theme.bodyText);
    emptySubtitle->setAlignment(Qt::AlignHCenter);
    emptySubtitle->setWordWrap(true);
    emptyColumn->addWidget(emptySubtitle);
    column->addWidget(_empty);
    _rows = new QVBoxLayout;
    _rows->setSpacing(6);
    column->addLayout(_rows);
    column->addSpacing(8);

    column->addWidget(
        textLabel(Transloco::tr("offline.settings.header"), 17, 700, theme.strongText));
    auto *wifiRow = new QHBoxLayout;
    auto *wifiTexts = new QVBoxLayout;
    wifiTexts->addWidget(
        textLabel(Transloco::tr("offline.settings.wifi_only"), 15, 600, theme.strongText));
    auto *wifiSubtitle =
        textLabel(Transloco::tr("offline.settings.wifi_only_subtitle"), 13, 400, theme.bodyText);
    wifiSubtitle->setWordWrap(true);
    wifiTexts->addWidget(wifiSubtitle);
    wifiRow->addLayout(wifiTexts, 1);
    _wifi = new OfflineSwitch;
    _wifi->setObjectName(u"offlineWifiSwitch"_s);
    _wifi->setAccessibleName(Transloco::tr("offline.settings.wifi_only"));
    // updateSettings() emits stateChanged before it returns, so render() runs inside this slot.
    // The comparison stops a toggle that already matches the state from writing the settings
    // again.
    connect(_wifi, &QAbstractButton::toggled, this, [this](bool on) {
        guardSlot(kComponent, [&] {
            if (on == _cubit.state().settings.wifiOnlyDownloads) return;
            _cubit.updateSettings(_cubit.state().settings.copyWith({.wifiOnlyDownloads = set(on)}));
        });
    });
    wifiRow->addWidget(_wifi);
    column->addLayout(wifiRow);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    // HexArgb keeps the colour's transparency, which the plain form of name() would drop.
    divider->setStyleSheet(u"color: "_s + theme.divider.name(QColor::HexArgb));
    column->addWidget(divider);

    auto *clearAll = new OfflineActionTile(Icon::close);
    clearAll->setObjectName(u"offlineClearAll"_s);
    // Kept under a wider type than it has, hence the cast in render(). Its texts name the space
    // used and are therefore set there.
    _clearAll = clearAll;
    _clearAllSubtitle = nullptr;
    connect(clearAll, &QAbstractButton::clicked, this,
            [this] { guardSlot(kComponent, [&] { openClearDialog(); }); });
    column->addWidget(clearAll);
    column->addStretch(1);

    // With the panel as context the connection ends when the panel is destroyed, while the cubit
    // lives on. The direct render() that follows fills in what was left blank, since the cubit may
    // not emit for a while.
    connect(&cubit, &OfflineCubit::stateChanged, this,
            [this](const OfflineState &state) { guardSlot(kComponent, [&] { render(state); }); });
    render(cubit.state());
}

// Reads the rows from the layout instead of keeping a second list. Rows taken out and waiting for
// deletion are thus not counted, and an item without a widget is skipped by the cast.
QList<OfflineEntryRow *> OfflineContentPanel::rows() const {
    QList<OfflineEntryRow *> rows;
    for (int i = 0; i < _rows->count(); ++i)
        if (auto *row = qobject_cast<OfflineEntryRow *>(_rows->itemAt(i)->widget()))
            rows.append(row);
    return rows;
}

void OfflineContentPanel::render(const OfflineState &state) {
    _status->setText(u"● "_s + Transloco::tr(state.isOnline ? "common.online" : "common.offline"));
    QPalette palette = _status->palette();
    palette.setColor(QPalette::WindowText, state.isOnline ? kGreen : kRed);
    _status->setPalette(palette);
    _storage->setText(state.formattedStorageUsed() + u" / " + state.formattedMaxStorage());
    _bar->setPercent(state.storagePercent);

    // A download can be running before a title is known; the placeholder is then replaced by
    // nothing rather than shown raw.
    const QString subtitle =
        state.isDownloading
            ? firstReplaced(Transloco::tr("offline.actions.downloading"), u"{{title}}",
                            state.currentDownloadTitle.value_or(QString()))
            : Transloco::tr("offline.actions.download_subtitle");
    _download->setTexts(Transloco::tr("offline.actions.download_next"), subtitle);
    _download->setBusy(state.isDownloading, state.downloadProgress);
    // Needs both a connection and no running download. The disabled tile paints itself at half
    // opacity, progress ring included.
    _download->setEnabled(!state.isDownloading && state.isOnline);

    {
        // Keeps a change that comes from the state from being taken for one made by the user.
        const QSignalBlocker blocker(_wifi);
        _wifi->setChecked(state.settings.wifiOnlyDownloads);
    }
    static_cast<OfflineActionTile *>(_clearAll)->setTexts(
        Transloco::tr("offline.settings.clear_all"),
        firstReplaced(Transloco::tr("offline.settings.free_up_space"), u"{{amount}}",
                      state.formattedStorageUsed()));
    renderRows(state);
}

void OfflineContentPanel::renderRows(const OfflineState &state) {
    _empty->setVisible(state.cachedItems.isEmpty());
    // Progress reports bring new states with the same items. Returning here spares the rebuild,
    // which would drop a swipe in progress and the keyboard focus. _rowsShown lets the first call
    // through even if its list equals the initial _shownItems.
    if (_rowsShown && state.cachedItems == _shownItems) return;
    _rowsShown = true;
    _shownItems = state.cachedItems;
    const QList<OfflineEntryRow *> shown = rows();
    // Has to be asked before the loop below empties the layout that rows() reads.
    const bool hadFocus = std::any_of(shown.begin(), shown.end(),
                                      [](const OfflineEntryRow *row) { return row->hasFocus(); });
    // takeAt() hands over the layout item, so it is deleted here. The row is deleted later because
    // this can run inside its own key or mouse handler: requestDelete() reaches the cubit, which
    // emits states.
    while (QLayoutItem *item = _rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // Taken once, so the dates of all rows are measured from the same moment.
    const DateTime now = DateTime::fromQDateTime(QDateTime::currentDateTime());
    for (const OfflineContentItem &item : state.cachedItems) {
        auto *row = new OfflineEntryRow(
            item, now, [this](const QString &contentId) { _cubit.deleteContent(contentId); });
        _rows->addWidget(row);
    }
    // Removing the focused row would leave keyboard users without a place in the list, so the
    // first of the new rows takes the focus. An emptied list has none to give it to.
    if (hadFocus && _rows->count() > 0) _rows->itemAt(0)->widget()->setFocus();
}

void OfflineContentPanel::openClearDialog() {
    AlertDialog::Content content;
    content.title = Transloco::tr("offline.dialog.clear_title");
    content.body = Transloco::tr("offline.dialog.clear_message");
    content.actions = {
        {Transloco::tr("common.cancel"), u"cancel"_s},
        {Transloco::tr("common.clear"), u"clear"_s, VamuButton::Variant::Filled, kRed}};
    AlertDialog::show(this, content, [this](std::optional<QString> answer) {
        guardSlot(kComponent, [&] {
            // The text must match the id of the second action above. Cancelling, or closing the
            // dialog with no answer, leaves the content alone.
            if (answer == u"clear") _cubit.clearAllContent();
        });
    });
}

OfflineSheetGrip::OfflineSheetGrip(std::function<void(int)> setHeight, QWidget *parent)
    : QWidget(parent), _setHeight(std::move(setHeight)) {
    setObjectName(u"offlineSheetGrip"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeVerCursor);
    setAccessibleName(u"Resize the offline panel"_s);
    setAccessibleDescription(u"Up and Down arrows make the panel taller or shorter"_s);
    setFixedHeight(sizeHint().height());
}

int OfflineSheetGrip::windowHeight() const { return window() ? window()->height() : height(); }

// Keys, drags and window resizes all end here, so the limits are kept in one place. The share is
// stored and the pixels are derived from it: a share of 0.5 in a window 800 high asks for 400.
void OfflineSheetGrip::setFraction(double fraction) {
    _fraction = std::clamp(fraction, kSmallest, kLargest);
    if (_setHeight) _setHeight(static_cast<int>(std::lround(windowHeight() * _fraction)));
}

void OfflineSheetGrip::showEvent(QShowEvent *) {
    // The sheet keeps its share when the window changes its height.
    if (window() != _watched) {
        // When the grip appears in another window the filter moves along, so resizes of the former
        // one no longer change the height.
        if (_watched) _watched->removeEventFilter(this);
        _watched = window();
        _watched->installEventFilter(this);
    }
    setFraction(_fraction);
}

bool OfflineSheetGrip::eventFilter(QObject *watched, QEvent *event) {
    // Applies the stored share again to the new height. The event is only observed, and the window
    // still handles it.
    if (watched == _watched && event->type() == QEvent::Resize)
        guardSlot(kComponent, [&] { setFraction(_fraction); });
    return QWidget::eventFilter(watched, event);
}

void OfflineSheetGrip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor bar = Theme::colors().textSecondary;
    // The stronger bar stands for both keyboard focus and a drag under way; the grip draws no
    // focus ring.
    bar.setAlphaF(hasFocus() || _pressY ? 0.8F : 0.4F);
    painter.setBrush(bar);
    painter.drawRoundedRect(QRectF((width() - 40) / 2.0, (height() - 5) / 2.0, 40, 5), 2.5, 2.5);
}

// A step past a limit is harmless, as setFraction() clamps it. The default branch returns before
// accept(), so keys the grip does not use can still reach its parents.
void OfflineSheetGrip::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
        case Qt::Key_Up:
            setFraction(_fraction + kStep);
            break;
        case Qt::Key_Down:
            setFraction(_fraction - kStep);
            break;
        case Qt::Key_PageUp:
            setFraction(kLargest);
            break;
        case Qt::Key_PageDown:
            setFraction(kSmallest);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void OfflineSheetGrip::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Measured on the screen, because the grip itself moves as the sheet grows and a position
    // within it would shift under the pointer. The share at the press is kept too, so moves are
    // counted from there and do not add up rounding.
    _pressY = event->globalPosition().y();
    _pressFraction = _fraction;
    update();
    event->accept();
}

void OfflineSheetGrip::mouseMoveEvent(QMouseEvent *event) {
    // Also keeps the division below from a zero height. In a window 800 high, a press at 500 with
    // a share of 0.5, dragged up to 420, gives 0.5 + 80 / 800 = 0.6.
    if (!_pressY || windowHeight() <= 0) return;
    // Dragging up grows the sheet, whose bottom stays at the window's edge.
    setFraction(_pressFraction + (*_pressY - event->globalPosition().y()) / windowHeight());
    event->accept();
}

// Ends the drag and leaves the sheet at the share reached; the repaint returns the bar to its
// resting strength.
void OfflineSheetGrip::mouseReleaseEvent(QMouseEvent *event) {
    _pressY.reset();
    update();
    event->accept();
}

// Builds from the inside out: panel into scroll area, grip and scroll area into the sheet, the
// sheet into the card, the card into the overlay. The widgets start without parents and get them
// on the way.
WindowOverlay *OfflineContentPanel::open(QWidget *context, OfflineCubit &cubit,
                                         std::function<void()> onDownload) {
    const bool dark = Theme::isDark();
    auto *panel = new OfflineContentPanel(cubit, std::move(onDownload));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"offlinePanelScroll"_s);
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which switches this property on; with it off, the card's colour
    // shows through.
    panel->setAutoFillBackground(false);
    auto *sheet = new QWidget;
    sheet->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The grip is a child of the sheet, as is the scroll area, so the captured pointers last as
    // long as the callback can run. A height of 400 leaves 352 for the content; 200 would leave
    // 152 and is raised to 160.
    auto *grip = new OfflineSheetGrip([scroll, sheet](int sheetHeight) {
        // The card's padding and the grip take their part of the sheet.
        scroll->setFixedHeight(std::max(160, sheetHeight - 48));
        // The card's layout learns the new height now, so the overlay places it at once.
        sheet->updateGeometry();
        // The first call comes from setFraction() below, before an overlay exists, so the result
        // is tested.
        if (WindowOverlay *overlay = WindowOverlay::containing(scroll)) overlay->updatePlacement();
    });
    column->addWidget(grip);
    column->addWidget(scroll);
    // The sheet is still its own window at this point, so the height is provisional; showEvent()
    // works it out again from the real window.
    grip->setFraction(OfflineSheetGrip::kInitial);
    GlassLook look;
    look.padding = QMargins(0, 8, 0, 8);
    look.borderRadius = 24;
    look.color = dark ? QColor(0x1E, 0x29, 0x3B) : Tokens::kWhite;
    look.borderColor = Theme::colors().borderSubtle;
    look.boxShadow = Theme::colors().shadowElevated;
    auto *card = new GlassContainer(sheet, look);
    auto *overlay = new WindowOverlay(context, WindowOverlay::Placement::BottomSheet, card);
    overlay->setObjectName(u"offlinePanelOverlay"_s);
    overlay->setScrimOpacity(dark ? 0.54 : 0.26);
    overlay->open();
    // Done after opening, so that keyboard use begins inside the sheet and not in the page behind
    // it.
    panel->downloadTile()->setFocus(Qt::OtherFocusReason);
    return overlay;
}

#include "moc_offline_content_panel.cpp"
