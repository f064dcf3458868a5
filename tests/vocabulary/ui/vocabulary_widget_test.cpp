// The word list panel in the lesson's local-filter mode and the word details, without a cloud.
#include "vocabulary/ui/vocabulary_widget.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "frame/i18n/transloco.h"
#include "support/image_difference.h"
#include "vocabulary/ui/frosted_card.h"
#include "vocabulary/ui/vocabulary_list.h"
#include "vocabulary/ui/vocabulary_pager.h"
#include "vocabulary/ui/word_detail_view.h"
#include "vocabulary/vocabulary_fakes.h"

using namespace Qt::StringLiterals;

namespace {

// Fills only the id and the two texts that the local filter looks at; all other fields keep their
// defaults.
VocabularyWord wordVocabularyWidget(const QString &id, const QString &text,
                                    const QString &translation) {
    return {.id = id, .word = text, .translation = translation};
}

// Reduces words to their ids, in order, so one comparison checks both which words are listed and
// how they are sorted.
QStringList idsOf(const QList<VocabularyWord> &words) {
    QStringList ids;
    for (const VocabularyWord &w : words) ids.append(w.id);
    return ids;
}

class VocabularyWidgetTest : public ::testing::Test {
protected:
    // Shortcut for tests that vary only the starting pane; the other settings keep their defaults.
    VocabularyWidget &place(int width, bool startWithList, QList<VocabularyWord> words) {
        VocabularyWidgetConfig config;
        config.startWithList = startWithList;
        return place(width, std::move(config), std::move(words));
    }
    // Each call replaces the panel of the call before, so a returned reference or a child found
    // earlier is good only until the next one. The language is set to "de" whatever the config
    // says, and the size is set before the panel shows, so the width already decides its first
    // layout.
    VocabularyWidget &place(int width, VocabularyWidgetConfig config, QList<VocabularyWord> words) {
        config.languageCode = u"de"_s;
        panel = std::make_unique<VocabularyWidget>(std::move(words), std::move(config), &tts);
        panel->resize(width, 700);
        panel->show();
        return *panel;
    }
    // A missing field gives a marker text, which a test cannot mistake for an empty search.
    QString searchText() {
        auto *search = panel->findChild<QLineEdit *>(u"vocabularySearch"_s);
        return search ? search->text() : u"(no search field)"_s;
    }
    // Replaces the whole text at once. QLineEdit reports this through textChanged but not
    // textEdited, and setting the text it already has reports nothing.
    void type(const QString &text) {
        auto *search = panel->findChild<QLineEdit *>(u"vocabularySearch"_s);
        ASSERT_NE(search, nullptr);
        search->setText(text);
    }
    // Asks whether the widget would show if the panel did, so the answer does not hang on the
    // panel's own state. A widget that does not exist counts as not shown.
    bool shown(const QString &name) {
        auto *found = panel->findChild<QWidget *>(name);
        return found && found->isVisibleTo(panel.get());
    }

