#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

#include "practice/practice_state.h"
#include "ui/icons.h"

class CrossFadeLabel;
class Tween;
class QHBoxLayout;

// The colours the speaking controls share.
namespace PracticeColors {
inline const QColor kGreen{0x10, 0xB9, 0x81};
inline const QColor kRed{0xEF, 0x44, 0x44};
inline const QColor kViolet{0x8B, 0x5C, 0xF6};
inline const QColor kAmber{0xF5, 0x9E, 0x0B};
inline const QColor kIndigo{0x4F, 0x46, 0xE5};
inline const QColor kCyan{0x06, 0xB6, 0xD4};
inline const QColor kInk{0x1B, 0x22, 0x38};
[[nodiscard]] QColor text(bool dark);
}  // namespace PracticeColors

// A wrapping label of the speaking screens in that size, weight and colour.
[[nodiscard]] QLabel *makePracticeLabel(const QString &text, int pixelSize, int weight,
                                        const QColor &colour, bool italic = false);
// The line above the record button that says what a press does: 22 high, centred, bold; a
// change of words cross-fades over 180 ms.
[[nodiscard]] CrossFadeLabel *makeRecordLabelLine(const QString &name);

// One word of the sentence, or its dashed placeholder while hidden (10 per character plus 8
// wide, 22 high). A word that becomes spoken pops.
class PracticeWordDisplay final : public QWidget {
    Q_OBJECT
public:
    PracticeWordDisplay(QString word, PracticeWordState state, bool hidden, bool dark,
                        QWidget *parent = nullptr);
    void setState(PracticeWordState state);
    [[nodiscard]] bool isHidden() const { return _hidden; }
    [[nodiscard]] QString word() const { return _word; }
    // The colour the word is drawn in now: a change of state moves it over 300 ms.
    [[nodiscard]] QColor colour() const;
    [[nodiscard]] QSize sizeHint() const override;
    // The dashed box of a hidden word, without its margins.
    [[nodiscard]] static QSize hiddenBox(const QString &word);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _word;
    PracticeWordState _state;
    bool _hidden;
    bool _dark;
    Tween *_pop;
    QColor _fromColour;
    Tween *_tint;
};

enum class PulseButtonResult { success, retry };

// The record button: a red circle (green on success) with its glyph, and a ripple while
// recording.
class PulseRippleButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { processing, success, retry, stop, mic };

    explicit PulseRippleButton(QWidget *parent = nullptr);
    void setLook(bool recording, bool processing, std::optional<PulseButtonResult> result);
    [[nodiscard]] Glyph glyph() const;
    // How far the glyph has faded in over the one before it, 0 to 1 over 200 ms.
    [[nodiscard]] qreal glyphShown() const;
    // The circle's fill now: a change of result moves it over 250 ms.
    [[nodiscard]] QColor fill() const;
    [[nodiscard]] bool isRippling() const;
    [[nodiscard]] QSize sizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _recording = false;
    bool _processing = false;
    std::optional<PulseButtonResult> _result;
    Tween *_ripple;
    Tween *_spin;
    Glyph _shownGlyph = Glyph::mic;
    Glyph _fadingGlyph = Glyph::mic;
    Tween *_glyphFade;
    QColor _fromFill;
    Tween *_fillFade;

    void paintGlyph(QPainter &painter, Glyph glyph, qreal opacity) const;
};

// The card's header: the phase pill, the XP chip, six stars and "stars/max".
class PracticePhaseHeader final : public QWidget {
    Q_OBJECT
public:
    explicit PracticePhaseHeader(bool dark, QWidget *parent = nullptr);
    void setValues(MasteryPhase phase, int stars, int maxStars, qint64 xp,
                   std::optional<int> awardedStarIndex);
    // The anchors of the flights.
    [[nodiscard]] QWidget *starRow() const { return _starRow; }
    [[nodiscard]] QLabel *xpChip() const { return _xp; }
    [[nodiscard]] QString phaseText() const;
    [[nodiscard]] QString starsText() const;
    [[nodiscard]] int litStars() const;

private:
    bool _dark;
    QLabel *_phase;
    QLabel *_xp;
    QWidget *_starRow;
    QLabel *_count;
};

// One pill per sentence: completed green, the current one in the accent colour. With a tap
// action each pill is a button that jumps to its sentence.
class DrillProgressBar final : public QWidget {
    Q_OBJECT
public:
    DrillProgressBar(bool dark, std::function<void(int)> onTap, QWidget *parent = nullptr);
    // How a pill is drawn; a change of look moves there over 180 ms.
    struct PillLook {
        QColor fill;
        QColor border;
        qreal borderWidth = 1;
        QColor glow;
    };

    void setValues(int count, int current, const QSet<int> &completed);
    [[nodiscard]] QList<QAbstractButton *> pills() const;
    [[nodiscard]] PillLook lookOf(int index) const;

private:
    bool _dark;
    std::function<void(int)> _onTap;
    QHBoxLayout *_row;
};

// The previous and next arrows; inactive without an action.
class DrillNavIcon final : public QAbstractButton {
    Q_OBJECT
public:
    DrillNavIcon(Icon icon, std::function<void()> onPressed, const QString &tooltip, bool dark,
                 QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon _icon;
    bool _dark;
};

// An inline error: red text on a faint red box.
class DrillErrorMessage final : public QLabel {
    Q_OBJECT
public:
    explicit DrillErrorMessage(const QString &message, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
