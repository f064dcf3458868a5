#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "vocabulary/define_word_cubit.h"
#include "vocabulary/ui/word_text_view.h"

// A paragraph in which every word, dotted underlined, opens its definition sheet when tapped.
class DefinableText final : public QWidget {
    Q_OBJECT
public:
    using MakeLookup = std::function<std::unique_ptr<DefineWordCubit>()>;

    // `where` names the languages and level of the paragraph; its word is the tapped one.
    DefinableText(const QString &text, WordTextView::Look look, DefineWordRequest where,
                  MakeLookup makeLookup, QWidget *parent = nullptr);

    [[nodiscard]] WordTextView *view() const { return _view; }

private:
    WordTextView *_view;
};
