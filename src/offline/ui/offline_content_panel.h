#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/date_time.h"
#include "offline/offline_state.h"
#include "ui/icons.h"

class DownloadButtonWidget;
class OfflineCubit;
class QLabel;
class QVBoxLayout;
class WindowOverlay;

// A quick action of the panel: a tinted icon field, a title, a subtitle and an arrow; while
// busy the icon becomes a progress ring (turning while the progress is 0) and the arrow goes.
class OfflineActionTile final : public QAbstractButton {
    Q_OBJECT
public:
    OfflineActionTile(Icon icon, QWidget *parent = nullptr);
    void setTexts(const QString &title, const QString &subtitle);
    void setBusy(bool busy, double progress);
    [[nodiscard]] bool isBusy() const { return _busy; }
    [[nodiscard]] QString subtitle() const { return _subtitle; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon _icon;
    QString _title;
    QString _subtitle;
    bool _busy = false;
    double _progress = 0.0;
};

// The used share of the offline budget: a rounded bar, orange above 80 %.
class OfflineStorageBar final : public QWidget {
    Q_OBJECT
public:
    explicit OfflineStorageBar(QWidget *parent = nullptr);
    void setPercent(double percent);
    [[nodiscard]] QColor fillColor() const;
    [[nodiscard]] QSize sizeHint() const override { return {200, 8}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _percent = 0.0;
};

// An on-off switch.
class OfflineSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit OfflineSwitch(QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {44, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One saved entry: a tinted kind icon, the title, size and date, and the download status.
// Dragged from the end towards the start past half its width (or the Delete key) it asks for
// its deletion.
class OfflineEntryRow final : public QWidget {
    Q_OBJECT
public:
    OfflineEntryRow(const OfflineContentItem &item, const DateTime &now,
                    std::function<void(const QString &contentId)> onDelete,
                    QWidget *parent = nullptr);
    [[nodiscard]] const QString &contentId() const { return _contentId; }
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] DownloadButtonWidget *statusButton() const { return _status; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void requestDelete();
    void layoutContent();

    QString _contentId;
    std::function<void(const QString &)> _onDelete;
    QWidget *_content;
    QLabel *_subtitle;
    DownloadButtonWidget *_status;
    std::optional<int> _pressX;
    int _offset = 0;
    bool _deleted = false;
};

// The grip at the top of the panel's sheet: dragged, or moved with the arrow keys (Page Up and
// Page Down go to the ends), it sets the sheet's height between half the window's height and
// nearly all of it. The sheet's content gets the height through setHeight.
class OfflineSheetGrip final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInitial = 0.85;
    static constexpr double kSmallest = 0.50;
    static constexpr double kLargest = 0.95;
    static constexpr double kStep = 0.05;

    explicit OfflineSheetGrip(std::function<void(int sheetHeight)> setHeight,
                              QWidget *parent = nullptr);
    // The share of the window's height the sheet takes.
    [[nodiscard]] double fraction() const { return _fraction; }
    void setFraction(double fraction);
    [[nodiscard]] QSize sizeHint() const override { return {48, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] int windowHeight() const;

    std::function<void(int)> _setHeight;
    double _fraction = kInitial;
    std::optional<double> _pressY;
    double _pressFraction = kInitial;
    QWidget *_watched = nullptr;
};

// The offline downloads panel: connection status, storage bar, download and clean-up actions,
// the saved entries and the offline settings. It renders its holder's state and calls its
// methods; the download action is the caller's (it needs the roadmap on show).
class OfflineContentPanel final : public QWidget {
    Q_OBJECT
public:
    OfflineContentPanel(OfflineCubit &cubit, std::function<void()> onDownload,
                        QWidget *parent = nullptr);

    // Opens the panel as a sheet over context's window, 85 % of its height.
    static WindowOverlay *open(QWidget *context, OfflineCubit &cubit,
                               std::function<void()> onDownload);

    // "today", "yesterday", "N days ago" up to six days, then month/day; empty without a date.
    [[nodiscard]] static QString formatDate(const std::optional<DateTime> &date,
                                            const DateTime &now);
    [[nodiscard]] static QColor typeColor(OfflineContentType type);
    [[nodiscard]] static Icon typeIcon(OfflineContentType type);

    [[nodiscard]] OfflineActionTile *downloadTile() const { return _download; }
    [[nodiscard]] OfflineActionTile *cleanupTile() const { return _cleanup; }
    [[nodiscard]] OfflineSwitch *wifiSwitch() const { return _wifi; }
    [[nodiscard]] QAbstractButton *clearAllButton() const { return _clearAll; }
    [[nodiscard]] OfflineStorageBar *storageBar() const { return _bar; }
    [[nodiscard]] QLabel *statusLabel() const { return _status; }
    [[nodiscard]] QLabel *storageLabel() const { return _storage; }
    [[nodiscard]] QWidget *emptyView() const { return _empty; }
    [[nodiscard]] QList<OfflineEntryRow *> rows() const;

private:
    void render(const OfflineState &state);
    void renderRows(const OfflineState &state);
    void openClearDialog();

    OfflineCubit &_cubit;
    std::function<void()> _onDownload;
    QLabel *_status;
    QLabel *_storage;
    OfflineStorageBar *_bar;
    OfflineActionTile *_download;
    OfflineActionTile *_cleanup;
    QWidget *_empty;
    QVBoxLayout *_rows;
    OfflineSwitch *_wifi;
    QAbstractButton *_clearAll;
    QLabel *_clearAllSubtitle;
    QList<OfflineContentItem> _shownItems;
    bool _rowsShown = false;
};
