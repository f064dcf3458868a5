#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "domain/placement_decision.h"

class FrameButton;
class QGraphicsOpacityEffect;
class QVBoxLayout;
class Tween;

// Shown in place of the summary while the placement is pending: how the lesson felt and where
// the learners place themselves, three option cards each, and a continue pill that only works
// once both are answered. The answers live in the sheet alone.
class PlacementCalibrationSheet final : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<void(FeelAnswer, SelfAnswer)>;
    PlacementCalibrationSheet(bool dark, Submit onSubmit, QWidget *parent = nullptr);

    [[nodiscard]] std::optional<FeelAnswer> feel() const { return _feel; }
    [[nodiscard]] std::optional<SelfAnswer> self() const { return _self; }
    [[nodiscard]] bool canContinue() const { return _feel && _self; }
    [[nodiscard]] FrameButton *option(FeelAnswer answer) const;
    [[nodiscard]] FrameButton *option(SelfAnswer answer) const;
    [[nodiscard]] FrameButton *continueButton() const { return _continue; }
    // The continue pill's opacity now.
    [[nodiscard]] qreal continueOpacity() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void fitMargins();

    bool _dark;
    Submit _onSubmit;
    std::optional<FeelAnswer> _feel;
    std::optional<SelfAnswer> _self;
    QList<FrameButton *> _feelOptions;
    QList<FrameButton *> _selfOptions;
    FrameButton *_continue = nullptr;
    QGraphicsOpacityEffect *_continueOpacity = nullptr;
    Tween *_fade = nullptr;
    QVBoxLayout *_column = nullptr;
};
