/*
 * Drives the word widgets in a shown window with mouse and key events and reads the outcome from
 * visible labels, found by object name. The fixture shares one window with a snack bar host, a
 * dictionary of one entry, scripted speech and a local database; look-ups run through a
 * DefineWordCubit built over these. Results that arrive asynchronously are polled for up to three
 * seconds. The two height tests need none of this data: they compare a widget that has been asked
 * many widths with a new one.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "core/diagnostics.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "support/fixed_time.h"
#include "support/test_database.h"
#include "ui/progress_ring.h"
#include "ui/snack_bar.h"
#include "ui/window_overlay.h"
#include "vocabulary/ui/definable_text.h"
#include "vocabulary/ui/reading_dictionary_panel.h"
#include "vocabulary/ui/tts_sound_button.h"
#include "vocabulary/ui/word_definition_view.h"
#include "vocabulary/ui/word_text_view.h"
#include "vocabulary/vocabulary_fakes.h"

using namespace Qt::StringLiterals;

namespace {

// The word is capitalised on purpose: the fake dictionary lower-cases its entries and finds this
// one by "casa". Of the three examples, two have no translation after a bar.
VocabularyWord casa() {
    VocabularyWord word;
    word.id = u"dict-es-en-casa"_s;
    word.word = u"Casa"_s;
    word.translation = u"house"_s;
    word.definition = u"a building to live in"_s;
    word.ipa = u"ˈkasa"_s;
    word.partOfSpeech = u"noun"_s;
    word.cefrLevel = u"A1"_s;
    word.examples = {u"Mi casa | My house"_s, u"Una casa"_s, u"La casa roja"_s};
    return word;
}

// isVisibleTo asks whether a label would show with its window, so hidden labels are left out. An
// empty list means that nothing of that name is displayed.
QStringList texts(const QWidget *root, const QString &name) {
    QStringList found;
    for (const QLabel *label : root->findChildren<QLabel *>(name))
        if (label->isVisibleTo(root->window())) found.append(label->text());
    return found;
}

class WordViewsTest : public ::testing::Test {
protected:
    WordViewsTest() {
        window.resize(800, 900);
        // Installed before the tests run, because they use SnackBarHost::of(&window) without
        // checking for null.
        SnackBarHost::install(&window);
        window.show();
        dictionary.entries = {casa()};
    }
    // Each call gives a new cubit over the same fakes. The caller owns it and may pass it on, as
    // the sheet tests do.
    std::unique_ptr<DefineWordCubit> lookup() {
        return std::make_unique<DefineWordCubit>(dictionary, local, tts, clock);
    }
    // Processes events after the click, so work queued by it has run before the caller checks
    // anything. A null target fails the test but returns from this helper only.
    static void click(QWidget *target) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QCoreApplication::processEvents();
    }

    QWidget window;
    FakeDictionary dictionary;
    ScriptedTts tts;
    TestDatabase db{u"learner"_s};
    FixedClock clock{DateTime::utc(2025, 3, 4, 5, 6, 7)};
    // Declared after the database and the clock it is built from.
    LocalVocabularyRepository local{db.database, clock};
};

TEST_F(WordViewsTest, SpeechButtonShowsTheRingUntilUncachedAudioPlays) {
    // The two sizes pin the stroke's rule: 16 gives a tenth of the size, 1.6, but 18 gives 2
    // rather than 1.8.
    EXPECT_DOUBLE_EQ(TtsSoundButton::ringStroke(16), 1.6);
    EXPECT_DOUBLE_EQ(TtsSoundButton::ringStroke(18), 2);
    // Keeps the playback going after the click, so the checks see the state while audio is playing
    // rather than after it ended.
    tts.holdPlayback = true;
    TtsSoundButton::Look look;
    look.variant = TtsSoundButton::Variant::circle;
    auto *button = new TtsSoundButton(
        &tts, {u"hola"_s, u"es"_s, std::nullopt, TtsMode::vocab, std::nullopt}, look, &window);
    button->show();
    // Loading begins and ends within the click, so a check afterwards would miss it. The observer
    // samples the button at each change of the speech state and remembers a hit.
    bool sawLoading = false;
    QObject::connect(&tts, &ITtsService::stateChanged, button,
                     [&] { sawLoading = sawLoading || button->isLoading(); });
    click(button);
    EXPECT_TRUE(sawLoading);
    // Playback starts at once in the fake: the ring went away with "playing".
    EXPECT_FALSE(button->isLoading());
    EXPECT_EQ(tts.spokenTexts(), QStringList{u"hola"_s});
    // Ends the held playback, so the next clicks start from an idle button.
    tts.finishPlayback();
    QCoreApplication::processEvents();
    // Without a language nothing is asked of the speech service; a blank text is inert.
    int taps = 0;
    // Counts taps apart from speech. Without a language the tap still counts while nothing is
    // spoken; with blank text neither happens, so taps stays at 1.
    button->setOnTap([&] { ++taps; });
    button->setRequest({u"hola"_s, QString(), std::nullopt, TtsMode::vocab, std::nullopt});
    click(button);
    EXPECT_EQ(taps, 1);
    button->setRequest({u"  "_s, u"es"_s, std::nullopt, TtsMode::vocab, std::nullopt});
    click(button);
    EXPECT_EQ(taps, 1);
    // Of the three clicks, the first alone had both text and language, so one request reached the
    // service.
    EXPECT_EQ(tts.spoken.size(), 1);
}

TEST_F(WordViewsTest, SpeechButtonTellsAQuotaRefusalAndSwallowsIt) {
    // The text of the exception decides the outcome: this one brings up the snack bar, while
    // "decoder gone" in the next test goes to the log and leaves the snack bar hidden.
    tts.speakFailure = std::make_exception_ptr(Exception(u"QuotaExceededError"_s));
    TtsSoundButton::Look look;
    auto *button = new TtsSoundButton(
        &tts, {u"hola"_s, u"es"_s, std::nullopt, TtsMode::vocab, true}, look, &window);
    button->show();
    click(button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBarHost::of(&window)->isShowing(); }, 3000));
    EXPECT_FALSE(button->isLoading());
}

TEST_F(WordViewsTest, SpeechButtonLogsAnyOtherFailureAndStaysUsable) {
    // Must exist before the click, or the log line would not be captured.
    diag::ScopedCapture log;
    tts.speakFailure = std::make_exception_ptr(Exception(u"decoder gone"_s));
    TtsSoundButton::Look look;
    auto *button = new TtsSoundButton(
        &tts, {u"hola"_s, u"es"_s, std::nullopt, TtsMode::vocab, true}, look, &window);
    button->show();
    click(button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(u"[TtsSoundButton]"); }, 3000));
    EXPECT_TRUE(log.contains(u"decoder gone"));
    EXPECT_FALSE(button->isLoading());
    EXPECT_FALSE(SnackBarHost::of(&window)->isShowing());
    // With the failure removed the same button is clicked again. The fake records a request before
    // it throws, so the failed one counts and the total is 2.
    tts.speakFailure = nullptr;
    click(button);
    EXPECT_EQ(tts.spoken.size(), 2);
}

TEST_F(WordViewsTest, EveryWordOfAParagraphCanBeTapped) {
    auto *view = new WordTextView(u"Hola, amigo! 42"_s, {}, {}, &window);
    // The word boxes depend on the layout, so the view gets its size before they are asked for.
    view->resize(400, view->heightForWidth(400));
    view->show();
    QStringList tapped;
    QObject::connect(view, &WordTextView::wordTapped,
                     [&](const QString &word) { tapped.append(word); });
    // Clicks every run, including the punctuation and "42", to show that those report nothing and
    // the two words do.
    for (qsizetype i = 0; i < view->runs().size(); ++i) {
        const QRect box = view->runRect(i);
        QTest::mouseClick(view, Qt::LeftButton, {}, box.center());
    }
    EXPECT_EQ(tapped, (QStringList{u"Hola"_s, u"amigo"_s}));
    // The keyboard reaches the words too.
    tapped.clear();
    // Keyboard focus needs an active window, so activation is awaited before the view is given
    // focus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 3000));
    // Right moves from the first word, Hola, to amigo, and Return then taps the word reached.
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(tapped, QStringList{u"amigo"_s});
}

// A layout pass asks for heights at several widths in turn; each answer must be the one a
// view asked only for that width gives, and the words stay where they are drawn.
TEST_F(WordViewsTest, HeightsAskedForWidthsInTurnAreThoseOfAFreshView) {
    const QString text = u"Llevo cinco años trabajando en una empresa de software en Madrid."_s;
    WordTextView asked(text, {}, {});
    // Widths such as 400, 40 and 250 come back after others were asked, so a height remembered for
    // the wrong width would show up here.
    for (const int width : {400, 40, 250, 400, 40, 90, 250, 33, 400, 90, 61}) {
        SCOPED_TRACE(width);
        // Made anew for each width, so no earlier question can have influenced its answer.
        const WordTextView fresh(text, {}, {});
        EXPECT_EQ(asked.heightForWidth(width), fresh.heightForWidth(width));
    }
    // After all those questions the used view and a new one get the same width, and their word
    // boxes must agree run by run.
    asked.resize(90, asked.heightForWidth(90));
    WordTextView fresh(text, {}, {});
    fresh.resize(90, fresh.heightForWidth(90));
    for (qsizetype i = 0; i < fresh.runs().size(); ++i)
        EXPECT_EQ(asked.runRect(i), fresh.runRect(i));
}

// A word views label keeps the heights it found; each answer must be the one a fresh label
// gives for that width, for the text, font and margins it has when asked.
TEST_F(WordViewsTest, ALabelsHeightsFollowItsTextFontAndMarginsAtEachWidthAskedInTurn) {
    const QString longer = u"Llevo cinco años trabajando en una empresa de software en Madrid."_s;
    const std::unique_ptr<QLabel> asked(WordViews::label(longer, 16, Qt::black));
    // Gives a new label the current text, font and margins of the used one, so the two differ in
    // their history alone.
    const auto sameAsFresh = [&](const char *what) {
        SCOPED_TRACE(what);
        const std::unique_ptr<QLabel> fresh(WordViews::label(asked->text(), 16, Qt::black));
        fresh->setFont(asked->font());
        fresh->setContentsMargins(asked->contentsMargins());
        // The same widths are asked again after each change, so a height kept from before the
        // change would be caught as well as one kept for another width.
        for (const int width : {400, 40, 250, 400, 40, 90, 250, 33, 400, 90, 61, 120, 75, 40}) {
            SCOPED_TRACE(width);
            EXPECT_EQ(asked->heightForWidth(width), fresh->heightForWidth(width));
        }
    };
    sameAsFresh("as made");
    asked->setText(u"Corto."_s);
    sameAsFresh("a shorter text");
    QFont larger = asked->font();
    larger.setPixelSize(30);
    asked->setFont(larger);
    sameAsFresh("a larger font");
    asked->setContentsMargins(10, 3, 10, 3);
    sameAsFresh("margins");
    // Guards the comparisons above: two labels that both answered 0 or -1 would agree without
    // measuring anything.
    EXPECT_GT(asked->heightForWidth(40), 0);
}

TEST_F(WordViewsTest, TheSheetShowsTheEntryAndConfirmsItWasAdded) {
    auto *text = new DefinableText(
        u"Una casa."_s, {}, {{}, u"es"_s, u"en"_s, u"A1"_s, u"sc"_s}, [this] { return lookup(); },
        &window);
    text->resize(400, 60);
    text->show();
    WordTextView *view = text->view();
    // Separators are runs of their own: in "Una casa." run 0 is "Una", run 1 the space and run 2
    // "casa".
    QTest::mouseClick(view, Qt::LeftButton, {}, view->runRect(2).center());
    QCoreApplication::processEvents();
    const QList<WindowOverlay *> open = WindowOverlay::openOn(&window);
    ASSERT_EQ(open.size(), 1);
    WindowOverlay *sheet = open.first();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !texts(sheet, u"wordTranslation"_s).isEmpty(); }, 3000));
    EXPECT_EQ(texts(sheet, u"wordTranslation"_s), QStringList{u"house"_s});
    EXPECT_EQ(texts(sheet, u"wordIpa"_s), QStringList{u"ˈkasa"_s});
    // The entry has three examples, but the sheet shows two.
    EXPECT_EQ(texts(sheet, u"wordExample"_s).size(), 2);
    ASSERT_EQ(dictionary.lookups.size(), 1);
    EXPECT_EQ(dictionary.lookups[0].lemma, u"casa"_s);
    // The confirmation is awaited after the sheet has closed, so the snack bar is not checked
    // while the sheet is still open.
    sheet->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBarHost::of(&window)->isShowing(); }, 3000));
    EXPECT_EQ(SnackBarHost::of(&window)->currentText(),
              u"\u201CCasa\u201D added to your dictionary"_s);
}

TEST_F(WordViewsTest, ANotFoundWordEndsWithoutCallbackOrSnackBar) {
    bool resolved = false;
    showWordDefinition(&window, lookup(), {u"Perro"_s, u"es"_s, u"en"_s, u"A1"_s, std::nullopt},
                       [&](const VocabularyWord &) { resolved = true; });
    WindowOverlay *sheet = WindowOverlay::openOn(&window).first();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return texts(sheet, u"lookupMessage"_s) ==
                   QStringList{u"No definition found for this word."_s};
        },
        3000));
    sheet->close();
    // Turns the event loop once so the closing can proceed. The overlay must be gone before the
    // two negative checks mean anything.
    QTest::qWait(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return WindowOverlay::openOn(&window).isEmpty(); }, 3000));
    EXPECT_FALSE(resolved);
    EXPECT_FALSE(SnackBarHost::of(&window)->isShowing());
}

TEST_F(WordViewsTest, TheDictionaryPanelShowsTheLookupAndItsHistory) {
    std::unique_ptr<DefineWordCubit> holder = lookup();
    QList<VocabularyWord> resolved;
    auto *panel = new ReadingDictionaryPanel(
        *holder, u"es"_s, false, [&](const VocabularyWord &w) { resolved.append(w); }, &window);
    panel->resize(360, 600);
    panel->show();
    // Before a first look-up the panel shows a hint, and the history part does not exist at all.
    EXPECT_EQ(texts(panel, u"lookupMessage"_s),
              QStringList{u"Tap any word in the text to see its definition here."_s});
    EXPECT_TRUE(panel->findChildren<QWidget *>(u"dictionaryHistory"_s).isEmpty());

    // The blanks around the word are deliberate: the message must quote it trimmed, as “Perro”.
    holder->define({u" Perro "_s, u"es"_s, u"en"_s, u"A1"_s, std::nullopt});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return texts(panel, u"lookupMessage"_s) ==
                   QStringList{u"No definition found for \u201CPerro\u201D."_s};
        },
        3000));
    EXPECT_TRUE(resolved.isEmpty());

    // Shares its id with casa and differs in the word, so the checks below tell whether the second
    // chip opened its own entry.
    VocabularyWord pan = casa();
    pan.word = u"pan"_s;
    // Repeated entries are kept, so the heading counts 3 although casa appears twice.
    panel->setHistory({casa(), pan, casa()});
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(panel, u"dictionaryHistoryHeading"_s), QStringList{u"This session \u00B7 3"_s});
    // Remembered so that the click can be shown to load the entry from the history without another
    // dictionary request.
    const qsizetype lookups = dictionary.lookups.size();
    click(panel->findChildren<QPushButton *>(u"historyChip"_s).value(1));
    EXPECT_EQ(holder->state(), DefineWordState::loaded(pan));
    EXPECT_EQ(dictionary.lookups.size(), lookups);
    EXPECT_EQ(resolved, QList<VocabularyWord>{pan});
    holder->close();
}

}  // namespace
