/*
 * Turns a paragraph and its highlighted words into runs, lays them out in one text document and
 * maps pointer positions, arrow keys and taps back to those runs. The document and the width it
 * was last laid out for are shared by measuring, hit testing and painting, so code that reads
 * positions must first lay it out at the view's own width. Mouse release and the Enter, Return and
 * Space keys meet in activateRun, which picks the signal to send. Hovering is separate: it tracks
 * a run and starts a timer that reports a highlighted word.
 */
#include "vocabulary/ui/word_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "core/slot_guard.h"
#include "ui/style/tokens.h"

using namespace Qt::StringLiterals;
using Kind = WordText::Run::Kind;

namespace {

constexpr std::chrono::milliseconds kRestDelay{300};
constexpr qreal kUnderlineWidth = 1.3;
constexpr int kMarkRadius = 4;

}  // namespace

WordTextView::WordTextView(QString text, QList<HighlightedWord> highlighted, Look look,
                           QWidget *parent)
    : QWidget(parent),
      _text(std::move(text)),
      _highlighted(std::move(highlighted)),
      _look(std::move(look)),
      _runs(WordText::runs(_text, _highlighted)) {
    setMouseTracking(true);
    setFocusPolicy(firstTappableRun() >= 0 ? Qt::StrongFocus : Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(_text);
    _rest.setSingleShot(true);
    _rest.setInterval(kRestDelay);
    connect(&_rest, &Motion::Timer::timeout, this, [this] {
        guardSlot(u"WordText", [this] {
            if (_hovered >= 0 && _runs[_hovered].kind == Kind::highlighted)
                Q_EMIT highlightRested(_runs[_hovered].highlight, runRect(_hovered));
        });
    });
    build();
}

// Refills the document from the runs, for the constructor and again after a font change. The runs
// themselves stay the same; only formats and measurements are renewed.
void WordTextView::build() {
    _document.clear();
    _document.setDocumentMargin(0);
    QTextOption option = _document.defaultTextOption();
    option.setAlignment(_look.alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _document.setDefaultTextOption(option);
    QFont base = font();
    base.setPixelSize(_look.pixelSize);
    base.setItalic(_look.italic);
    _document.setDefaultFont(base);
    QTextCharFormat plain;
    plain.setForeground(_look.color);
    const QTextCharFormat word = plain;
    QTextCharFormat highlighted = plain;
    highlighted.setForeground(_look.highlightColor);
    highlighted.setFontWeight(QFont::Bold);
    QTextCursor cursor(&_document);
    for (const WordText::Run &run : _runs) {
        const QString part = _text.mid(run.start, run.length);
        switch (run.kind) {
            case Kind::plain:
                cursor.insertText(part, plain);
                break;
            case Kind::word:
                cursor.insertText(part, word);
                break;
            case Kind::highlighted:
                cursor.insertText(part, highlighted);
                break;
        }
    }
    // No real width equals -1, so the next layoutFor lays the new contents out. The heights found
    // for the old contents are dropped with it.
    _laidOutWidth = -1;
    _heights.clear();
    updateGeometry();
    update();
}

// Laid out when it is measured, painted or a word is looked for, not when resized: a view
// resized on its way to its place is not laid out at every size it passes.
void WordTextView::layoutFor(int width) const {
    if (_laidOutWidth == width) return;
    // A negative width would switch wrapping off in QTextDocument, so the document gets at least
    // 1. The width asked for is remembered as it came, so asking again for 0 returns early.
    _document.setTextWidth(std::max(width, 1));
    _laidOutWidth = width;
}

int WordTextView::heightForWidth(int width) const {
    return _heights.at(width, [&] {
        // Measuring can leave the document laid out at a width other than the view's, which is why
        // runRect, runAt and paintEvent call layoutFor(width()) themselves.
        layoutFor(width);
        // An empty text still gets the height of one line of its font.
        return std::max(qCeil(_document.size().height()),
                        QFontMetrics(_document.defaultFont()).height());
    });
}

QSize WordTextView::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize WordTextView::minimumSizeHint() const { return {40, heightForWidth(std::max(width(), 40))}; }

bool WordTextView::tappable(qsizetype run) const {
    return run >= 0 && run < _runs.size() && _runs[run].kind != Kind::plain;
}

qsizetype WordTextView::firstTappableRun() const {
    for (qsizetype i = 0; i < _runs.size(); ++i)
        if (tappable(i)) return i;
    return -1;
}

QRect WordTextView::runRect(qsizetype run) const {
    if (run < 0 || run >= _runs.size()) return {};
    layoutFor(width());
    const QTextBlock block = _document.begin();
    const QTextLayout *layout = block.layout();
    if (!layout) return {};
    const int start = static_cast<int>(_runs[run].start);
    const int end = static_cast<int>(_runs[run].start + _runs[run].length);
    const QTextLine line = layout->lineForTextPosition(start);
    if (!line.isValid()) return {};
    // Only the part of the run on its first line counts: on a line that ends at position 14, a run
    // from 10 to 18 gets a box from 10 to 14.
    const int lineEnd = line.textStart() + line.textLength();
    const qreal x1 = line.cursorToX(start);
    const qreal x2 = line.cursorToX(std::min(end, lineEnd));
    const QPointF origin = layout->position();
    // In right-to-left text the end lies left of the start, so the smaller x is the left edge and
    // the width is the absolute difference.
    return QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1),
                  line.height())
        .toAlignedRect();
}

