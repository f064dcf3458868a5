#pragma once

#include <QWidget>
#include <functional>

#include "domain/reading_session.h"
#include "listening/ui/reading_display.h"
#include "ui/icons.h"

class FrameButton;
class QLabel;

// The introduction of a loaded session: the way back and the part indicator, then a frosted
// card with the title, the topic, the reading time, the questions and the level, what the
// reading practises, the countdown hint and the start button. Compact at a width below 600 and
// at a height below 760, measured on the view; the level badge needs a window 390 wide.
class ReadingReadyView final : public QWidget {
    Q_OBJECT
public:
    ReadingReadyView(const ReadingSession &session, bool dark, std::function<void()> onStart,
                     std::function<void()> onBack, QWidget *parent = nullptr);

    [[nodiscard]] const ReadingDisplay::ReadyFacts &facts() const { return _facts; }
    [[nodiscard]] FrameButton *startButton() const { return _start; }
    [[nodiscard]] FrameButton *backButton() const { return _back; }
    [[nodiscard]] bool isCompactWidth() const { return _compactWidth; }
    [[nodiscard]] bool isCompactHeight() const { return _compactHeight; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    QWidget *infoTile(Icon icon, const QString &value, const QString &label);
    [[nodiscard]] bool levelBadgeFits() const;

    ReadingSession _session;
    ReadingDisplay::ReadyFacts _facts;
    bool _dark;
    std::function<void()> _onStart;
    std::function<void()> _onBack;
    bool _compactWidth = false;
    bool _compactHeight = false;
    bool _badge = true;
    QWidget *_content = nullptr;
    FrameButton *_start = nullptr;
    FrameButton *_back = nullptr;
};
