#pragma once

#include <QPixmap>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "ui/frame_button.h"
#include "ui/icons.h"

class QLabel;

// The pieces the reading views share. `dark` is true when a view is styled for the page's own
// picture (white text) and false on the light shell.

// A round frosted button showing only an icon, named for screen readers.
[[nodiscard]] FrameButton *readingIconButton(Icon icon, const QString &accessibleName, bool dark,
                                             std::function<void()> onTap);
// A frosted pill with an icon and a text.
[[nodiscard]] FrameButton *readingPillButton(Icon icon, const QString &text, bool dark,
                                             std::function<void()> onTap);
// A wide filled button in a colour; disabled it keeps its colour at 40 %.
[[nodiscard]] FrameButton *readingActionButton(const QString &text, const QColor &colour,
                                               std::function<void()> onTap);
// The frosted card the views' panels sit on, holding content inside that padding.
[[nodiscard]] QWidget *readingCard(bool dark, QWidget *content, int padding = 20);
// A row that centres content, which takes the whole width up to its own maximum width.
[[nodiscard]] QWidget *readingCentred(QWidget *content);
// A label in the screens' sans face.
[[nodiscard]] QLabel *readingText(const QString &text, int pixelSize, int weight,
                                  const QColor &colour, bool wrap = true);

// The countdown: a timer icon and "m:ss" in tabular figures on a tinted chip, teal or red. It
// keeps one size for the whole run, so a new second repaints only the chip.
class CountdownChip final : public QWidget {
    Q_OBJECT
public:
    explicit CountdownChip(qint64 seconds, QWidget *parent = nullptr);
    void setSeconds(qint64 seconds);
    [[nodiscard]] qint64 seconds() const { return _seconds; }
    [[nodiscard]] QString text() const;
    [[nodiscard]] QColor colour() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The chip's face without its time, and the time's characters laid out once: a tick then
    // only copies pixels and places glyphs.
    struct Glyphs {
        qreal cell = 0;
        std::array<QStaticText, 10> digits;
        QStaticText other;
        qreal otherAdvance = 0;
    };
    [[nodiscard]] QFont textFont() const;
    [[nodiscard]] const QPixmap &face(const QColor &ink);
    [[nodiscard]] const Glyphs &glyphs();
    qint64 _seconds;
    QPixmap _face;
    QColor _faceInk;
    std::optional<Glyphs> _glyphs;
};

// A thin bar filled to a fraction.
class ReadingProgressLine final : public QWidget {
    Q_OBJECT
public:
    ReadingProgressLine(QColor fill, QColor track, QWidget *parent = nullptr);
    void setFraction(qreal fraction);
    [[nodiscard]] qreal fraction() const { return _fraction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _fill;
    QColor _track;
    qreal _fraction = 0;
};
