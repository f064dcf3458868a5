#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/flashcard_item.h"
#include "speech/tts_service.h"
#include "ui/icons.h"
#include "ui/motion.h"

class ITtsService;
class QLabel;
class QStackedLayout;
class Tween;

// The colours the deck speaks in.
namespace FlashcardColors {
inline const QColor kFront{0x4F, 0x46, 0xE5};
inline const QColor kBack{0x10, 0xB9, 0x81};
inline const QColor kDontKnow{0xD3, 0x2F, 0x2F};
inline const QColor kUnsure{0xF5, 0x7C, 0x00};
inline const QColor kKnow{0x38, 0x8E, 0x3C};
}  // namespace FlashcardColors

// The three self-ratings of a card: label key, colour, icon and the quality handed on.
struct FlashcardRating {
    const char *labelKey;
    QColor colour;
    Icon icon;
    int quality;
    const char *feedbackKey;
};
[[nodiscard]] const QList<FlashcardRating> &flashcardRatings();

// The back's detail lines in the interface language: the pronunciation and part-of-speech
// lines get translated labels (their prefixes in any letter case), examples stay as they are.
[[nodiscard]] QString localizedFlashcardDetails(const QStringList &details);

// One side of a card: the question or answer label, the text (with the speaker on the front),
// on the back the details and the level chip, and the flip hint at the bottom.
class FlashcardFace final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        const FlashcardItem &card;
        bool front;
        bool dark;
        bool wide;
        ITtsService *tts;
        QString targetLanguage;
        TtsMode ttsMode;
        std::optional<bool> cached;
    };
    explicit FlashcardFace(const Inputs &inputs, QWidget *parent = nullptr);
    [[nodiscard]] QColor accent() const { return _accent; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _accent;
    bool _dark;
};

// The card: a button that turns about its vertical axis between its two faces.
class FlashcardCard final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFlipDuration{500};
    // The perspective of the turn: how much nearer edges grow per pixel of depth.
    static constexpr qreal kPerspective = 0.001;

    FlashcardCard(FlashcardFace *front, FlashcardFace *back, QWidget *parent = nullptr);
    void setFlipped(bool flipped);
    [[nodiscard]] bool isFlipped() const { return _flipped; }
    // The angle drawn now, 0 (front) to 180 (back), overshooting a little on the way.
    [[nodiscard]] qreal angle() const;
    [[nodiscard]] bool isTurning() const;
    [[nodiscard]] FlashcardFace *front() const { return _front; }
    [[nodiscard]] FlashcardFace *back() const { return _back; }
    // The face that can be seen now.
    [[nodiscard]] FlashcardFace *visibleFace() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFaces();

    FlashcardFace *_front;
    FlashcardFace *_back;
    Tween *_turn;
    bool _flipped = false;
    QPixmap _frontShot;
    QPixmap _backShot;
};

// A tappable frosted tile of the rating slot.
class FlashcardRatingButton final : public QAbstractButton {
    Q_OBJECT
public:
    FlashcardRatingButton(const FlashcardRating &rating, bool dark, QWidget *parent = nullptr);
    [[nodiscard]] int quality() const { return _rating.quality; }
    void setEntrance(qreal progress);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FlashcardRating _rating;
    bool _dark;
    qreal _entrance = 1;
};

// A deck of flashcards shown one at a time: a tap (or Space) turns the card, one of three
// ratings (or the keys 1, 2 and 3 once turned) sends the card's id and quality out, a short
// banner answers, and the next card comes in; after the last the view reports completion.
// The view keeps no learning state: its owner decides what a rating does.
class FlashcardsWidget final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWindow = 700;
    static constexpr QSize kWideCard{460, 480};
    static constexpr int kSlotHeight = 100;
    static constexpr std::chrono::milliseconds kCompletionDelay{200};
    static constexpr std::chrono::milliseconds kPageDuration{300};
    static constexpr std::chrono::milliseconds kFeedbackStay{800};
    static constexpr std::chrono::milliseconds kFeedbackEntrance{300};
    static constexpr std::chrono::milliseconds kRatingEntrance{200};

    struct Inputs {
        QList<FlashcardItem> flashcards;
        std::function<void(const QString &cardId, int quality)> onRating;
        std::function<void()> onComplete;
        std::function<void()> onFlip;
        QString targetLanguage;
        TtsMode ttsMode = TtsMode::defaultMode;
        // Fronts known to have cached audio; none lets the speaker find out for itself.
        std::optional<QSet<QString>> cachedWords;
    };

    FlashcardsWidget(Inputs inputs, ITtsService *tts, QWidget *parent = nullptr);

    [[nodiscard]] int currentIndex() const { return _currentIndex; }
    [[nodiscard]] bool isFlipped() const { return _isFlipped; }
    [[nodiscard]] std::optional<QString> feedbackText() const { return _feedbackText; }
    [[nodiscard]] QColor feedbackColor() const { return _feedbackColor; }
    [[nodiscard]] FlashcardCard *card() const { return _card; }
    [[nodiscard]] QList<FlashcardRatingButton *> ratingButtons() const { return _ratings; }
    // The slot's counter, "2 / 5"; empty while the rating buttons show.
    [[nodiscard]] QString counterText() const;
    // Whether the card is drawn at the wide window's fixed size.
    [[nodiscard]] bool usesWideCard() const;

    [[nodiscard]] const QList<FlashcardItem> &flashcards() const { return _inputs.flashcards; }
    // The owner learnt which fronts have cached audio: the speaker of the card shown follows.
    void setCachedWords(std::optional<QSet<QString>> cachedWords);

    void toggleFlip();
    void rate(int quality);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showCard(int index);
    void renderSlot();
    void showFeedback(const FlashcardRating &rating);
    void placeCard();
    void placeFeedback();
    [[nodiscard]] QRect cardArea() const;

    Inputs _inputs;
    ITtsService *_tts;
    bool _dark;
    int _currentIndex = 0;
    bool _isFlipped = false;
    std::optional<QString> _feedbackText;
    QColor _feedbackColor = Qt::white;
    bool _wide = false;
    bool _completing = false;

    FlashcardCard *_card = nullptr;
    QLabel *_empty = nullptr;
    QWidget *_slot = nullptr;
    QLabel *_counter = nullptr;
    QWidget *_ratingRow = nullptr;
    QList<FlashcardRatingButton *> _ratings;
    QWidget *_feedback = nullptr;
    Tween *_ratingEntrance;
    Tween *_feedbackEntrance;
    Tween *_page;
    Motion::Timer *_feedbackTimer;
    Motion::Timer *_completion;
};
