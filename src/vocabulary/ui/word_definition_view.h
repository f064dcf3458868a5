#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>

#include "vocabulary/define_word_cubit.h"

class WindowOverlay;
class QVBoxLayout;

namespace WordViews {
// A label of the word views: the size in pixels and the colour; wraps.
[[nodiscard]] QLabel *label(const QString &text, int pixelSize, const QColor &color,
                            bool bold = false, bool italic = false);
// Opens `body` in a bottom sheet of that fill on context's window, named `name`.
WindowOverlay *openSheet(QWidget *context, QWidget *body, const QColor &fill, const QString &name);
}  // namespace WordViews

// A dictionary entry: the word with its Pronounce button, the IPA, the part of speech and level
// as chips, the translation, the definition and the first two examples.
class WordDefinitionBody final : public QWidget {
    Q_OBJECT
public:
    WordDefinitionBody(const VocabularyWord &entry, bool dark, std::function<void()> onPronounce,
                       QWidget *parent = nullptr);
};

// What a look-up shows: nothing, "Looking up…" under the word, the entry, or a message. The
// sheet and the reading dictionary panel word their messages differently.
class WordLookupView final : public QWidget {
    Q_OBJECT
public:
    enum class Place { sheet, panel };

    WordLookupView(DefineWordCubit &lookup, QString targetLanguage, Place place, bool dark,
                   QWidget *parent = nullptr);

    void render(const DefineWordState &state);

private:
    DefineWordCubit &_lookup;
    QString _targetLanguage;
    Place _place;
    bool _dark;
    QVBoxLayout *_column;
    QWidget *_content = nullptr;
};

// Shows a tapped word's meaning in a bottom sheet over `lookup` (a holder made for this one
// sheet, kept until the look-up has ended). Once the sheet is gone and the look-up has ended,
// a resolved word is given to `onWordResolved` and, while `context` is still there, a snack bar
// says it was added to the learner's dictionary.
WindowOverlay *showWordDefinition(QWidget *context, std::unique_ptr<DefineWordCubit> lookup,
                                  DefineWordRequest request,
                                  std::function<void(const VocabularyWord &)> onWordResolved = {});
