#pragma once

#include <QWidget>
#include <functional>

#include "roadmap/ui/roadmap_painted.h"
#include "ui/animated_widget.h"
#include "ui/backdrop.h"

class TopFadeArtworkBackground;

// The roadmap page's background: the landscape artwork faded at the top (light theme, a
// window at least 768 wide), the mobile picture (outside the wide frame), or nothing (inside
// it). Frosted views above it blur what it paints.
class RoadmapBackdrop final : public QWidget, public BackdropSource {
    Q_OBJECT
public:
    enum class Mode { artwork, mobile, none };
    explicit RoadmapBackdrop(QWidget *parent = nullptr);
    void setMode(Mode mode, bool dark);
    [[nodiscard]] Mode mode() const { return _mode; }
    // The background for a theme, window width and frame.
    [[nodiscard]] static Mode modeFor(bool dark, int windowWidth, bool inWebFrame);

    void paintBackdrop(QPainter &painter, const QRect &area) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Mode _mode = Mode::none;
    bool _dark = false;
    TopFadeArtworkBackground *_artwork;
    mutable QImage _scaled;
    mutable QSize _scaledFor;
    mutable bool _scaledDark = false;
};

// The loading view's line of text: each message fades in and out over three seconds, with a
// second's pause before the next, for ever. With reduced motion the first message stands.
class FadingMessages final : public AnimatedWidget {
    Q_OBJECT
public:
    FadingMessages(QStringList messages, QColor color, QWidget *parent = nullptr);
    // The message on show and its opacity.
    [[nodiscard]] QString currentMessage() const;
    [[nodiscard]] qreal currentOpacity() const;
    [[nodiscard]] static qreal opacityAt(qreal phase);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList _messages;
    QColor _color;
};

// The roadmap's loading face: a glass card with a large spinner and the fading messages, and
// "Dashboard" at the top left.
class RoadmapLoadingView final : public QWidget {
    Q_OBJECT
public:
    RoadmapLoadingView(bool dark, std::function<void()> onDashboard, QWidget *parent = nullptr);
    [[nodiscard]] static const QStringList &messages();
};

// The page's floating bar outside the application shell: home, the offline downloads panel
// (when the page has one) and settings.
class RoadmapBottomNav final : public QWidget {
    Q_OBJECT
public:
    RoadmapBottomNav(bool dark, std::function<void()> onHome, std::function<void()> onSettings,
                     std::function<void()> onOffline = {}, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _dark;
    // The bar and its shadow: the pulse behind it repaints a piece of it many times a second.
    StillPicture _still;
};
