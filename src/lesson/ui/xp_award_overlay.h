#pragma once

#include <QWidget>
#include <optional>

class ILearningProgressService;
class Tween;
struct LearningProgress;

// A short pop-up, "+", the amount and "XP", over the page whenever the learner's total XP
// rises: it grows in, holds, and fades out while it rises, over 1.5 seconds. It lets every
// pointer event through to the page below.
class XpAwardOverlay final : public QWidget {
    Q_OBJECT
public:
    XpAwardOverlay(ILearningProgressService &progress, QWidget *parent = nullptr);

    // The amount to show when the total moves from last to total: none when it did not rise,
    // and none for a first award above 40 from a total of 0 (progress arriving, not earned).
    [[nodiscard]] static std::optional<qint64> awardFor(qint64 last, qint64 total);

    struct Frame {
        qreal scale = 0;
        qreal opacity = 0;
        // Upwards, in pill heights.
        qreal rise = 0;
        bool operator==(const Frame &) const = default;
    };
    // The pop-up at t (0 to 1) of its run.
    [[nodiscard]] static Frame frameAt(qreal t);

    [[nodiscard]] bool isShowing() const;
    [[nodiscard]] qint64 amount() const { return _amount; }
    [[nodiscard]] qint64 lastTotal() const { return _lastTotal; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onProgress(const LearningProgress &progress);

    Tween *_run;
    qint64 _lastTotal = 0;
    qint64 _amount = 0;
};
