/*
 * Turns a dictionary look-up into widgets and hosts them in a bottom sheet. The look-up holder
 * emits states, and the look-up view throws its content away and rebuilds it for each one; a
 * loaded state becomes the full entry, whose Pronounce button calls back into the holder. The view
 * keeps only a reference to the holder, so the holder has to outlive it. For the sheet, the
 * opening function takes the holder over, starts the request, and releases it once the sheet is
 * closed and the look-up is no longer running.
 */
#include "vocabulary/ui/word_definition_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "ui/glass_container.h"
#include "ui/icons.h"
#include "ui/progress_ring.h"
#include "ui/snack_bar.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"
#include "ui/window_overlay.h"
#include "ui/wrap_layout.h"
#include "ui/wrapped_label.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kTitleSize = 22;
constexpr int kBodySize = 16;
constexpr int kSmallSize = 14;
constexpr int kWordDefinitionViewChipSize = 12;
constexpr int kWordDefinitionViewGap = 8;
constexpr int kPronounceSize = 36;
constexpr int kRingSize = 16;
constexpr int kExamplesShown = 2;
constexpr int kSheetMaxWidth = 640;
const QColor kAddedGreen{0x10, 0xB9, 0x81};

QColor strong(bool dark) { return dark ? Tokens::kWhite : QColor(0x1B, 0x22, 0x38); }
QColor body(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.78) : QColor(0x47, 0x52, 0x6E);
}
QColor accentWordDefinitionView(bool dark) {
    return dark ? QColor(0x81, 0x8C, 0xF8) : Tokens::kBrandIndigo;
}

// Wrapping is switched off again because the label helper turns it on: a chip has to move to the
// next row whole instead of breaking inside.
QWidget *chip(const QString &text, bool dark) {
    QLabel *label =
        WordViews::label(text, kWordDefinitionViewChipSize, accentWordDefinitionView(dark), true);
    label->setWordWrap(false);
    label->setContentsMargins(10, 3, 10, 3);
    // The ARGB form of the name keeps the 14 percent opacity; the default form has no alpha, and
    // the chip would come out solid.
    label->setStyleSheet(u"QLabel { background: %1; border-radius: 10px; }"_s.arg(
        withOpacity(accentWordDefinitionView(dark), 0.14).name(QColor::HexArgb)));
    return label;
}

// The title has the stretch, so it takes the spare width and wraps there, while the trailing
// widget keeps its own size beside the first line.
QWidget *titleRow(const QString &title, bool dark, QWidget *trailing = nullptr) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WordViews::label(title, kTitleSize, strong(dark), true), 1);
    if (trailing) layout->addWidget(trailing, 0, Qt::AlignTop);
    return row;
}

}  // namespace

// Plain text is forced so that a dictionary string with angle brackets appears as written and
// isn't read as markup. The label comes back without a parent, so the caller has to put it in a
// layout or parent it.
QLabel *WordViews::label(const QString &text, int pixelSize, const QColor &color, bool bold,
                         bool italic) {
    auto *label = new WrappedLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

WindowOverlay *WordViews::openSheet(QWidget *context, QWidget *body, const QColor &fill,
                                    const QString &name) {
    GlassLook look;
    // The bottom padding exceeds the other three by the rounded corner radius, so a radius of 20
    // would leave 20 more pixels under the body than above it.
    const int sunk = qRound(FrameTokens::Sheet::kRadius);
    look.padding = QMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl,
                            Tokens::Space::kXl + sunk);
    look.borderRadius = FrameTokens::Sheet::kRadius;
    look.color = fill;
    look.borderColor = Theme::colors().borderSubtle;
    look.boxShadow = Theme::colors().shadowElevated;
    auto *overlay = new WindowOverlay(context, WindowOverlay::Placement::BottomSheet,
                                      new GlassContainer(body, look));
    overlay->setObjectName(name);
    overlay->setScrimOpacity(FrameTokens::Drawer::kScrimOpacity);
    overlay->open();
    return overlay;
}

