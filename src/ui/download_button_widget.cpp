/*
 * Paints a round button with a status icon at its centre or, during a download, a ring that spins
 * until there is progress and then fills around a percentage. spins() decides from status and
 * progress both whether frames are wanted and which ring is drawn. State changes, showing and
 * hiding go through updateSpin, so a hidden button asks for no frames.
 */
#include "ui/download_button_widget.h"

#include <QPainter>
#include <cmath>

#include "ui/style/app_fonts.h"
#include "ui/style/theme.h"

DownloadButtonWidget::DownloadButtonWidget(OfflineDownloadStatus status, qreal progress,
                                           int iconSize, QWidget *parent)
    : QAbstractButton(parent),
      _status(status),
      _progress(progress),
      _iconSize(iconSize),
      _spin(this) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // Colours are read from the theme at each paint, so a repaint is enough to follow a change.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    setAccessibleName(offlineDownloadStatusName(status));
}

QSize DownloadButtonWidget::sizeHint() const {
    // Leaves at least 8 pixels on each side of the icon: an icon of 40 needs a side of 56 or more.
    const int side = std::max(Tokens::Download::kButtonSize, _iconSize + 16);
    return {side, side};
}

void DownloadButtonWidget::setState(OfflineDownloadStatus status, qreal progress) {
    _status = status;
    _progress = progress;
    setAccessibleName(offlineDownloadStatusName(status));
    updateSpin();
    update();
}

QString DownloadButtonWidget::percentText(OfflineDownloadStatus status, qreal progress) {
    // Written as a negation so that a NaN progress counts as none, as it does in spins().
    if (status != OfflineDownloadStatus::downloading || !(progress > 0)) return {};
    // Rounded down so that 100% appears only at full progress: 0.999 gives 99%, and 1.2 is capped
    // to 100%.
    return QString::number(static_cast<int>(std::floor(std::min(progress, 1.0) * 100))) + u'%';
}

bool DownloadButtonWidget::spins(OfflineDownloadStatus status, qreal progress) {
    return status == OfflineDownloadStatus::downloading && !(progress > 0);
}

bool DownloadButtonWidget::isSpinning() const { return _spin.isRunning(); }

void DownloadButtonWidget::updateSpin() {
    _spin.setWanted(isVisible() && spins(_status, _progress));
}

void DownloadButtonWidget::showEvent(QShowEvent *event) {
    QAbstractButton::showEvent(event);
    updateSpin();
}

void DownloadButtonWidget::hideEvent(QHideEvent *event) {
    QAbstractButton::hideEvent(event);
    updateSpin();
}

void DownloadButtonWidget::paintEvent(QPaintEvent *) {
    const AppTheme &theme = Theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by a pixel so that the outline is not cut off at the edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(theme.colors.borderSubtle, 1));
    painter.setBrush(underMouse() ? theme.colors.accentSoft : theme.colors.glassFill);
    painter.drawEllipse(box);
    const QRectF iconBox(box.center().x() - _iconSize / 2.0, box.center().y() - _iconSize / 2.0,
                         _iconSize, _iconSize);
    switch (_status) {
        case OfflineDownloadStatus::notDownloaded:
            Icons::paint(painter, Icon::cloudDownload, iconBox, theme.primary);
            break;
        case OfflineDownloadStatus::downloaded:
            Icons::paint(painter, Icon::cloudDone, iconBox, Tokens::kSuccessGreen);
            break;
        case OfflineDownloadStatus::outdated:
            Icons::paint(painter, Icon::sync, iconBox, Tokens::kWarningOrange);
            break;
        case OfflineDownloadStatus::failed:
            Icons::paint(painter, Icon::cloudOff, iconBox, Tokens::kDangerRed);
            break;
        case OfflineDownloadStatus::downloading: {
            const qreal stroke = Tokens::Download::kRingStroke;
            // The ring runs 2 pixels outside the icon's box, so an icon size of 20 gives a ring 24
            // across.
            const QRectF ring = iconBox.adjusted(-2, -2, 2, 2);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(withOpacity(theme.primary, 0.2), stroke));
            painter.drawEllipse(ring);
            painter.setPen(QPen(theme.primary, stroke, Qt::SolidLine, Qt::RoundCap));
            if (spins(_status, _progress)) {
                const qint64 turn = Tokens::Duration::kPlainRingTurn.count();
                const qreal t =
                    static_cast<qreal>(_spin.elapsedMs() % turn) / static_cast<qreal>(turn);
                // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock.
                // The arc starts at the top (90) and reaches three o'clock (0) a quarter of a turn
                // later; the negative span draws 100 degrees clockwise. With reduced motion the
                // elapsed time is 0, so the arc rests at the top.
                painter.drawArc(ring, static_cast<int>((90 - t * 360) * 16), -100 * 16);
            } else {
                const qreal share = std::min(_progress, 1.0);
                // Fills clockwise from the top: a share of 0.25 spans -1440 sixteenths, a quarter
                // of the ring.
                painter.drawArc(ring, 90 * 16, static_cast<int>(-share * 360 * 16));
                painter.setPen(theme.colors.textPrimary);
                // The text takes two fifths of the icon size but never less than 7: 20 gives 8,
                // while 15 would give 6 and is raised to 7.
                painter.setFont(AppFonts::font(AppFonts::kSans.toString(),
                                               std::max(7, _iconSize * 2 / 5), 800));
                painter.drawText(ring, Qt::AlignCenter, percentText(_status, _progress));
            }
            break;
        }
    }
}

#include "moc_download_button_widget.cpp"
