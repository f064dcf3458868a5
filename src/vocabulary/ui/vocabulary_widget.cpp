/*
 * Shows a searchable word list together with, or in place of, the details of one word, and swaps
 * its child widgets whenever the width or the selection calls for another layout. Typing, new
 * words and page turns first change the state (`_words`, `_searchText`, `_filtered`, `_selected`)
 * and then call `render()`. That picks the mode, lets `build()` replace the widgets if the mode
 * differs, and fills them from the state. The list model outlives the layouts, and two version
 * counters tell when it needs refilling. No layout exists before the first resize or show.
 */
#include "vocabulary/ui/vocabulary_widget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/ui/shell_frame.h"
#include "ui/cached_picture.h"
#include "ui/icons.h"
#include "ui/progress_ring.h"
#include "ui/style/app_fonts.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"
#include "vocabulary/ui/frosted_card.h"
#include "vocabulary/ui/tts_sound_button.h"
#include "vocabulary/ui/vocabulary_list.h"
#include "vocabulary/ui/vocabulary_pager.h"
#include "vocabulary/ui/vocabulary_style.h"
#include "vocabulary/ui/word_detail_view.h"
#include "vocabulary/word_presentation.h"

using namespace Qt::StringLiterals;
namespace S = VocabularyStyle;

namespace {

constexpr QStringView kVocabularyWidgetComponent = u"VocabularyWidget";

// The colour is written into the label's palette here and does not follow the theme: a theme
// change reaches it only because the panel is built anew.
QLabel *centredText(const QString &text, bool dark, const QString &name) {
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(AppFonts::font(AppFonts::kSans.toString(), 15, 600));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, S::mutedText(dark));
    label->setPalette(palette);
    return label;
}

// The search field on a rounded translucent box, its border in indigo while it has the focus.
// Painted rather than styled: a style sheet would put the list pane through the style sheet
// engine on every open.
class SearchField final : public QLineEdit {
public:
    // Without a frame and with a transparent base the line edit draws only its contents, so the
    // box painted in `paintEvent()` stays visible behind the text.
    SearchField(const QString &text, bool dark) : QLineEdit(text), _dark(dark) {
        setFrame(false);
        setTextMargins(10, 0, 10, 0);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, S::strongText(dark));
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        const bool focused = hasFocus();
        // The key holds the theme and the focus, since both change the drawing: a dark field
        // without focus is `search/1/0`. Anything else that comes to affect the colours or the
        // line has to go in as well, or an older picture would be reused.
        const QString key = u"search/%1/%2"_s.arg(_dark).arg(focused);
        paintCachedPicture(*this, key, [&](QPainter &painter) {
            const qreal line = focused ? 2 : 1;
            painter.setPen(QPen(focused ? S::kIndigo : S::cardBorder(_dark), line));
            painter.setBrush(_dark ? withOpacity(Tokens::kWhite, 0.08)
                                   : withOpacity(Tokens::kWhite, 0.85));
            // A pen draws half its width on either side of the path. The box is therefore inset by
            // half a line, 1 pixel for the focused border of 2 and 0.5 otherwise, or the widget's
            // edge would cut off the outer half.
            const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
            painter.drawRoundedRect(box, 14, 14);
        });
        // Comes after the box, which would otherwise cover the text and the cursor.
        QLineEdit::paintEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override {
        QLineEdit::focusInEvent(event);
        // The border's colour and width depend on the focus, so the whole field is repainted, not
        // just the cursor.
        update();
    }
    void focusOutEvent(QFocusEvent *event) override {
        QLineEdit::focusOutEvent(event);
        update();
    }

private:
    bool _dark;
};

// The text goes in through the constructor, before the caller connects to `textChanged`, so
// filling the field does not count as a search.
QLineEdit *searchField(const QString &hint, const QString &text, bool dark) {
    auto *field = new SearchField(text, dark);
    field->setObjectName(u"vocabularySearch"_s);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    field->setClearButtonEnabled(true);
    field->addAction(Icons::make(Icon::search, S::mutedText(dark), 20), QLineEdit::LeadingPosition);
    field->setFont(AppFonts::font(AppFonts::kSans.toString(), 15, 500));
    field->setMinimumHeight(44);
    return field;
}

}  // namespace

