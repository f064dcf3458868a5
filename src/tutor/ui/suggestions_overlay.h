#pragma once

#include <QHash>
#include <QImage>
#include <QRegion>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "tutor/tutor_effects_bubbles.h"

class EffectClock;
class RandomSource;

// Draws one suggestion bubble: its glow (a blurred pill in its colour), the tinted frosted pill,
// the light bulb and the text, all drawn once per text, size, colour and pixel ratio into a kept
// image.
class SuggestionBubblePainter {
public:
    // blur false draws the glow as plain rings instead (the benchmark's baseline).
    void paint(QPainter &painter, const SuggestionBubble &bubble, qreal devicePixelRatio,
               bool blur = true);
    [[nodiscard]] static QSizeF measure(const QString &text, qreal maximumWidth);

private:
    [[nodiscard]] const QImage &glow(QSizeF size, const QColor &color, qreal devicePixelRatio);
    [[nodiscard]] const QImage &look(const SuggestionBubble &bubble, QSizeF size,
                                     qreal devicePixelRatio);
    static void paintPlain(QPainter &painter, const SuggestionBubble &bubble, QSizeF size);
    static void paintPill(QPainter &painter, const SuggestionBubble &bubble, QSizeF size);

    QHash<QString, QImage> _glows;
    QHash<QString, QImage> _looks;
};

// The learner's reply suggestions as frosted bubbles that float up from above the transcript,
// sway, push each other apart and gather below the top bar; they fade out together when the
// turn passes. Decoration only: every pointer event passes through to what lies beneath. It
// fills the screen it is placed on; its frame clock runs only while bubbles are on show, and a
// frame repaints only where bubbles were and are.
class SuggestionsOverlay final : public QWidget {
    Q_OBJECT
public:
    explicit SuggestionsOverlay(QWidget *parent = nullptr);
    // A fixed random source for tests and screenshots; it must outlive the overlay.
    explicit SuggestionsOverlay(RandomSource &random, QWidget *parent = nullptr);
    ~SuggestionsOverlay() override;

    // The screen's inputs at each of its renders: topLimit is the highest a bubble may rise
    // (from the top), bottomInset the band kept free at the bottom.
    void setInputs(const QStringList &suggestions, bool visible, qreal topLimit, qreal bottomInset);

    [[nodiscard]] bool isTicking() const;
    [[nodiscard]] int bubbleCount() const;
    [[nodiscard]] const SuggestionField &field() const { return _field; }
    // Where a bubble is drawn (its box scaled about its centre), in the view.
    [[nodiscard]] QRectF drawnRect(const SuggestionBubble &bubble) const;
    // The largest width a bubble may take here.
    [[nodiscard]] qreal maximumBubbleWidth() const;
    // A bubble's laid-out size for its text.
    [[nodiscard]] QSizeF measure(const QString &text) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFresh();
    void onFrame();
    void measureBubbles();
    void repaintBubbles();
    void showPendingSoon();

    std::unique_ptr<RandomSource> _ownRandom;
    RandomSource &_random;
    EffectClock *_frames = nullptr;
    SuggestionField _field;
    QStringList _pending;
    bool _pendingShow = false;
    qreal _topLimit = 0;
    qreal _bottomInset = 0;
    QRegion _lastPainted;
    SuggestionBubblePainter _painter;
};