qsizetype WordTextView::runAt(const QPoint &point) const {
    layoutFor(width());
    const int position = _document.documentLayout()->hitTest(point, Qt::ExactHit);
    if (position < 0) return -1;
    for (qsizetype i = 0; i < _runs.size(); ++i) {
        const WordText::Run &run = _runs[i];
        if (position >= run.start && position < run.start + run.length) return i;
    }
    return -1;
}

void WordTextView::activateRun(qsizetype run) {
    // A miss from runAt and an unset mark both arrive as -1 and count as a tap on the background.
    if (!tappable(run)) {
        Q_EMIT backgroundTapped();
        return;
    }
    const WordText::Run &r = _runs[run];
    if (r.kind == Kind::highlighted)
        Q_EMIT highlightTapped(r.highlight, runRect(run));
    else
        Q_EMIT wordTapped(_text.mid(r.start, r.length));
}

void WordTextView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    layoutFor(width());
    if (hasFocus() && tappable(_marked)) {
        const QRect mark = runRect(_marked).adjusted(-3, -1, 3, 1);
        painter.setPen(QPen(_look.highlightColor, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(mark, kMarkRadius, kMarkRadius);
    }
    if (_look.underlineColor.isValid()) {
        // Painted rather than formatted: the text format's dotted line has no thickness.
        painter.setPen(QPen(_look.underlineColor, kUnderlineWidth, Qt::DotLine));
        for (qsizetype i = 0; i < _runs.size(); ++i) {
            if (_runs[i].kind != Kind::word) continue;
            const QRect box = runRect(i);
            const qreal y = box.bottom() - 1.5;
            painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
        }
    }
    _document.drawContents(&painter);
}

void WordTextView::mouseMoveEvent(QMouseEvent *event) {
    const qsizetype run = runAt(event->position().toPoint());
    setCursor(tappable(run) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Moving inside one run neither restarts nor repeats the timer, so a highlighted word is
    // reported once per visit, 300 ms after the pointer entered it.
    if (run == _hovered) return;
    _hovered = run;
    _rest.stop();
    if (tappable(run) && _runs[run].kind == Kind::highlighted) _rest.start();
}

void WordTextView::leaveEvent(QEvent *event) {
    _hovered = -1;
    _rest.stop();
    QWidget::leaveEvent(event);
}

// The text takes its presses: what a tap means is decided when it is released.
void WordTextView::mousePressEvent(QMouseEvent *event) { event->accept(); }

void WordTextView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // The run under the release point decides, even if the press began on another one.
    guardSlot(u"WordText", [&] { activateRun(runAt(event->position().toPoint())); });
}

// Walks over plain runs to the nearest word: from run 0, with run 1 plain and run 2 a word, a step
// of 1 marks 2. If 2 is the last word, another step runs off the end and the mark stays there.
void WordTextView::moveMark(int step) {
    qsizetype next = _marked;
    do {
        next += step;
    } while (next >= 0 && next < _runs.size() && !tappable(next));
    if (tappable(next)) _marked = next;
    update();
}

void WordTextView::keyPressEvent(QKeyEvent *event) {
    // The runs are in reading order, so in a right-to-left layout the Left key goes to the next
    // one.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
        case Qt::Key_Right:
            moveMark(rtl ? -1 : 1);
            return;
        case Qt::Key_Left:
            moveMark(rtl ? 1 : -1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            guardSlot(u"WordText", [&] { activateRun(_marked); });
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void WordTextView::focusInEvent(QFocusEvent *event) {
    // A mark left from an earlier focus is kept; the first word is marked only when there is none.
    if (!tappable(_marked)) _marked = firstTappableRun();
    update();
    QWidget::focusInEvent(event);
}

void WordTextView::focusOutEvent(QFocusEvent *event) {
    update();
    QWidget::focusOutEvent(event);
}

void WordTextView::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) build();
    QWidget::changeEvent(event);
}

#include "moc_word_text_view.cpp"
