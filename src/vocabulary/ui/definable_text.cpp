/*
 * Wraps a tappable text view in a margin-free column and opens a definition for the tapped word,
 * combining that word with the request given at construction.
 */
#include "vocabulary/ui/definable_text.h"

#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "vocabulary/ui/word_definition_view.h"

using namespace Qt::StringLiterals;

DefinableText::DefinableText(const QString &text, WordTextView::Look look, DefineWordRequest where,
                             MakeLookup makeLookup, QWidget *parent)
    : QWidget(parent), _view(new WordTextView(text, {}, std::move(look))) {
    setObjectName(u"definableText"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_view);
    // A paragraph has no lesson: the word is looked up without one.
    where.scenarioId.reset();
    connect(_view, &WordTextView::wordTapped, this, [this, where, makeLookup](const QString &word) {
        guardSlot(u"DefineWord", [&] {
            // Each tap fills its own copy, so the captured request stays a template, and asks
            // makeLookup for a new lookup whose ownership passes to the definition view.
            DefineWordRequest request = where;
            request.word = word;
            showWordDefinition(this, makeLookup(), request);
        });
    });
}

#include "moc_definable_text.cpp"
