/*
 * Stacks a look-up view above a block of history chips, with one DefineWordCubit behind both.
 * Loaded entries flow from the cubit to onWordResolved, while a click on a chip sends its stored
 * word back into the cubit through show(). The history itself comes from outside through
 * setHistory(), which builds the block anew on each call.
 */
#include "vocabulary/ui/reading_dictionary_panel.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"
#include "ui/wrap_layout.h"
#include "vocabulary/ui/word_definition_view.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kHeadingSize = 13;
constexpr int kReadingDictionaryPanelChipSize = 13;

QColor accentReadingDictionaryPanel(bool dark) {
    return dark ? QColor(0x81, 0x8C, 0xF8) : Tokens::kBrandIndigo;
}

}  // namespace

ReadingDictionaryPanel::ReadingDictionaryPanel(
    DefineWordCubit &lookup, QString targetLanguage, bool dark,
    std::function<void(const VocabularyWord &)> onWordResolved, QWidget *parent)
    : QWidget(parent), _lookup(lookup), _dark(dark), _column(new QVBoxLayout(this)) {
    setObjectName(u"readingDictionaryPanel"_s);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(12);
    _column->addWidget(
        new WordLookupView(lookup, std::move(targetLanguage), WordLookupView::Place::panel, dark));
    _column->addStretch(1);
    // The panel is the context object, so the connection ends with the panel even if the cubit
    // lives on.
    connect(
        &lookup, &DefineWordCubit::stateChanged, this,
        [onWordResolved](const DefineWordState &state) {
            guardSlot(u"DefineWord", [&] {
                // The callback is skipped while a look-up is in another phase, when there is no
                // entry to dereference, and when no callback was given.
                if (state.phase == DefineWordState::Phase::loaded && state.entry && onWordResolved)
                    onWordResolved(*state.entry);
            });
        });
}

void ReadingDictionaryPanel::setHistory(const QList<VocabularyWord> &history) {
    delete _history;
    // Cleared at once because an empty history returns on the next line, and the following call
    // would otherwise delete the old pointer again.
    _history = nullptr;
    if (history.isEmpty()) return;
    auto *block = new QWidget;
    block->setObjectName(u"dictionaryHistory"_s);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    // The HexArgb form keeps the alpha in the colour string; the default form of name() would drop
    // it and draw a solid line.
    divider->setStyleSheet(u"color: %1;"_s.arg(
        withOpacity(_dark ? Tokens::kWhite : Tokens::kBlack, 0.12).name(QColor::HexArgb)));
    column->addWidget(divider);
    const QColor muted = _dark ? withOpacity(Tokens::kWhite, 0.6) : QColor(0x64, 0x74, 0x8B);
    QLabel *heading = WordViews::label(u"This session \u00B7 "_s + QString::number(history.size()),
                                       kHeadingSize, muted, true);
    heading->setObjectName(u"dictionaryHistoryHeading"_s);
    column->addWidget(heading);
    auto *chips = new QWidget;
    auto *wrap = new WrapLayout(chips, 6);
    wrap->setContentsMargins(0, 0, 0, 0);
    const QColor color = accentReadingDictionaryPanel(_dark);
    for (const VocabularyWord &word : history) {
        auto *chip = new QPushButton(word.word);
        chip->setObjectName(u"historyChip"_s);
        chip->setCursor(Qt::PointingHandCursor);
        QFont font = chip->font();
        font.setPixelSize(kReadingDictionaryPanelChipSize);
        chip->setFont(font);
        chip->setStyleSheet(
            u"QPushButton { color: %1; background: %2; border: 1px solid %3; "
            "border-radius: 12px; padding: 4px 10px; }"_s.arg(
                color.name(), withOpacity(color, 0.10).name(QColor::HexArgb),
                withOpacity(color, 0.35).name(QColor::HexArgb)));
        // The click handler holds the cubit's address and its own copy of the word, so it does not
        // depend on the caller's list after this call.
        DefineWordCubit *lookup = &_lookup;
        connect(chip, &QPushButton::clicked, this,
                [lookup, word] { guardSlot(u"DefineWord", [&] { lookup->show(word); }); });
        wrap->addWidget(chip);
    }
    column->addWidget(chips);
    _history = block;
    // Index 0 is the look-up view and the stretch comes last, so index 1 puts the block between
    // them.
    _column->insertWidget(1, block);
}

#include "moc_reading_dictionary_panel.cpp"