    // The panel is given a pointer to this, so it is declared first and outlives the panel.
    ScriptedTts tts;
    std::unique_ptr<VocabularyWidget> panel;
    // Chosen so that a filter can leave two words, one or none: "ha" is in Hand and in Schatten,
    // "s" only in Schatten and shade, and "zzz" nowhere.
    const QList<VocabularyWord> words{wordVocabularyWidget(u"1"_s, u"Hand"_s, u"hand"_s),
                                      wordVocabularyWidget(u"2"_s, u"Schatten"_s, u"shade"_s),
                                      wordVocabularyWidget(u"3"_s, u"Baum"_s, u"tree"_s)};
};

// The first two checks build a new panel on each side of the limit; the last one widens the
// 767-pixel panel to show that a living panel changes over too.
TEST_F(VocabularyWidgetTest, TwoPanesStartAtExactly768Pixels) {
    EXPECT_TRUE(place(768, false, words).isTwoPane());
    EXPECT_FALSE(place(767, false, words).isTwoPane());
    panel->resize(900, 700);
    EXPECT_TRUE(panel->isTwoPane());
}

// When the filter drops the selected word, the first word left takes its place; when no word is
// left, the selection is cleared. A later filter that finds words again does not bring a selection
// back.
TEST_F(VocabularyWidgetTest, ALocalFilterMovesTheSelectionToTheFirstWordLeft) {
    place(1000, false, words);
    ASSERT_EQ(panel->selectedWord(), words[0]);
    type(u"S"_s);  // "Schatten", and "shade"
    EXPECT_EQ(idsOf(panel->filteredWords()), QStringList{u"2"_s});
    EXPECT_EQ(panel->selectedWord(), words[1]);
    type(u"zzz"_s);
    EXPECT_TRUE(panel->filteredWords().isEmpty());
    EXPECT_FALSE(panel->selectedWord());
    EXPECT_TRUE(shown(u"noWordsFound"_s));
    EXPECT_FALSE(shown(u"wordList"_s));
    // Case is ignored and the text may stand anywhere in a word, so "HA" finds both Hand and
    // Schatten.
    type(u"HA"_s);
    EXPECT_EQ(idsOf(panel->filteredWords()), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_FALSE(panel->selectedWord()) << "nothing selected stays nothing selected";
    type(u" ha"_s);
    EXPECT_TRUE(panel->filteredWords().isEmpty()) << "the blank is kept";
}

// The owner places a panel anew for the words its search found: the field shows the query.
TEST_F(VocabularyWidgetTest, ASearchTextGivenAtPlacingShowsWithoutBeingHandedBack) {
    // With a server search the words given are already the result and stay as they are; with the
    // local filter the same "S" must narrow them to Schatten.
    for (const bool serverSearch : {true, false}) {
        SCOPED_TRACE(serverSearch ? "server search" : "local filter");
        QStringList handedBack;
        VocabularyWidgetConfig config;
        config.serverSearch = serverSearch;
        config.searchText = u"S"_s;
        config.onSearchChanged = [&](const QString &text) { handedBack.append(text); };
        place(1000, std::move(config), words);
        EXPECT_EQ(searchText(), u"S"_s);
        EXPECT_TRUE(handedBack.isEmpty());
        // The server already searched; a local panel filters by the text (Schatten, shade).
        const QStringList listed = serverSearch ? idsOf(words) : QStringList{u"2"_s};
        EXPECT_EQ(idsOf(panel->filteredWords()), listed);
        // In both modes the selection starts at the first word listed, which under the local
        // filter is not the first word given.
        EXPECT_EQ(panel->selectedWord(), serverSearch ? words[0] : words[1]);
        // Typing, unlike the text given at placing, is handed to the owner, but only with a server
        // search; the local filter keeps it to itself.
        type(u"Sc"_s);
        EXPECT_EQ(handedBack, serverSearch ? QStringList{u"Sc"_s} : QStringList{});
    }
}

TEST_F(VocabularyWidgetTest, StartingWithTheListShowsThePromptUntilAWordIsTapped) {
    place(1000, true, words);
    EXPECT_FALSE(panel->selectedWord());
    // Below 1280 pixels of window width nothing shows beside the list.
    EXPECT_TRUE(shown(u"selectWordPrompt"_s));
    EXPECT_EQ(panel->findChild<QLabel *>(u"selectWordPrompt"_s)->text(),
              Transloco::tr("vocabulary.select_word"));
    // The shown word and the selected word are separate: widening fills the space beside the list
    // with the first word but selects nothing.
    panel->resize(1300, 700);
    EXPECT_EQ(panel->shownWord(), words[0]) << "a wide window shows the first word";
    EXPECT_FALSE(panel->selectedWord());

    // One pane has room for either the list or the details, so starting with the list means that
    // there is no pager yet.
    place(600, true, words);
    EXPECT_TRUE(shown(u"wordList"_s));
    EXPECT_EQ(panel->findChild<VocabularyDetailPager *>(), nullptr);
}

// The panel starts with no words and so with no selection, which leaves the first word of the new
// list free to be selected.
TEST_F(VocabularyWidgetTest, ANewWordListSelectsItsFirstWordOnlyWhenNothingIsSelected) {
    place(1000, false, {});
    EXPECT_FALSE(panel->selectedWord());
    EXPECT_TRUE(shown(u"noWordsFound"_s));
    panel->setWords(words, true);
    EXPECT_EQ(panel->selectedWord(), words[0]);
    // The empty filtered list has no load-more row.
    type(u"zzz"_s);
    EXPECT_EQ(panel->findChild<VocabularyListView *>()->model()->rowCount(), 0);
    type(QString());
    // Clearing the search brings back the three words, and the load-more row makes four.
    EXPECT_EQ(panel->findChild<VocabularyListView *>()->model()->rowCount(), 4);
}

// The narrowest two-pane panel is what an 800-pixel window gives the page: every card of the
// details stays inside them, the translation and grammar cards one above the other; a wider
// panel puts those two side by side in equal widths.
TEST_F(VocabularyWidgetTest, TheGrammarCardFitsBesideTheListAtEveryTwoPaneWidth) {
    VocabularyWord gehen{.id = u"g"_s, .word = u"gehen"_s, .translation = u"to go on foot"_s};
    gehen.partOfSpeech = u"verb"_s;
    // Gender, article, plural, conjugation and notes are all filled in, to load the card heavily
    // at the narrow width; exactly three detail rows are expected from them.
    gehen.grammar = QJsonDocument::fromJson(
                        R"({"gender":"n","article":"das","plural":"Gehen",
                            "conjugation":{"pastTense":"ging","pastParticiple":"gegangen",
                                           "presentThirdPerson":"geht","infinitive":"gehen"},
                            "notes":"Takes sein in the perfect tense."})")
                        .object();
    gehen.examples = {u"Ich gehe nach Hause. | I am going home."_s};
    for (const int width : {VocabularyWidget::kTwoPaneWidth, 1100}) {
        SCOPED_TRACE(width);
        place(width, false, {gehen});
        ASSERT_TRUE(panel->isTwoPane());
        // Layout changes are posted as events. Delivering them here settles the geometry before it
        // is measured, without running the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        WordDetailView *view = panel->findChild<WordDetailView *>();
        ASSERT_NE(view, nullptr);
        QWidget *viewport = view->viewport();
        // Maps a card into the viewport's coordinates, so cards at different nesting depths can be
        // compared. A missing card gives an empty rectangle, which the assertion in the loop below
        // catches.
        const auto boxOf = [&](const QString &name) {
            const QWidget *widget = view->findChild<QWidget *>(name);
            return widget ? QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()) : QRect();
        };
        for (const QString &name :
             {u"heroCard"_s, u"translationCard"_s, u"grammarCard"_s, u"contextCard"_s}) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_FALSE(boxOf(name).isEmpty());
            EXPECT_GE(boxOf(name).left(), 0);
            // QRect::right() is the last column inside the rectangle, so a card that just fits
            // ends at the viewport's width less one.
            EXPECT_LE(boxOf(name).right(), viewport->width() - 1);
        }
        const QRect translation = boxOf(u"translationCard"_s);
        const QRect grammar = boxOf(u"grammarCard"_s);
        if (width == VocabularyWidget::kTwoPaneWidth) {
            EXPECT_FALSE(view->cardsSideBySide());
            EXPECT_LE(translation.bottom(), grammar.top()) << "one above the other";
            // Stacked cards do not share a line, so the grammar card is as wide as the hero card.
            EXPECT_EQ(grammar.width(), boxOf(u"heroCard"_s).width());
        } else {
            EXPECT_TRUE(view->cardsSideBySide());
            EXPECT_LT(translation.right(), grammar.left());
            // An odd number of pixels cannot be halved, so one pixel of difference is allowed: 601
            // would split into 300 and 301.
            EXPECT_LE(std::abs(translation.width() - grammar.width()), 1) << "equal widths";
        }
        const QList<GrammarDetailRow *> rows = view->findChildren<GrammarDetailRow *>();
        ASSERT_EQ(rows.size(), 3);
        for (GrammarDetailRow *row : rows) {
            // The whole row must lie within its card, so a row that is too wide or too tall fails
            // even when the card itself fits.
            EXPECT_TRUE(grammar.contains(QRect(row->mapTo(viewport, QPoint(0, 0)), row->size())));
        }
    }
}

