#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "frame/state/active_languages_state.h"
#include "ui/animated_widget.h"

class ActiveLanguagesCubit;
class FlagIcon;
class QGraphicsOpacityEffect;
class Tween;

// The language's flag on a white card that breathes (100 % to 104 %) unless still.
class PulsingFlag final : public AnimatedWidget {
    Q_OBJECT
public:
    PulsingFlag(const QString &code, bool still, QWidget *parent = nullptr);
    ~PulsingFlag() override;
    void setStill(bool still);
    [[nodiscard]] bool isStill() const { return _still; }
    [[nodiscard]] qreal scale() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    [[nodiscard]] bool wantsMotion() const override { return !_still; }
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<FlagIcon> _flag;
    bool _still;
};

// Covers the page while the learning language switches and when the switch failed; restarts
// the application when the switch is ready for it (the active languages reach restartPending).
class LanguageSwitchingOverlay final : public QWidget {
    Q_OBJECT
public:
    LanguageSwitchingOverlay(QWidget *content, ActiveLanguagesCubit &activeLanguages,
                             QWidget *parent = nullptr);

    // Shows what a switch status asks for: the page alone (idle), or the layer with the
    // progress or the failure; a change into restartPending restarts the application. The
    // active languages' every change comes here.
    void showStatus(const SwitchStatus &status);
    [[nodiscard]] bool isShowing() const;
    // The layer over the page (its texts and buttons), for tests and screenshots.
    [[nodiscard]] QWidget *layer() const;
    [[nodiscard]] qreal opacity() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildContent(const SwitchStatus &status);
    void applyOpacity(qreal opacity);

    QWidget *_content;
    ActiveLanguagesCubit &_activeLanguages;
    class Layer;
    Layer *_layer;
    Tween *_fade;
    QGraphicsOpacityEffect *_effect = nullptr;
    SwitchStatus _status;
    QPointer<QWidget> _body;
};
