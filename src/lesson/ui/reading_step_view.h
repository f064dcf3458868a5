#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "domain/vocabulary_word.h"
#include "frame/ui/coach_tour.h"
#include "lesson/reading_step_cubit.h"

class ICoachMarks;
class ITtsService;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class ReadingDictionaryPanel;
class RoundedFrame;
class TtsSoundButton;
class VamuButton;
class VocabularyWidget;
class WordCard;
class WordTextView;

// The lesson's words and the words looked up while reading, beside the text on wide windows.
class ReadingSidePanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;

    ReadingSidePanel(ReadingStepCubit &step, bool dark, QWidget *parent = nullptr);
    void setLessonWords(const QList<VocabularyWord> &words);
    void render(const ReadingStepState &state);
    [[nodiscard]] int tab() const { return _tab; }

private:
    ReadingStepCubit &_step;
    bool _dark;
    int _tab = -1;
    QList<QAbstractButton *> _tabs;
    QStackedWidget *_pages;
    VocabularyWidget *_lessonWords;
    ReadingDictionaryPanel *_dictionary;
};

// The reading step: the controls bar (translation, lesson words on narrow windows, play all
// with its autoplay badge, continue), the lesson's sentences with their speakers, the word help
// (cards of highlighted words, every other word looked up) and, on wide windows, the side panel.
// It owns the step's holder and tells it when the step is left. The first time a learner reads a
// lesson with sentences, a tour walks over the controls; without coach marks it never shows.
class ReadingStepView final : public QWidget, public CoachTourMixin {
    Q_OBJECT
public:
    ReadingStepView(std::unique_ptr<ReadingStepCubit> step, QList<VocabularyWord> lessonWords,
                    bool dark, std::function<void()> onContinue, ICoachMarks *coachMarks,
                    QWidget *parent = nullptr);
    ~ReadingStepView() override;

    [[nodiscard]] ReadingStepCubit &step() const { return *_step; }
    void setLessonWords(QList<VocabularyWord> words);
    [[nodiscard]] bool isWide() const { return _wide; }
    [[nodiscard]] WordCard *openCard() const;
    [[nodiscard]] QList<WordTextView *> sentenceTexts() const;
    [[nodiscard]] ReadingSidePanel *sidePanel() const { return _side; }
    [[nodiscard]] QScrollArea *scrollArea() const { return _scroll; }
    // The translation toggle: the eye flips the translations, the switch sets them.
    [[nodiscard]] QToolButton *translationEye() const { return _translationEye; }
    [[nodiscard]] QAbstractButton *translationSwitch() const { return _translationSwitch; }

    // Where the tour points at the first word that can be looked up; none without one.
    [[nodiscard]] QWidget *firstWordAnchor() const { return _firstWord; }

protected:
    QList<CoachTarget> buildCoachTargets() override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct SentenceItem {
        QWidget *row = nullptr;
        WordTextView *text = nullptr;
        QLabel *translation = nullptr;
        TtsSoundButton *speaker = nullptr;
        QToolButton *stop = nullptr;
        QWidget *divider = nullptr;
    };

    void render(const ReadingStepState &state);
    void renderSentence(int index, const ReadingStepState &state);
    void updateWidth();
    void onWordTapped(const QString &word);
    void openCardFor(WordTextView *view, qsizetype highlight, const QRect &box, bool fromTap);
    void closeCard();
    // Scrolling keeps the card until its word has left the visible text.
    void closeCardIfWordLeft();
    void centre(int index);
    void openLessonWordsSheet();
    void renderLessonWordsButton();
    void placeFirstWordAnchor();

    std::unique_ptr<ReadingStepCubit> _step;
    QList<VocabularyWord> _lessonWords;
    bool _dark;
    bool _wide = false;
    std::function<void()> _onContinue;
    QList<SentenceItem> _items;
    QScrollArea *_scroll = nullptr;
    QWidget *_translationToggle = nullptr;
    QToolButton *_translationEye = nullptr;
    QAbstractButton *_translationSwitch = nullptr;
    QAbstractButton *_lessonWordsButton = nullptr;
    QToolButton *_playAll = nullptr;
    QToolButton *_autoplay = nullptr;
    VamuButton *_continue = nullptr;
    ReadingSidePanel *_side = nullptr;
    QWidget *_readingCard = nullptr;
    QWidget *_firstWord = nullptr;
    QPointer<WordCard> _card;
    QPointer<WordTextView> _cardOwner;
    qsizetype _cardHighlight = -1;
    QRect _cardWord;
    int _lastActive = -1;
    int _quotaRefusals = 0;
};

// The lesson's words in the vocabulary list, filtered here, with none chosen at first.
[[nodiscard]] VocabularyWidget *makeLessonWordsWidget(const QList<VocabularyWord> &words,
                                                      const QString &targetLanguage,
                                                      ITtsService *tts);