// Rows are repainted through dataChanged, so the test counts those signals and reads the range of
// each one.
TEST(VocabularyListModelTest, MovingTheHighlightRepaintsOnlyTheRowsLeftAndReached) {
    VocabularyListModel model;
    QList<VocabularyWord> many;
    for (int i = 0; i < 50; ++i)
        many.append(
            wordVocabularyWidget(QString::number(i), u"w"_s + QString::number(i), QString()));
    model.setWords(many, true);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Gives the first and last row of each signal since the last call and then empties the spy, so
    // every check sees only its own move.
    const auto changedRows = [&] {
        QList<std::pair<int, int>> rows;
        for (const QList<QVariant> &signal : std::as_const(changed))
            rows.append({signal[0].toModelIndex().row(), signal[1].toModelIndex().row()});
        changed.clear();
        return rows;
    };
    // Nothing was highlighted before, so there is no row to leave and one signal is enough.
    model.setHighlightedId(u"7"_s);
    EXPECT_EQ(changedRows(), (QList<std::pair<int, int>>{{7, 7}}));
    // Two signals of one row each, the row left first. A single range from 7 to 42 would repaint
    // 36 rows.
    model.setHighlightedId(u"42"_s);
    EXPECT_EQ(changedRows(), (QList<std::pair<int, int>>{{7, 7}, {42, 42}}));
    model.setHighlightedId(u"42"_s);
    EXPECT_TRUE(changedRows().isEmpty());
    EXPECT_TRUE(model.isHighlighted(model.index(42)));
    EXPECT_FALSE(model.isHighlighted(model.index(7)));
    // An empty id takes the highlight away, and only the row that had it changes.
    model.setHighlightedId(QString());
    EXPECT_EQ(changedRows(), (QList<std::pair<int, int>>{{42, 42}}));
}

