#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <optional>

class RandomSource;

// One floating reply suggestion. Positions are the top-left corner in window coordinates,
// velocities in px/s with y growing downwards, times in seconds.
struct SuggestionBubble {
    QString text;
    QColor color;
    double delay = 0;
    double phase = 0;
    double wobble = 0;
    QPointF position;
    QPointF velocity;
    double age = 0;
    double opacity = 0;
    // The laid-out size of its view, once measured.
    std::optional<QSizeF> size;

    [[nodiscard]] QSizeF sizeOrDefault() const;
    [[nodiscard]] bool started() const { return age >= delay; }
    bool operator==(const SuggestionBubble &) const = default;
};

// The hand-written motion of the suggestion bubbles, one step per displayed frame.
namespace SuggestionPhysics {

inline constexpr QSizeF kDefaultSize{230, 52};
// The motion step never covers more than this, however long the frame took.
inline constexpr double kMaxStep = 1.0 / 30;
inline constexpr double kSpawnGap = 0.25;
inline constexpr double kFadeIn = 0.5;
inline constexpr double kFadeOut = 0.4;

// Amber, pink, green, blue; bubble i takes entry i mod 4.
[[nodiscard]] const QList<QColor> &palette();

// A fresh set for the list: each bubble in a shuffled horizontal slot of the band above the
// bottom inset, later ones starting higher and later.
[[nodiscard]] QList<SuggestionBubble> spawn(const QStringList &texts, QSizeF window,
                                            double bottomInset, RandomSource &random);
// Same texts in the same order.
[[nodiscard]] bool displayedEquals(const QList<SuggestionBubble> &bubbles,
                                   const QStringList &texts);
// Semi-implicit Euler with damping, a sideways wobble and a constant upward pull.
void integrate(SuggestionBubble &bubble, double dt);
// One pass over every started pair, pushing overlapping boxes apart along their smaller
// overlap and trading (damped) velocities along it.
void resolveCollisions(QList<SuggestionBubble> &bubbles);
// Puts bubbles outside the band back on its edge with a damped bounce.
void applyBounds(QList<SuggestionBubble> &bubbles, QSizeF window, double topLimit,
                 double bottomInset);

}  // namespace SuggestionPhysics

// The suggestion bubbles on show and their fade-out, driven by a frame clock that reports the
// seconds since it started.
class SuggestionField {
public:
    enum class Tick {
        Skipped,  // the clock did not move: nothing changed
        Moved,    // the bubbles moved; the view repaints
        Emptied,  // the fade-out ended: no bubbles, the clock stops
    };

    [[nodiscard]] const QList<SuggestionBubble> &bubbles() const { return _bubbles; }
    [[nodiscard]] QList<SuggestionBubble> &bubbles() { return _bubbles; }
    [[nodiscard]] bool hiding() const { return _hiding; }
    [[nodiscard]] bool isEmpty() const { return _bubbles.isEmpty(); }

    // The screen's inputs: true when a fresh set was laid out (the clock must run).
    bool update(const QStringList &texts, bool visible, QSizeF window, double bottomInset,
                RandomSource &random);
    // A fresh set at once, the old one dropped without a fade.
    void show(const QStringList &texts, QSizeF window, double bottomInset, RandomSource &random);
    // Every bubble gone at once, without a fade.
    void clear() {
        _bubbles.clear();
        _hiding = false;
    }
    // The clock (re)started at zero.
    void restartClock() { _lastElapsed = 0; }
    [[nodiscard]] Tick tick(double elapsed, QSizeF window, double topLimit, double bottomInset);

private:
    QList<SuggestionBubble> _bubbles;
    double _lastElapsed = 0;
    bool _hiding = false;
};