// Builds the whole entry once, from top to bottom, and doesn't follow later changes to it. A field
// that is missing or empty adds no widget, so it leaves no gap: an entry with nothing but a word
// shows the title row alone.
WordDefinitionBody::WordDefinitionBody(const VocabularyWord &entry, bool dark,
                                       std::function<void()> onPronounce, QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"wordDefinitionBody"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kWordDefinitionViewGap);
    auto *pronounce = new QToolButton;
    pronounce->setObjectName(u"pronounceButton"_s);
    pronounce->setToolTip(u"Pronounce"_s);
    pronounce->setAccessibleName(u"Pronounce"_s);
    pronounce->setIcon(Icons::make(Icon::volumeUp, accentWordDefinitionView(dark), 22));
    pronounce->setIconSize(QSize(22, 22));
    pronounce->setFixedSize(kPronounceSize, kPronounceSize);
    pronounce->setAutoRaise(true);
    pronounce->setCursor(Qt::PointingHandCursor);
    // The callback is copied into the handler, so it outlives the constructor's argument. With an
    // empty callback the button still shows, and a click does nothing.
    QObject::connect(pronounce, &QToolButton::clicked, this, [onPronounce] {
        guardSlot(u"DefineWord", [&] {
            if (onPronounce) onPronounce();
        });
    });
    column->addWidget(titleRow(entry.word, dark, pronounce));
    if (entry.ipa && !entry.ipa->isEmpty()) {
        QLabel *ipa = WordViews::label(*entry.ipa, kSmallSize, body(dark), false, true);
        ipa->setObjectName(u"wordIpa"_s);
        column->addWidget(ipa);
    }
    // The texts are gathered first so that the row is made only when there is a chip to hold; an
    // empty row would still take the column's spacing.
    QStringList chips;
    if (entry.partOfSpeech && !entry.partOfSpeech->isEmpty()) chips.append(*entry.partOfSpeech);
    if (entry.cefrLevel && !entry.cefrLevel->isEmpty()) chips.append(*entry.cefrLevel);
    if (!chips.isEmpty()) {
        auto *chipRow = new QWidget;
        chipRow->setObjectName(u"wordChips"_s);
        auto *wrap = new WrapLayout(chipRow, 6);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const QString &text : chips) wrap->addWidget(chip(text, dark));
        column->addWidget(chipRow);
    }
    if (!entry.translation.isEmpty()) {
        QLabel *translation = WordViews::label(entry.translation, kBodySize, strong(dark), true);
        translation->setObjectName(u"wordTranslation"_s);
        column->addWidget(translation);
    }
    if (entry.definition && !entry.definition->isEmpty()) {
        QLabel *definition = WordViews::label(*entry.definition, kBodySize, body(dark));
        definition->setObjectName(u"wordDefinition"_s);
        column->addWidget(definition);
    }
    // Taking the first two is also right for shorter lists: one example gives one line, none gives
    // none.
    for (const QString &example : entry.examples.mid(0, kExamplesShown)) {
        QLabel *line = WordViews::label(example, kSmallSize, body(dark), false, true);
        line->setObjectName(u"wordExample"_s);
        column->addWidget(line);
    }
}

WordLookupView::WordLookupView(DefineWordCubit &lookup, QString targetLanguage, Place place,
                               bool dark, QWidget *parent)
    : QWidget(parent),
      _lookup(lookup),
      _targetLanguage(std::move(targetLanguage)),
      _place(place),
      _dark(dark),
      _column(new QVBoxLayout(this)) {
    setObjectName(u"wordLookupView"_s);
    _column->setContentsMargins(0, 0, 0, 0);
    connect(&lookup, &DefineWordCubit::stateChanged, this, [this](const DefineWordState &state) {
        guardSlot(u"DefineWord", [&] { render(state); });
    });
    // The signal reports only later changes, so the state already reached is drawn here. The sheet
    // depends on this, as its request starts before the view exists.
    render(lookup.state());
}

