#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

#include "domain/vocabulary_word.h"
#include "vocabulary/speech_button_cubit.h"

class TtsSoundButton;

// The words of the word list panel, and after them the load-more row when more words exist.
class VocabularyListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit VocabularyListModel(QObject *parent = nullptr);

    // Shows `words`, ending with the load-more row when `hasMore` and a word is listed.
    void setWords(QList<VocabularyWord> words, bool hasMore);
    void setLoadingMore(bool loading);
    // The word listed with this id is drawn highlighted.
    void setHighlightedId(const QString &id);

    [[nodiscard]] const QList<VocabularyWord> &words() const { return _words; }
    [[nodiscard]] const VocabularyWord *wordAt(int row) const;
    [[nodiscard]] bool isLoadMore(const QModelIndex &index) const;
    [[nodiscard]] bool isLoadingMore() const { return _loadingMore; }
    [[nodiscard]] bool isHighlighted(const QModelIndex &index) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    // Shared with the holder's state: read only through const access, since a write would
    // copy every word.
    QList<VocabularyWord> _words;
    bool _hasMore = false;
    bool _loadingMore = false;
    QString _highlightedId;
};

// Paints the rows: a compact entry (word and part-of-speech chip) beside the details, or a card
// (category tile, word, translation, level chip, speaker and chevron) in the narrow list.
class VocabularyListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Style { compact, card };

    VocabularyListDelegate(Style style, bool dark, QObject *parent = nullptr);

    // Where the card's speaker sits inside a row's rectangle.
    [[nodiscard]] static QRect speakerRect(const QRect &row);
    [[nodiscard]] Style style() const { return _style; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const override;

private:
    void paintCompact(QPainter &painter, const QRect &row, const VocabularyWord &word,
                      bool highlighted) const;
    void paintCard(QPainter &painter, const QRect &row, const VocabularyWord &word) const;
    void paintLoadMore(QPainter &painter, const QRect &row, bool loading) const;
    void drawChip(QPainter &painter, QPointF topLeft, int height, const QString &text,
                  const QColor &color) const;
    [[nodiscard]] qreal chipWidth(const QString &text) const;

    Style _style;
    bool _dark;
    QFont _wordFont;
    QFont _smallFont;
    QFont _chipFont;
    mutable QHash<QString, qreal> _chipWidths;
};

// The list of the panel: a tap or Enter on a word chooses it, on the load-more row asks for
// more. In the card style one speaker button follows the row under the pointer or the current
// row, so thousands of rows need no widget of their own.
class VocabularyListView final : public QListView {
    Q_OBJECT
public:
    VocabularyListView(VocabularyListModel &model, VocabularyListDelegate::Style style, bool dark,
                       ITtsService *tts, SpeechRequest speech, QWidget *parent = nullptr);

    std::function<void(int row)> onWordChosen;
    std::function<void()> onLoadMore;

    [[nodiscard]] TtsSoundButton *speaker() const { return _speaker; }
    // Scrolls the list so that this word's row is shown.
    void showRow(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void activate(const QModelIndex &index);
    void placeSpeaker(const QModelIndex &index);

    VocabularyListModel &_model;
    SpeechRequest _speech;
    TtsSoundButton *_speaker = nullptr;
    QPersistentModelIndex _speakerRow;
};
