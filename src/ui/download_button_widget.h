#pragma once

#include <QAbstractButton>

#include "domain/offline_content_item.h"
#include "ui/animated_widget.h"
#include "ui/icons.h"
#include "ui/style/tokens.h"

// The offline-download control: a small round button whose centre shows the status.
class DownloadButtonWidget final : public QAbstractButton {
    Q_OBJECT
public:
    explicit DownloadButtonWidget(OfflineDownloadStatus status, qreal progress = 0,
                                  int iconSize = Tokens::Download::kIconSize,
                                  QWidget *parent = nullptr);
    void setState(OfflineDownloadStatus status, qreal progress);
    [[nodiscard]] OfflineDownloadStatus status() const { return _status; }
    [[nodiscard]] qreal progress() const { return _progress; }

    // The whole percent shown while downloading ("25%"), empty when none is shown.
    [[nodiscard]] static QString percentText(OfflineDownloadStatus status, qreal progress);
    // Whether the ring spins (downloading without progress yet).
    [[nodiscard]] static bool spins(OfflineDownloadStatus status, qreal progress);
    [[nodiscard]] bool isSpinning() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateSpin();

    OfflineDownloadStatus _status;
    qreal _progress;
    int _iconSize;
    FrameDriver _spin;
};
