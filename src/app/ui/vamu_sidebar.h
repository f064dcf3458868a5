#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "app/ui/frame_services.h"
#include "ui/icons.h"
#include "ui/retexts.h"

class FrameButton;
class Tween;

// A destination of the sidebar: its label's translation key, icon and route.
struct SidebarDestination {
    const char *labelKey;
    Icon icon;
    QStringView route;
};

// The desktop navigation rail: logo, the six destinations, settings and the theme switch.
// 76 wide when collapsed, 248 when expanded; a change of width animates over 240 ms with the
// content laid out at the new width and clipped meanwhile.
class VamuSidebar final : public QWidget {
    Q_OBJECT
public:
    explicit VamuSidebar(FrameServices services, QWidget *parent = nullptr);

    // home, roadmap, hard words, flashcards, vocabulary, tutor.
    [[nodiscard]] static const QList<SidebarDestination> &destinations();
    [[nodiscard]] static const SidebarDestination &settingsDestination();

    // What the shell decides for the current route.
    void configure(const QString &currentPath, bool collapsed, bool showToggle);
    [[nodiscard]] bool isCollapsed() const { return _collapsed; }
    [[nodiscard]] bool showsToggle() const { return _showToggle; }
    [[nodiscard]] int targetWidth() const;
    // The destination buttons in order (the settings item last), for tests and tours.
    [[nodiscard]] QList<FrameButton *> items() const;
    [[nodiscard]] FrameButton *toggle() const { return _toggle; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    FrameButton *makeItem(const SidebarDestination &destination);
    void placeContent();

    FrameServices _services;
    QString _currentPath;
    bool _collapsed = false;
    bool _showToggle = true;
    bool _built = false;
    QWidget *_content = nullptr;
    FrameButton *_toggle = nullptr;
    QList<FrameButton *> _items;
    Retexts _texts;
    Tween *_width;
};
