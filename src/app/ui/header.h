#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "app/ui/frame_services.h"
#include "ui/retexts.h"

class FrameButton;

struct HeaderOptions {
    bool showBackButton = false;
    // Without one the back button pops the current page.
    std::function<void()> onBack;
    // Without one the menu button opens the side menu.
    std::function<void()> onMenuPressed;
    // The landing page's scroll to a section ("hero", "languages", "features", "how-it-works").
    std::function<void(const QString &sectionId)> onNavigateToSection;
    // No fill and no bottom line (over artwork).
    bool transparent = false;
};

// The top bar of the pages shown outside the desktop frame, 64 high, its content at most 1280
// wide: back button, brand, and in a window wider than 1200 the landing page's sections and
// the XP pill, theme switch, dashboard and settings links; otherwise a menu button.
class Header final : public QWidget {
    Q_OBJECT
public:
    Header(FrameServices services, HeaderOptions options, QWidget *parent = nullptr);

    [[nodiscard]] bool isWide() const { return _wide; }
    [[nodiscard]] FrameButton *menuButton() const { return _menu; }
    [[nodiscard]] QSize sizeHint() const override;

    // The landing page's sections, in order: label key and section id.
    struct Section {
        const char *labelKey;
        QStringView id;
    };
    [[nodiscard]] static const QList<Section> &sections();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeRow();

    FrameServices _services;
    HeaderOptions _options;
    QWidget *_row = nullptr;
    Retexts _texts;
    FrameButton *_menu = nullptr;
    bool _wide = false;
};