// The dots' area is still created for a single word but stays hidden; the null check tells a
// hidden area from one that is missing or renamed.
TEST_F(VocabularyWidgetTest, OneWordInThePagerHasNoDots) {
    place(600, false, {words[2]});
    auto *scroll = panel->findChild<QWidget *>(u"pageDotsScroll"_s);
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->isVisibleTo(panel.get()));
}

// Shows the details on their own, without the panel around them, so a test can pick the mobile
// form and the size directly.
class WordDetailTest : public ::testing::Test {
protected:
    // Replaces the view of an earlier call, so pointers to its children end with it.
    WordDetailView &show(const VocabularyWord &shown, bool mobile, int width = 700) {
        WordDetailOptions options;
        options.isMobile = mobile;
        options.languageCode = u"de"_s;
        options.tts = &tts;
        // Only the mobile form gets the callback. The desktop test expects no back button, and the
        // mobile test counts its click in backs.
        if (mobile) options.onBackToList = [this] { ++backs; };
        view = std::make_unique<WordDetailView>(shown, options);
        view->resize(width, 900);
        view->show();
        return *view;
    }
    // The texts as a screen reader hears them, from labels and painted texts alike.
    QStringList texts(const QString &name) {
        QStringList found;
        for (QWidget *shown : view->findChildren<QWidget *>(name)) {
            auto *label = qobject_cast<QLabel *>(shown);
            found.append(label ? label->text() : shown->accessibleName());
        }
        return found;
    }

    ScriptedTts tts;
    // Declared after the speech fake it points to, so it is destroyed first.
    std::unique_ptr<WordDetailView> view;
    int backs = 0;
};

