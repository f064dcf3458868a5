#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/text/sentence_chunking.h"

class QLabel;
class QVBoxLayout;
class DashedContainer;

// What the board shows; its owner keeps the lists and the verdict.
struct ScrambleBoardValues {
    QList<ScrambledToken> bankWords;
    QList<ScrambledToken> answerWords;
    bool showFeedback = false;
    // Only true counts as right.
    std::optional<bool> isCorrect;
    QString correctSentence;
    bool isDark = false;
    QColor accentColor{0x06, 0xB6, 0xD4};

    bool operator==(const ScrambleBoardValues &) const = default;
};

// What the board asks of its owner. `onReorder` gets the dragged word's old index and the drop
// index counted in the list before the word was lifted (ScrambleRules::reordered applies it).
struct ScrambleBoardActions {
    std::function<void(const ScrambledToken &)> onAddWord;
    std::function<void(const ScrambledToken &)> onRemoveWord;
    std::function<void(int from, int to)> onReorder;
};

// One word of the board: a rounded outlined chip. Answer rows carry a drag handle, their
// position and a remove mark, can be dragged by the mouse from anywhere in the row, and move
// with Alt+Up and Alt+Down.
class ScrambleChip final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { bank, answer, feedback };

    ScrambleChip(Kind kind, ScrambledToken word, int position, QColor outline, QColor tint,
                 QColor accent, bool dark, QWidget *parent = nullptr);

    [[nodiscard]] Kind kind() const { return _kind; }
    [[nodiscard]] const ScrambledToken &word() const { return _word; }
    [[nodiscard]] int position() const { return _position; }
    [[nodiscard]] QColor outline() const { return _outline; }
    [[nodiscard]] bool isDragging() const { return _dragging; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    // The font the word is drawn in, and the word as it fits the chip (elided only when the
    // chip is narrower than its word).
    [[nodiscard]] QFont labelFont() const;
    [[nodiscard]] QString shownWord() const;

    std::function<void(ScrambleChip &, int dy)> onDragMoved;
    std::function<void(ScrambleChip &)> onDropped;
    std::function<void(ScrambleChip &, int step)> onKeyboardMove;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString numberText() const;
    [[nodiscard]] QRectF frameBox() const;
    [[nodiscard]] QRectF wordBox() const;

    Kind _kind;
    ScrambledToken _word;
    int _position;
    QColor _outline;
    QColor _tint;
    QColor _accent;
    bool _dark;
    QPoint _pressedAt;
    bool _pressed = false;
    bool _dragging = false;
};

// The board of the word-order exercises: the word bank, and the answer being built or, once the
// owner has checked it, the feedback with the correct sentence under a wrong answer. It keeps
// no state: every change goes to its owner, who hands it new values.
class ScrambleBoard final : public QWidget {
    Q_OBJECT
public:
    explicit ScrambleBoard(ScrambleBoardActions actions, QWidget *parent = nullptr);

    void setValues(ScrambleBoardValues values);
    [[nodiscard]] const ScrambleBoardValues &values() const { return _values; }

    [[nodiscard]] QList<ScrambleChip *> bankChips() const;
    [[nodiscard]] QList<ScrambleChip *> answerChips() const;
    [[nodiscard]] QList<ScrambleChip *> feedbackChips() const;
    // The keys of the answer rows in order (ScrambleRules::rowKey).
    [[nodiscard]] QStringList rowKeys() const;
    [[nodiscard]] bool showsAllWordsUsed() const;
    [[nodiscard]] bool showsEmptyAnswerHints() const;
    [[nodiscard]] bool showsDragHint() const;
    [[nodiscard]] bool showsCorrectSentence() const;
    [[nodiscard]] QWidget *feedbackBox() const { return _feedback; }

private:
    enum class Area { none, bank, answer, feedback };

    // Runs an owner's action; the focus follows the word only when the owner rebuilt the board.
    void ask(Area area, int index, const std::function<void()> &action);
    void rebuild();
    void buildBank();
    void buildAnswer();
    void buildFeedback();
    void restoreFocus();
    void dragMoved(ScrambleChip &chip, int dy);
    void dropped(ScrambleChip &chip);
    void keyboardMove(ScrambleChip &chip, int step);
    [[nodiscard]] QList<ScrambleChip *> chipsOf(ScrambleChip::Kind kind) const;

    ScrambleBoardActions _actions;
    ScrambleBoardValues _values;
    bool _built = false;
    QVBoxLayout *_column = nullptr;
    QWidget *_content = nullptr;
    QWidget *_feedback = nullptr;
    QLabel *_allWordsUsed = nullptr;
    QWidget *_emptyHints = nullptr;
    QLabel *_dragHint = nullptr;
    QLabel *_correctSentence = nullptr;
    QList<QPoint> _rowOrigins;
    Area _focusArea = Area::none;
    int _focusIndex = -1;
    int _rebuilds = 0;
};
