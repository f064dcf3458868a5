#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/vocabulary_word.h"
#include "speech/tts_service.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class ProgressRing;
class VocabularyDetailPager;
class VocabularyListModel;
class VocabularyListView;
class VocabularyPageDots;
class WordDetailView;

// What the owner of a word list panel decides.
struct VocabularyWidgetConfig {
    QString languageCode;
    TtsMode ttsMode = TtsMode::defaultMode;
    // Server search: the typed text goes here on every change and the words show unfiltered.
    std::function<void(const QString &)> onSearchChanged;
    std::function<void()> onLoadMore;
    bool serverSearch = false;
    bool isLoadingMore = false;
    bool hasMore = false;
    // No word is selected at first.
    bool startWithList = false;
    // The text the search field starts with: the owner's query when it placed the panel anew
    // for the words found. Not handed back through `onSearchChanged`.
    QString searchText;
};

// Lists words, searches them and shows one word's details: the list beside the details from
// 768 pixels of width, below that a list of cards and, once a word is chosen, a swipeable
// pager of details with page dots.
class VocabularyWidget final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoPaneWidth = 768;
    static constexpr int kListPaneWidth = 300;

    VocabularyWidget(QList<VocabularyWord> words, VocabularyWidgetConfig config, ITtsService *tts,
                     QWidget *parent = nullptr);
    ~VocabularyWidget() override;

    // A new word list from the owner; the same list again changes only `hasMore`.
    void setWords(QList<VocabularyWord> words, bool hasMore);

    [[nodiscard]] bool isTwoPane() const;
    [[nodiscard]] const std::optional<VocabularyWord> &selectedWord() const { return _selected; }
    [[nodiscard]] const QList<VocabularyWord> &filteredWords() const { return _filtered; }
    // The word whose details show (the selection, or the first word on a wide window).
    [[nodiscard]] std::optional<VocabularyWord> shownWord() const;
    [[nodiscard]] int currentPage() const { return _currentPage; }
    // Puts the keyboard in the search field when one is shown, else on the details' pager.
    void focusSearch();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum class Mode { none, twoPane, narrowList, narrowPager };

    void applyFilters(bool notifySearch);
    void render();
    void build(Mode mode);
    void renderTwoPane();
    void renderNarrowList();
    void renderNarrowPager();
    void syncModel();
    void select(int row);
    void backToList();
    void turnPage(int page);
    QWidget *makeListPane(bool twoPane);
    QWidget *makeDetails(const VocabularyWord &word, bool mobile);
    [[nodiscard]] Mode modeFor(int width) const;

    // Shared with the owner's list: read only through const access, since a write would copy
    // every word.
    QList<VocabularyWord> _words;
    VocabularyWidgetConfig _config;
    ITtsService *_tts;
    QString _searchText;
    QList<VocabularyWord> _filtered;
    std::optional<VocabularyWord> _selected;
    int _currentPage = 0;
    bool _dark = false;
    quint64 _filterVersion = 0;
    quint64 _modelVersion = ~quint64(0);

    Mode _mode = Mode::none;
    VocabularyListModel *_model;
    QWidget *_body = nullptr;
    QLineEdit *_search = nullptr;
    VocabularyListView *_list = nullptr;
    QLabel *_empty = nullptr;
    ProgressRing *_loadingRing = nullptr;
    QStackedLayout *_detailsHost = nullptr;
    QLabel *_selectPrompt = nullptr;
    WordDetailView *_details = nullptr;
    VocabularyPageDots *_dots = nullptr;
    QScrollArea *_dotsScroll = nullptr;
    VocabularyDetailPager *_pager = nullptr;
};