TEST_F(WordDetailTest, AVerbShowsItsRowsExamplesAndTheSpeakerSpeaksTheWord) {
    VocabularyWord gehen{.id = u"g"_s, .word = u"gehen"_s, .translation = u"to go"_s};
    gehen.ipa = u"/ˈɡeːən/"_s;
    gehen.partOfSpeech = u"verb"_s;
    // The blanks around the level are dropped but its case is kept: " b1 " shows as "b1".
    gehen.cefrLevel = u" b1 "_s;
    // The past tense stands under "past_tense" here, and "ging" must be read from that spelling of
    // the key.
    gehen.grammar = QJsonDocument::fromJson(
                        R"({"conjugation":{"past_tense":"ging","infinitive":"gehen"},
                            "notes":"strong verb"})")
                        .object();
    // The third part of the first example is ignored. The second has no translation but still
    // shows its sentence, which gives two sentences and one translation.
    gehen.examples = {u"Ich gehe. | I go. | extra"_s, u"Geh!"_s};
    show(gehen, false);
    EXPECT_EQ(texts(u"heroIpa"_s), QStringList{u"/ˈɡeːən/"_s});
    EXPECT_EQ(texts(u"heroLevel"_s), QStringList{u"b1"_s});
    EXPECT_EQ(texts(u"grammarValue"_s), QStringList{u"past: ging, inf: gehen"_s});
    EXPECT_EQ(texts(u"grammarNotes"_s), QStringList{u"strong verb"_s});
    EXPECT_EQ(texts(u"exampleSentence"_s), (QStringList{u"Ich gehe."_s, u"Geh!"_s}));
    EXPECT_EQ(texts(u"exampleTranslation"_s), QStringList{u"I go."_s});
    EXPECT_EQ(view->findChild<QToolButton *>(u"backToListButton"_s), nullptr);

    auto *speaker = view->findChild<QAbstractButton *>(u"detailSpeaker"_s);
    ASSERT_NE(speaker, nullptr);
    QTest::mouseClick(speaker, Qt::LeftButton);
    // The speech need not have started when the click returns, so the event loop runs until the
    // fake has been spoken to or the wait times out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tts.spoken.isEmpty(); }));
    EXPECT_EQ(tts.spoken.first().text, u"gehen"_s);
    EXPECT_EQ(tts.spoken.first().language, u"de"_s);
}

// Without a level the hero card falls back to A2, while a missing pronunciation, part of speech,
// grammar or example leaves its widget out altogether.
TEST_F(WordDetailTest, ABareWordShowsA2NoPronunciationNoRowsAndNoContext) {
    show({.id = u"x"_s, .word = u"Haus"_s, .translation = u"house"_s}, true);
    EXPECT_EQ(texts(u"heroLevel"_s), QStringList{u"A2"_s});
    EXPECT_TRUE(texts(u"heroIpa"_s).isEmpty());
    EXPECT_TRUE(view->findChildren<GrammarDetailRow *>().isEmpty());
    EXPECT_EQ(view->findChild<QWidget *>(u"grammarPill"_s), nullptr);
    EXPECT_EQ(view->findChild<QWidget *>(u"contextCard"_s), nullptr);
    auto *back = view->findChild<QToolButton *>(u"backToListButton"_s);
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(backs, 1);
}

// Each size's first frame, painted before the event loop turns, has the scroll bar exactly when
// the details do not fit.
TEST_F(WordDetailTest, TheScrollBarShowsAtOnceOnlyWhenTheDetailsDoNotFit) {
    VocabularyWord haus{.id = u"h"_s, .word = u"Haus"_s, .translation = u"house"_s};
    haus.examples = {u"Das Haus ist alt. | The house is old."_s};
    show(haus, false, 1000);
    // The heights go down and up again, so the bar must also vanish once the details fit, not only
    // appear when they do not.
    const struct {
        int height;
        bool scrolls;
    } cases[] = {{900, false}, {300, true}, {900, false}, {700, false}, {200, true}};
    for (const auto &[height, scrolls] : cases) {
        SCOPED_TRACE(height);
        view->resize(1000, height);
        const QScrollBar *bar = view->verticalScrollBar();
        // A maximum above zero means that there is something to scroll to; the bar's visibility is
        // checked apart from it, because the two must agree.
        EXPECT_EQ(bar->maximum() > 0, scrolls);
        EXPECT_EQ(bar->isVisibleTo(view.get()), scrolls);
    }
}

// At 310 pixels the row is still on one line and at 309 it stacks; widening the same row undoes
// it.
TEST_F(WordDetailTest, GrammarRowsStackBelow310Pixels) {
    GrammarDetailRow row(u"GENDER"_s, u"n (das)"_s, false);
    row.resize(310, 60);
    row.show();
    EXPECT_FALSE(row.isStacked());
    row.resize(309, 60);
    EXPECT_TRUE(row.isStacked());
    row.resize(500, 60);
    EXPECT_FALSE(row.isStacked());
}

}  // namespace

