#pragma once

#include <QBoxLayout>
#include <QScrollArea>
#include <functional>
#include <optional>

#include "domain/vocabulary_word.h"
#include "speech/tts_service.h"

// How the word list panel places a word's details.
struct WordDetailOptions {
    bool dark = false;
    // The narrow pager's page (translation and grammar stacked), else the pane beside the list.
    bool isMobile = false;
    // Given by the narrow pager only: the hero card then has a back-to-list button.
    std::function<void()> onBackToList;
    std::optional<int> topPadding;
    std::optional<int> horizontalPadding;
    QString languageCode;
    TtsMode ttsMode = TtsMode::defaultMode;
    ITtsService *tts = nullptr;
};

// One word's details, scrolling: the hero card (word, pronunciation, level, speaker), the
// translation card, the grammar card and, when the word has examples, the context card.
class WordDetailView final : public QScrollArea {
    Q_OBJECT
public:
    WordDetailView(const VocabularyWord &word, WordDetailOptions options,
                   QWidget *parent = nullptr);

    [[nodiscard]] const VocabularyWord &word() const { return _word; }
    // Beside the list, the translation and grammar cards stand side by side when the view is
    // wide enough for both, else one above the other as in the narrow pager.
    [[nodiscard]] bool cardsSideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *heroCard();
    QWidget *translationCard();
    QWidget *grammarCard();
    QWidget *contextCard();

    VocabularyWord _word;
    WordDetailOptions _options;
    QBoxLayout *_pair = nullptr;
};

// A grammar row: the label in a 130-pixel column beside the value, or above it when the row
// is narrower than 310 pixels.
class GrammarDetailRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStackBelow = 310;
    static constexpr int kLabelColumn = 130;

    GrammarDetailRow(const QString &label, const QString &value, bool dark,
                     QWidget *parent = nullptr);
    [[nodiscard]] bool isStacked() const { return _texts->direction() == QBoxLayout::TopToBottom; }
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    QBoxLayout *_texts;
    QWidget *_label;
    QWidget *_value;
};
