#pragma once

#include <QWidget>
#include <functional>

#include "domain/tutor_records.h"

class FrameButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class WindowOverlay;

// The recap of a finished conversation: a header by the goal's verdict, then (scrolling when
// the card reaches its height limit) the XP and exchanges chips, the words used, the tip, the
// mistakes with their corrections and the strengths, and a done button that closes it.
class SessionRecapSheet final : public QWidget {
    Q_OBJECT
public:
    // The card takes at most this share of the window's height.
    static constexpr qreal kMaxHeightShare = 0.82;

    explicit SessionRecapSheet(SessionRecap recap, QWidget *parent = nullptr);

    [[nodiscard]] const SessionRecap &recap() const { return _recap; }
    [[nodiscard]] FrameButton *doneButton() const { return _done; }
    // The scrolling middle between the header and the done button.
    [[nodiscard]] QScrollArea *middle() const { return _middle; }
    // Caps the sheet's height (the card's share of the window, less its padding).
    void setHeightLimit(int height);

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void done();

private:
    [[nodiscard]] QWidget *buildHeader();
    [[nodiscard]] QWidget *buildMiddle();
    void addStats(QVBoxLayout *column);
    void addNewWords(QVBoxLayout *column);
    void addTip(QVBoxLayout *column);
    void addMistakes(QVBoxLayout *column);
    void addStrengths(QVBoxLayout *column);

    SessionRecap _recap;
    QWidget *_header = nullptr;
    QWidget *_content = nullptr;
    FrameButton *_done = nullptr;
    QScrollArea *_middle = nullptr;
    int _heightLimit = QWIDGETSIZE_MAX;
};

// Opens the recap as a modal sheet rising over context's window; neither a tap outside nor
// Escape closes it, only its done button. onClosed runs once when the sheet has closed,
// however it closes (the view that opened it going away included).
WindowOverlay *showSessionRecapSheet(QWidget *context, const SessionRecap &recap,
                                     std::function<void()> onClosed);