namespace {

// A parent painting one plain colour under a card, as the vocabulary page does.
class PlainGround final : public QWidget {
public:
    explicit PlainGround(QColor colour) : _colour(colour) {}

protected:
    // A parent paints before its children, so this colour is already there when a translucent card
    // is drawn.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), _colour); }

private:
    QColor _colour;
};

}  // namespace

// A card told the plain colour beneath it is composed over that colour once; what shows must be
// what the translucent card blended over the same colour shows: shadow, fill, border and corners.
TEST(FrostedCardTest, ACardComposedOverItsNamedGroundLooksAsItDoesBlendedOverIt) {
    struct Case {
        const char *name;
        bool dark;
        QColor ground;
    };
    const Case cases[] = {
        {"light card on the light page", false, QColor(0xF8, 0xFA, 0xFC)},
        {"dark card on the dark screen", true, QColor(0x0F, 0x17, 0x2A)},
        {"light card on a saturated colour", false, QColor(0x22, 0x88, 0x44)},
    };
    for (const Case &test : cases) {
        PlainGround page(test.ground);
        page.resize(360, 240);
        // The card is a child of the page, which deletes it at the end of each round.
        auto *card = new FrostedCard(new QWidget, QMargins(12, 12, 12, 12), test.dark, &page);
        // Leaves bare ground on all sides, 20 pixels at the left and top and 40 at the right and
        // bottom, so the card's edges are part of the comparison.
        card->setGeometry(20, 20, 300, 180);
        // Set before show(): the page is laid out and counts as shown, but no window appears on
        // the screen.
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.show();
        // Taken before the page names its colour, so this picture is the blended one that the
        // composed card is measured against.
        const QImage blended = page.grab().toImage();
        // The colour is passed as a dynamic property of the parent, so the same page and card
        // serve for both pictures.
        page.setProperty(FrostedCard::kPlainGround, test.ground);
        const QImage composed = page.grab().toImage();
        ASSERT_EQ(blended.size(), composed.size()) << test.name;
        // Up to 2 steps of 255 in a channel are allowed, which leaves room for rounding in the two
        // ways of painting.
        EXPECT_LE(largestChannelDifference(blended, composed), 2) << test.name;
        // The card is really there: its fill differs from the bare ground at its middle.
        EXPECT_NE(composed.pixelColor(170, 110).rgb(), test.ground.rgb()) << test.name;
        // Painted alone, it covers all of itself, the ground included: a copy, not a blend.
        QImage alone(card->size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency lets a pixel the card leaves out show up as not being
        // the ground colour.
        alone.fill(Qt::transparent);
        // Without the DrawWindowBackground flag Qt paints no background of its own, so what the
        // image holds comes from the card and its children.
        card->render(&alone, QPoint(), QRegion(), QWidget::DrawChildren);
        // The corners lie outside the card's visible shape, so only a card that paints the ground
        // itself has the opaque colour there.
        EXPECT_EQ(alone.pixelColor(0, 0), test.ground) << test.name;
        EXPECT_EQ(alone.pixelColor(alone.width() - 1, alone.height() - 1), test.ground)
            << test.name;
    }
}

// A colour that is not opaque cannot be composed under: the card blends as it would without one.
TEST(FrostedCardTest, ATranslucentGroundIsNotUsed) {
    PlainGround page(QColor(0x40, 0x40, 0x40));
    page.resize(200, 160);
    auto *card = new FrostedCard(new QWidget, QMargins(8, 8, 8, 8), false, &page);
    card->setGeometry(10, 10, 180, 140);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    const QImage blended = page.grab().toImage();
    // The page goes on painting its dark grey; only the named colour is half-transparent white, so
    // using it would change the picture.
    page.setProperty(FrostedCard::kPlainGround, QColor(255, 255, 255, 128));
    // Nothing may differ here, not even by rounding, since the card has to be painted in the same
    // way both times.
    EXPECT_EQ(page.grab().toImage(), blended);
}
