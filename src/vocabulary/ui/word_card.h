#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "domain/scenario.h"
#include "vocabulary/word_card_placement.h"

class ITtsService;

// The small dark card of a lesson's highlighted word: the word with a speaker, its translation
// and examples. It floats on the window's top layer where WordCardPlacement puts it, and
// closes when told or when the view of its word goes.
class WordCard final : public QWidget {
    Q_OBJECT
public:
    // `wordBox` in `anchor`'s coordinates.
    WordCard(QWidget *anchor, const QRect &wordBox, const HighlightedWord &word,
             const QString &targetLanguage, ITtsService *tts);

    [[nodiscard]] const WordCardPlacement &placement() const { return _placement; }
    [[nodiscard]] const HighlightedWord &word() const { return _word; }
    void close();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HighlightedWord _word;
    WordCardPlacement _placement;
    QPointer<QWidget> _anchor;
};
