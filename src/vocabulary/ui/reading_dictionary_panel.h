#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "vocabulary/define_word_cubit.h"

class QVBoxLayout;

// The looked-up tab of the reading step's side panel: the current look-up, and below it the
// words resolved in this reading as chips that show their entry again. It owns no state: the
// step gives it its look-up holder (never closed here), the history and a callback told of
// every entry that comes to be shown.
class ReadingDictionaryPanel final : public QWidget {
    Q_OBJECT
public:
    ReadingDictionaryPanel(DefineWordCubit &lookup, QString targetLanguage, bool dark,
                           std::function<void(const VocabularyWord &)> onWordResolved,
                           QWidget *parent = nullptr);

    void setHistory(const QList<VocabularyWord> &history);

private:
    DefineWordCubit &_lookup;
    bool _dark;
    QVBoxLayout *_column;
    QWidget *_history = nullptr;
};
