#pragma once

#include <QWidget>

#include "settings/settings_page_rules.h"
#include "settings/settings_state.h"
#include "settings/ui/settings_page.h"

class QCheckBox;
class QLabel;
class VamuButton;

// The bar of the storage usage: downloads, then cache, then the free track, in thousandths.
class StorageUsageBar final : public QWidget {
    Q_OBJECT
public:
    explicit StorageUsageBar(int height, QWidget *parent = nullptr);
    void setParts(SettingsRules::BarParts parts);
    [[nodiscard]] SettingsRules::BarParts parts() const { return _parts; }
    [[nodiscard]] QSize sizeHint() const override { return {200, _height}; }

    static constexpr QRgb kDownloadsColour = 0xFF818CF8;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _height;
    SettingsRules::BarParts _parts{0, 0, 1000};
};

// How much room the application's content takes, and the clearing of it. It renders the
// settings holder's figures; the clearing runs in the holder.
class StorageTab final : public QWidget {
    Q_OBJECT
public:
    StorageTab(SettingsPageServices &services, int windowWidth, QWidget *parent = nullptr);

    void render(const SettingsState &state);
    // The clear dialog with its "include downloads" box.
    void confirmClearStorage();

private:
    SettingsPageServices &_services;
    QLabel *_figures = nullptr;
    StorageUsageBar *_bar = nullptr;
    QLabel *_downloads = nullptr;
    QLabel *_cache = nullptr;
    QLabel *_items = nullptr;
};