void WordLookupView::render(const DefineWordState &state) {
    // The pointer is cleared as soon as the old content is deleted, so if building the new one
    // throws, the next render deletes null and not a widget that is already gone.
    delete _content;
    _content = nullptr;
    using Phase = DefineWordState::Phase;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kWordDefinitionViewGap);
    // An empty title leaves the title row out. The panel uses that, and names the word inside the
    // sentence instead.
    const auto message = [&](const QString &title, const QString &text) {
        if (!title.isEmpty()) column->addWidget(titleRow(title, _dark));
        QLabel *line = WordViews::label(text, kBodySize, body(_dark));
        line->setObjectName(u"lookupMessage"_s);
        column->addWidget(line);
    };
    const bool sheet = _place == Place::sheet;
    switch (state.phase) {
        case Phase::initial:
            // In the sheet this phase leaves an empty content widget, with no hint to tap a word.
            if (!sheet) message({}, u"Tap any word in the text to see its definition here."_s);
            break;
        case Phase::loading: {
            column->addWidget(titleRow(state.word, _dark));
            auto *row = new QHBoxLayout;
            row->addWidget(new ProgressRing({kRingSize, 2, accentWordDefinitionView(_dark)}));
            QLabel *text = WordViews::label(u"Looking up\u2026"_s, kBodySize, body(_dark));
            text->setObjectName(u"lookupMessage"_s);
            row->addWidget(text, 1);
            column->addLayout(row);
            break;
        }
        case Phase::loaded: {
            // Reading the entry relies on a loaded state carrying one. The Pronounce handler gets
            // its own copies of the entry and the language, since it runs long after the state
            // passed in here may have been replaced.
            const VocabularyWord entry = *state.entry;
            DefineWordCubit *lookup = &_lookup;
            const QString language = _targetLanguage;
            column->addWidget(new WordDefinitionBody(
                entry, _dark, [lookup, entry, language] { lookup->speak(entry.word, language); }));
            break;
        }
        case Phase::notFound:
            if (sheet)
                message(state.word, u"No definition found for this word."_s);
            else
                message({}, u"No definition found for \u201C"_s + state.word + u"\u201D."_s);
            break;
        case Phase::error:
            if (sheet)
                message(state.word, u"Could not load the definition. Please try again."_s);
            else
                message({},
                        u"Could not load the definition for \u201C"_s + state.word + u"\u201D."_s);
            break;
    }
    _content = content;
    _column->addWidget(content);
}

// Ownership leaves the unique pointer at once, and from then on the holder lives until finish
// runs.
WindowOverlay *showWordDefinition(QWidget *context, std::unique_ptr<DefineWordCubit> lookup,
                                  DefineWordRequest request,
                                  std::function<void(const VocabularyWord &)> onWordResolved) {
    const bool dark = Theme::isDark();
    DefineWordCubit *holder = lookup.release();
    // The request is not moved away here, because its target language is read again for the view.
    holder->define(request);
    auto *body = new QWidget;
    body->setMaximumWidth(kSheetMaxWidth);
    // Makes the sheet as wide as the window allows, up to the cap: a window of 500 gives 468, one
    // of 1000 gives 640, and one under 32 gives 0. The width is taken at opening and doesn't
    // follow later resizing.
    body->setMinimumWidth(std::min(kSheetMaxWidth, std::max(context->window()->width() - 32, 0)));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(
        new WordLookupView(*holder, request.targetLanguage, WordLookupView::Place::sheet, dark));
    WindowOverlay *overlay =
        WordViews::openSheet(context, body, Theme::colors().surface, u"wordDefinitionSheet"_s);
    // The caller's widget may be destroyed while the sheet is open or the look-up runs. In that
    // case the snack bar is skipped, but the resolved word is still handed over.
    QPointer<QWidget> caller(context);
    // Once the sheet is gone and the look-up has ended: tell the caller, then let the holder go.
    auto finish = [holder, caller, onWordResolved] {
        guardSlot(u"DefineWord", [&] {
            const DefineWordState state = holder->state();
            if (state.phase == DefineWordState::Phase::loaded && state.entry) {
                if (onWordResolved) onWordResolved(*state.entry);
                if (caller)
                    showGlassSnackBar(
                        caller, Icon::checkCircle, kAddedGreen,
                        u"\u201C"_s + state.entry->word + u"\u201D added to your dictionary"_s);
            }
        });
        holder->close();
        // Deletion is deferred because this can run inside the holder's own signal, where deleting
        // at once would destroy the object that is still emitting.
        holder->deleteLater();
    };
    // There are two ways to the end. With no look-up running, the close finishes everything
    // directly. If the sheet is closed during "Looking up…", the holder stays alive until the
    // look-up ends, so a word that resolves later is still reported. The single-shot connection
    // keeps a further end signal from reporting it twice.
    overlay->setOnClosed([holder, finish] {
        if (!holder->isBusy()) {
            finish();
            return;
        }
        QObject::connect(holder, &DefineWordCubit::lookupEnded, holder, finish,
                         Qt::SingleShotConnection);
    });
    return overlay;
}

#include "moc_word_definition_view.cpp"
