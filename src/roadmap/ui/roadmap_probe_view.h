#pragma once

#include <QWidget>
#include <functional>

#include "domain/roadmap.h"

class PillButton;
class QPushButton;

// While the placement is pending: the first step alone, to start the first lesson, and a
// link for choosing the level by hand. Both are off while a start runs.
class RoadmapProbeView final : public QWidget {
    Q_OBJECT
public:
    RoadmapProbeView(const RoadmapStep &first, bool dark, std::function<void()> onStart,
                     std::function<void()> onChooseLevel, QWidget *parent = nullptr);
    void setBusy(bool busy);
    [[nodiscard]] PillButton *startButton() const { return _start; }
    [[nodiscard]] QPushButton *manualLink() const { return _manual; }

private:
    PillButton *_start;
    QPushButton *_manual;
};