// Sets up the state only. With server search the words already answer the query, so they are taken
// unfiltered even if there is a search text. Unless `startWithList` is set, the first word found
// becomes the selection, which also makes a narrow panel open on the pager rather than the list.
VocabularyWidget::VocabularyWidget(QList<VocabularyWord> words, VocabularyWidgetConfig config,
                                   ITtsService *tts, QWidget *parent)
    : QWidget(parent),
      _words(std::move(words)),
      _config(std::move(config)),
      _tts(tts),
      _dark(Theme::isDark()),
      _model(new VocabularyListModel(this)) {
    setObjectName(u"vocabularyWidget"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _searchText = _config.searchText;
    if (_searchText.isEmpty() || _config.serverSearch)
        _filtered = _words;
    else
        _filtered = WordPresentation::filterWords(_words, _searchText);
    ++_filterVersion;
    if (!_filtered.isEmpty() && !_config.startWithList) _selected = _filtered.constFirst();
    // The child widgets receive their colours when they are made, so the same mode is built again;
    // `render()` alone would see no change of mode and keep the old ones. Before the first layout
    // it is enough to note the theme, as `build()` reads `_dark` later.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        guardSlot(kVocabularyWidgetComponent, [this] {
            if (_dark == Theme::isDark()) return;
            _dark = Theme::isDark();
            if (_mode == Mode::none) return;
            build(_mode);
            render();
        });
    });
    // The layout depends on the width, which is known only once the panel is placed: building
    // one now would build the details of the first word for a width that is about to change.
}

VocabularyWidget::~VocabularyWidget() = default;

bool VocabularyWidget::isTwoPane() const { return _mode == Mode::twoPane; }

// At 768 pixels the answer is two panes whatever is selected. At 767 it is the pager with a
// selection and the list without one, so on a narrow panel setting or clearing `_selected` is what
// switches the layout.
VocabularyWidget::Mode VocabularyWidget::modeFor(int width) const {
    if (width >= kTwoPaneWidth) return Mode::twoPane;
    return _selected ? Mode::narrowPager : Mode::narrowList;
}

std::optional<VocabularyWord> VocabularyWidget::shownWord() const {
    if (_selected) return _selected;
    if (_mode == Mode::twoPane && WebContentFrame::isActive(this) && !_filtered.isEmpty())
        return _filtered.constFirst();
    return std::nullopt;
}

void VocabularyWidget::setWords(QList<VocabularyWord> words, bool hasMore) {
    const bool hasMoreChanged = hasMore != _config.hasMore;
    _config.hasMore = hasMore;
    // Compares the lists' shared storage, not their words, so the check costs the same for any
    // length. It relies on the owner passing a copy of the same list; an equal list built
    // separately takes the full path below.
    if (words.isSharedWith(_words)) {
        if (hasMoreChanged) {
            // The words are unchanged and so is `_filterVersion`, which would make `syncModel()`
            // skip the refill. Resetting the model's version forces it, and the new `hasMore`
            // reaches the model.
            _modelVersion = ~quint64(0);
            render();
        }
        return;
    }
    _words = std::move(words);
    // No search is reported, since these words come from the owner and a report could set off
    // another query.
    applyFilters(false);
    // Covers a panel that started out empty and gets its words later.
    if (!_selected && !_filtered.isEmpty() && !_config.startWithList)
        _selected = _filtered.constFirst();
    render();
}

// Brings `_filtered` up to date and raises the version so that the next `syncModel()` refills the
// model; the caller still has to call `render()`. With server search the selection is left alone
// even if the new words lack it. With local filtering a selected word that no longer matches gives
// way to the first match, or to no selection when nothing matches.
void VocabularyWidget::applyFilters(bool notifySearch) {
    ++_filterVersion;
    if (_config.serverSearch) {
        // Called before `_filtered` is taken from `_words`, so words the owner sets during the
        // call are already included.
        if (notifySearch && _config.onSearchChanged) _config.onSearchChanged(_searchText);
        _filtered = _words;
        return;
    }
    _filtered = WordPresentation::filterWords(_words, _searchText);
    if (_selected && !_filtered.contains(*_selected)) {
        if (_filtered.isEmpty())
            _selected.reset();
        else
            _selected = _filtered.constFirst();
    }
}

void VocabularyWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    guardSlot(kVocabularyWidgetComponent, [this] {
        // Within the same mode the Qt layouts handle the new size. Crossing 768 pixels, or the
        // first resize from `Mode::none`, needs a render.
        if (modeFor(width()) != _mode) render();
    });
}

void VocabularyWidget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    guardSlot(kVocabularyWidgetComponent, [this] {
        // Builds the first layout if no resize has done so yet.
        if (_mode == Mode::none) render();
    });
}

// Safe to call after any change of state: the widgets are replaced only when the mode differs.
// `build()` leaves them without words, so filling them always follows.
void VocabularyWidget::render() {
    const Mode mode = modeFor(width());
    if (mode != _mode) build(mode);
    switch (_mode) {
        case Mode::twoPane:
            renderTwoPane();
            break;
        case Mode::narrowList:
            renderNarrowList();
            break;
        case Mode::narrowPager:
            renderNarrowPager();
            break;
        case Mode::none:
            break;
    }
}

// Replaces the whole body with empty widgets for `mode`, even if that mode is already in place,
// and must be followed by `render()`. The focus is looked up first, because the old body is about
// to leave the panel and take its focus widget along.
void VocabularyWidget::build(Mode mode) {
    const bool hadFocus = _body && _body->isAncestorOf(focusWidget());
    if (_body) {
        // Gone from the panel at once, so nothing finds the old layout's views.
        _body->hide();
        _body->setParent(nullptr);
        // Deleted only from the event loop: `select()` and `backToList()` get here from callbacks
        // of widgets inside the old body, whose code is still running.
        _body->deleteLater();
    }
    // Each mode sets only the pointers it uses. The null ones tell `syncModel()`, `select()` and
    // `focusSearch()` which widgets exist, and none may go on pointing into the old body.
    _body = nullptr;
    _search = nullptr;
    _list = nullptr;
    _empty = nullptr;
    _loadingRing = nullptr;
    _detailsHost = nullptr;
    _selectPrompt = nullptr;
    _details = nullptr;
    _dots = nullptr;
    _dotsScroll = nullptr;
    _pager = nullptr;
    // The largest value cannot match `_filterVersion`, which counts up from 0, so the next
    // `syncModel()` fills the model again for the new view.
    _modelVersion = ~quint64(0);
    _mode = mode;

    _body = new QWidget(this);
    layout()->addWidget(_body);
    if (mode == Mode::twoPane) {
        auto *row = new QHBoxLayout(_body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        auto *pane = new FrostedCard(makeListPane(true), QMargins(12, 12, 12, 12), _dark);
        pane->setObjectName(u"listPane"_s);
        pane->setFixedWidth(kListPaneWidth);
        row->addWidget(pane);
        auto *detailsPane = new QWidget;
        detailsPane->setObjectName(u"detailsPane"_s);
        _detailsHost = new QStackedLayout(detailsPane);
        _selectPrompt =
            centredText(Transloco::tr("vocabulary.select_word"), _dark, u"selectWordPrompt"_s);
        _detailsHost->addWidget(_selectPrompt);
        row->addWidget(detailsPane, 1);
    } else if (mode == Mode::narrowList) {
        auto *column = new QVBoxLayout(_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(makeListPane(false));
    } else if (mode == Mode::narrowPager) {
        auto *column = new QVBoxLayout(_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        _dots = new VocabularyPageDots(_dark);
        _dots->onPageChosen = [this](int page) { turnPage(page); };
        _dotsScroll = new QScrollArea;
        _dotsScroll->setObjectName(u"pageDotsScroll"_s);
        _dotsScroll->setWidget(_dots);
        _dotsScroll->setWidgetResizable(true);
        _dotsScroll->setFrameShape(QFrame::NoFrame);
        _dotsScroll->setFixedHeight(_dots->height());
        _dotsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _dotsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _dotsScroll->viewport()->setAutoFillBackground(false);
        _dots->setAutoFillBackground(false);
        column->addWidget(_dotsScroll);
        // The page is looked up in `_filtered` when the pager asks for it, so the count given to
        // `showPage()` has to be the size of that same list.
        _pager = new VocabularyDetailPager(
            [this](int page) -> QWidget * { return makeDetails(_filtered.at(page), true); });
        _pager->onPageChanged = [this](int page) { turnPage(page); };
        column->addWidget(_pager, 1);
    }
    // Laid out at once at the panel's size, so that the details put into it next are built for
    // their final width rather than laid out once more when the layout catches up.
    _body->setGeometry(contentsRect());
    _body->layout()->activate();
    _body->show();
    if (!hadFocus) return;
    // The keyboard stays in the panel when it changes its layout.
    if (_pager) {
        _pager->setFocus(Qt::OtherFocusReason);
    } else if (_list && _list->isVisibleTo(this)) {
        _list->setFocus(Qt::OtherFocusReason);
    } else if (_search) {
        _search->setFocus(Qt::OtherFocusReason);
    }
}

// Serves both list layouts. Only the two-pane one gets a `_loadingRing`, so `renderNarrowList()`
// must not touch it.
QWidget *VocabularyWidget::makeListPane(bool twoPane) {
    auto *pane = new QWidget;
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(twoPane ? 8 : 12);
    // Starting from `_searchText` keeps the typed query when a resize or theme change builds a new
    // field.
    _search =
        searchField(Transloco::tr(twoPane ? "vocabulary.search_short" : "vocabulary.search_words"),
                    _searchText, _dark);
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        guardSlot(kVocabularyWidgetComponent, [&] {
            _searchText = text;
            applyFilters(true);
            render();
        });
    });
    column->addWidget(_search);
    const SpeechRequest speech{QString(), _config.languageCode, std::nullopt, _config.ttsMode, {}};
    _list = new VocabularyListView(
        *_model,
        twoPane ? VocabularyListDelegate::Style::compact : VocabularyListDelegate::Style::card,
        _dark, _tts, speech);
    _list->setObjectName(u"wordList"_s);
    // The model is filled from `_filtered` in order, so a row of the list is also an index into
    // `_filtered`.
    _list->onWordChosen = [this](int row) { select(row); };
    _list->onLoadMore = [this] {
        if (_config.onLoadMore) _config.onLoadMore();
    };
    column->addWidget(_list, 1);
    // The list and this label have the same stretch, and rendering shows just one of them, so the
    // label takes over the list's space.
    _empty = centredText(Transloco::tr("vocabulary.no_words_found"), _dark, u"noWordsFound"_s);
    column->addWidget(_empty, 1);
    if (twoPane) {
        _loadingRing = new ProgressRing({18, 2, S::kCyan});
        _loadingRing->setObjectName(u"loadingMoreRing"_s);
        column->addWidget(_loadingRing, 0, Qt::AlignHCenter);
    }
    return pane;
}

// Passes the loading flag on every call but the words only when the filter has run since the last
// fill. At first the versions are 1 and the largest value, so the model is filled; typing a letter
// makes it 2 against 1 and fills it again.
void VocabularyWidget::syncModel() {
    _model->setLoadingMore(_config.isLoadingMore);
    if (_modelVersion == _filterVersion) return;
    _modelVersion = _filterVersion;
    // Load more keeps the reader's place in the list.
    const int scrolled = _list ? _list->verticalScrollBar()->value() : 0;
    _model->setWords(_filtered, _config.hasMore);
    if (_list) {
        _list->verticalScrollBar()->setValue(scrolled);
        // With the focus in the list but no current row, the first row becomes current so that the
        // arrow keys have somewhere to start.
        if (_list->hasFocus() && _model->rowCount() > 0 && !_list->currentIndex().isValid())
            _list->setCurrentIndex(_model->index(0));
    }
}

void VocabularyWidget::renderTwoPane() {
    syncModel();
    const bool empty = _filtered.isEmpty();
    _list->setVisible(!empty);
    _empty->setVisible(empty);
    _loadingRing->setVisible(_config.isLoadingMore);
    const std::optional<VocabularyWord> shown = shownWord();
    _model->setHighlightedId(shown ? shown->id : QString());
    if (!shown) {
        if (_details) {
            // Taking a widget out of a layout neither deletes it nor changes its parent, so both
            // are done by hand.
            _detailsHost->removeWidget(_details);
            _details->setParent(nullptr);
            _details->deleteLater();
            _details = nullptr;
        }
        _detailsHost->setCurrentWidget(_selectPrompt);
        return;
    }
    // Keeps the view, along with its scroll position, while the word stays the same, for example
    // when more words are loaded.
    if (_details && _details->word() == *shown) return;
    if (_details) {
        _detailsHost->removeWidget(_details);
        _details->setParent(nullptr);
        _details->deleteLater();
    }
    _details = static_cast<WordDetailView *>(makeDetails(*shown, false));
    // Sized before it joins the stack, so that its first layout already has the final width.
    _details->setGeometry(_detailsHost->geometry());
    _detailsHost->addWidget(_details);
    _detailsHost->setCurrentWidget(_details);
}

void VocabularyWidget::renderNarrowList() {
    syncModel();
    const bool empty = _filtered.isEmpty();
    _list->setVisible(!empty);
    _empty->setVisible(empty);
}

// Relies on `_selected` being set: `render()` has just worked out the mode, and `modeFor()`
// answers `narrowPager` only with a selection.
void VocabularyWidget::renderNarrowPager() {
    const auto found = std::find(_filtered.cbegin(), _filtered.cend(), *_selected);
    if (found != _filtered.cend())
        _currentPage = static_cast<int>(std::distance(_filtered.cbegin(), found));
    const auto count = static_cast<int>(_filtered.size());
    // If the selected word is not in the list, the old page is kept within range: page 7 of 5
    // words becomes 4, and an empty list gives 0.
    _currentPage = std::clamp(_currentPage, 0, std::max(0, count - 1));
    _dotsScroll->setVisible(count > 1);
    _dots->setPages(count, _currentPage);
    const QRect dot = _dots->currentDotRect();
    // The margin of three dot widths keeps neighbouring dots in view beside the current one. The
    // strip has no scroll bars, so this is what moves it along with the pages.
    _dotsScroll->ensureVisible(dot.center().x(), dot.center().y(), dot.width() * 3, 0);
    _pager->showPage(count, _currentPage);
}

QWidget *VocabularyWidget::makeDetails(const VocabularyWord &word, bool mobile) {
    WordDetailOptions options;
    options.dark = _dark;
    options.isMobile = mobile;
    options.languageCode = _config.languageCode;
    options.ttsMode = _config.ttsMode;
    options.tts = _tts;
    if (mobile) {
        // Only the pager replaces the list, so only its details need a way back.
        options.onBackToList = [this] { backToList(); };
    } else if (WebContentFrame::isActive(this)) {
        options.topPadding = 0;
        options.horizontalPadding = 0;
    }
    return new WordDetailView(word, std::move(options));
}

void VocabularyWidget::focusSearch() {
    if (_search) {
        _search->setFocus(Qt::OtherFocusReason);
        // Moves the cursor to the end without selecting, so typing adds to the query instead of
        // replacing it.
        _search->end(false);
    } else if (_pager) {
        _pager->setFocus(Qt::OtherFocusReason);
    }
}

// On a narrow panel the new selection turns the list into the pager during `render()`; with two
// panes only the highlight and the details change. A row outside the current words is ignored.
void VocabularyWidget::select(int row) {
    if (row < 0 || row >= _filtered.size()) return;
    _selected = _filtered.at(row);
    _currentPage = row;
    render();
    // A pager here means the list that had the keyboard may be gone, so the focus moves to the
    // page's back button.
    if (_pager && _pager->pageView()) {
        if (auto *back = _pager->pageView()->findChild<QToolButton *>(u"backToListButton"_s))
            back->setFocus(Qt::OtherFocusReason);
    }
}

// Clearing the selection makes `render()` put the list back on a narrow panel and fill the model.
// Only then can the row of the last page be marked and scrolled to: leaving page 7 lands on row 7.
// The row check also covers an empty list, where page 0 has no row.
void VocabularyWidget::backToList() {
    const int row = _currentPage;
    _selected.reset();
    render();
    if (_list && row < _model->rowCount()) {
        _list->setCurrentIndex(_model->index(row));
        _list->showRow(row);
        _list->setFocus(Qt::OtherFocusReason);
    }
}

// Both the dots and the pager report here, and `render()` then brings the two to the same page.
void VocabularyWidget::turnPage(int page) {
    if (page < 0 || page >= _filtered.size()) return;
    _selected = _filtered.at(page);
    _currentPage = page;
    render();
}

#include "moc_vocabulary_widget.cpp"
