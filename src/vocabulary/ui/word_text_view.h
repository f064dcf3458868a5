#pragma once

#include <QColor>
#include <QList>
#include <QTextDocument>
#include <QWidget>
#include <optional>

#include "domain/scenario.h"
#include "ui/heights_by_width.h"
#include "ui/motion.h"
#include "vocabulary/word_text.h"

// A paragraph whose words can be tapped: every word of the text, and the lesson's highlighted
// words drawn bold in the accent colour. The keyboard reaches the words too: Left and Right
// move between them, Enter and Space press the one marked.
class WordTextView final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int pixelSize = 18;
        QColor color;
        QColor highlightColor;
        // A dotted underline under each tappable word, when valid.
        QColor underlineColor;
        bool italic = false;
        Qt::Alignment alignment = Qt::AlignLeading;
    };

    WordTextView(QString text, QList<HighlightedWord> highlighted, Look look,
                 QWidget *parent = nullptr);

    [[nodiscard]] const QString &text() const { return _text; }
    [[nodiscard]] const QList<WordText::Run> &runs() const { return _runs; }
    // The box of a run in this view's coordinates (its first line when it wraps).
    [[nodiscard]] QRect runRect(qsizetype run) const;
    // The index of the first run that can be tapped (a word or a highlighted word); -1 for none.
    [[nodiscard]] qsizetype firstTappableRun() const;
    // The run under a point of this view; -1 for none.
    [[nodiscard]] qsizetype runAt(const QPoint &point) const;
    // Presses a run as a tap would.
    void activateRun(qsizetype run);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A plain word was tapped: its text as written.
    void wordTapped(const QString &word);
    // A highlighted word was tapped, or the pointer rested on it; its box in this view.
    void highlightTapped(qsizetype highlight, const QRect &box);
    void highlightRested(qsizetype highlight, const QRect &box);
    // A tap that no word took.
    void backgroundTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void layoutFor(int width) const;
    [[nodiscard]] bool tappable(qsizetype run) const;
    void moveMark(int step);

    QString _text;
    QList<HighlightedWord> _highlighted;
    Look _look;
    QList<WordText::Run> _runs;
    mutable QTextDocument _document;
    mutable int _laidOutWidth = -1;
    // Heights already found for a few widths.
    mutable HeightsByWidth<4> _heights;
    qsizetype _marked = -1;
    qsizetype _hovered = -1;
    Motion::Timer _rest;
};
