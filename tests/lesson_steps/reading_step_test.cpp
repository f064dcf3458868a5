/*
 * Opens a lesson at a chosen window width and works its reading step with clicks, keys and
 * scrolling, then compares what is visible with the lesson's state and the stored words.
 * openLesson must come before reading(), which casts the content of the page then open. The width
 * picks the layout: below 1280 the lesson words sit behind a button and definitions open in a
 * sheet, from 1280 on both are in a side panel. Lookups and writes finish later, so their results
 * are polled for up to kPatience. Two event filters record restyles and sizes that leave no trace
 * in the final state.
 */
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "data/vocabulary/local_vocabulary_repository.h"
#include "frame/coach/coach_marks.h"
#include "lesson/ui/lesson_page_fixture.h"
#include "lesson/ui/reading_step_view.h"
#include "ui/glass_container.h"
#include "ui/window_overlay.h"
#include "vocabulary/ui/vocabulary_widget.h"
#include "vocabulary/ui/word_text_view.h"

using namespace Qt::StringLiterals;

namespace {

// The helpers find words by the kind of their text run instead of by a fixed position or spelling,
// so the tests do not depend on the wording of the sample lesson.
class ReadingStepPageTest : public LessonPageTest {
protected:
    // Null when no page is open or the page shows another step, so each test asserts it right
    // after opening the lesson.
    [[nodiscard]] ReadingStepView *reading() const {
        return page() ? qobject_cast<ReadingStepView *>(page()->content()) : nullptr;
    }

    // Taps the first plain word of the lesson's first sentence; answers it.
    QString tapFirstPlainWord() {
        // value(0) gives null when there are no sentences. The check is an EXPECT followed by a
        // return, since ASSERT cannot be used in a function that returns a value.
        WordTextView *text = reading()->sentenceTexts().value(0);
        EXPECT_NE(text, nullptr);
        if (!text) return {};
        for (qsizetype i = 0; i < text->runs().size(); ++i) {
            const WordText::Run &run = text->runs()[i];
            // Highlighted words are passed over because a tap on one opens its card instead of
            // looking the word up.
            if (run.kind != WordText::Run::Kind::word) continue;
            // Run rectangles are in the coordinates of the text view, which is what mouseClick
            // expects for its position.
            QTest::mouseClick(text, Qt::LeftButton, {}, text->runRect(i).center());
            QCoreApplication::processEvents();
            return text->text().mid(run.start, run.length);
        }
        // Reaching this point marks the test as failed but does not stop it; the caller goes on
        // with an empty word.
        ADD_FAILURE() << "no plain word in " << text->text().toStdString();
        return {};
    }

    // The first run of that kind in the lesson's text, and the sentence that holds it.
    [[nodiscard]] std::pair<WordTextView *, qsizetype> firstRun(WordText::Run::Kind kind) const {
        // The index answered belongs to the runs of the view answered with it and means nothing
        // for another sentence. When nothing matches, the pair is null and -1, so callers check
        // the view first.
        for (WordTextView *text : reading()->sentenceTexts())
            for (qsizetype i = 0; i < text->runs().size(); ++i)
                if (text->runs()[i].kind == kind) return {text, i};
        return {nullptr, -1};
    }

    // Hidden labels stay in the widget tree, so they are filtered out to leave what the user sees.
    // A null root gives an empty list, which lets callers poll before a sheet exists.
    [[nodiscard]] static QStringList labels(const QWidget *root, const QString &name) {
        QStringList texts;
        if (!root) return texts;
        for (const QLabel *label : root->findChildren<QLabel *>(name))
            if (label->isVisible()) texts.append(label->text());
        return texts;
    }

    // Read from the local repository and not from the lesson, to show that the word was stored as
    // well as listed. A failed read counts as an empty list, so a polling caller tries again.
    [[nodiscard]] QList<VocabularyWord> savedWords() {
        auto &local = registry()->get<LocalVocabularyRepository>();
        return runTask(local.getAllWords(shown().scenario.targetLanguage, std::nullopt))
            .value.value_or(QList<VocabularyWord>());
    }

    // Compared without regard to case, since the stored form of a word may differ in case from the
    // one tapped in the text.
    static bool hasWord(const QList<VocabularyWord> &words, const QString &word) {
        return std::any_of(words.begin(), words.end(), [&](const VocabularyWord &w) {
            return w.word.toLower() == word.toLower();
        });
    }
};

TEST_F(ReadingStepPageTest, AWordTappedOnANarrowWindowIsDefinedAndSaved) {
    ASSERT_NE(openLesson(1000), nullptr);
    ASSERT_NE(reading(), nullptr);
    EXPECT_FALSE(reading()->isWide());
    EXPECT_TRUE(visible(reading(), u"lessonWordsButton"_s));
    EXPECT_FALSE(reading()->sidePanel()->isVisible());
    const QString word = tapFirstPlainWord();
    WindowOverlay *sheet = nullptr;
    // The sheet can open before its definition has arrived, so the wait needs both the overlay and
    // a visible translation. The list of overlays is read anew on each poll, and its last entry is
    // taken.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<WindowOverlay *> open = WindowOverlay::openOn(page());
            sheet = open.isEmpty() ? nullptr : open.last();
            return sheet && !labels(sheet, u"wordTranslation"_s).isEmpty();
        },
        kPatience));
    EXPECT_EQ(sheet->objectName(), u"wordDefinitionSheet"_s);
    sheet->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackText().contains(u"added to your dictionary"_s); },
                                kPatience));
    EXPECT_TRUE(hasWord(shown().vocabulary, word)) << word.toStdString();
    // The lesson's own list already holds the word here, but the write to the local store may land
    // later and is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasWord(savedWords(), word); }, kPatience));
}

TEST_F(ReadingStepPageTest, AWordTappedOnAWideWindowIsShownInTheSidePanel) {
    ASSERT_NE(openLesson(1400), nullptr);
    ASSERT_NE(reading(), nullptr);
    EXPECT_TRUE(reading()->isWide());
    EXPECT_EQ(visible(reading(), u"lessonWordsButton"_s), nullptr);
    ASSERT_NE(reading()->sidePanel(), nullptr);
    // Tab 0 holds the lesson words and tab 1 the definitions. The tap must switch tabs at once,
    // before the translation has come.
    EXPECT_EQ(reading()->sidePanel()->tab(), 0);
    const QString word = tapFirstPlainWord();
    EXPECT_EQ(reading()->sidePanel()->tab(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !labels(reading()->sidePanel(), u"wordTranslation"_s).isEmpty(); },
        kPatience));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading()->step().state().definedWords.size() == 1; },
                                kPatience));
    EXPECT_TRUE(hasWord(shown().vocabulary, word));
    // The same word again, in another case, is listed once.
    reading()->step().defineInPanel(word.toUpper());
    // Counting waits until the dictionary is idle, so that a second entry added at the end of the
    // lookup would be noticed.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !reading()->step().dictionary().isBusy(); }, kPatience));
    EXPECT_EQ(reading()->step().state().definedWords.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasWord(savedWords(), word); }, kPatience));
}

TEST_F(ReadingStepPageTest, AHighlightedWordOpensItsCardAndLeavingReportsTheSeconds) {
    ASSERT_NE(openLesson(1000), nullptr);
    ASSERT_NE(reading(), nullptr);
    QElapsedTimer shownFor;
    shownFor.start();
    const auto [withHighlight, run] = firstRun(WordText::Run::Kind::highlighted);
    ASSERT_NE(withHighlight, nullptr);
    // The word must be inside the viewport before the click, since a card does not stay open for a
    // word out of view.
    reading()->scrollArea()->ensureWidgetVisible(withHighlight);
    QTest::mouseClick(withHighlight, Qt::LeftButton, {}, withHighlight->runRect(run).center());
    ASSERT_NE(reading()->openCard(), nullptr);
    // A second tap on the word closes its card.
    QTest::mouseClick(withHighlight, Qt::LeftButton, {}, withHighlight->runRect(run).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(reading()->openCard(), nullptr);

    // Reading is never locked: Continue moves on, and the step reports its whole seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFor.elapsed() > 1100; }, 5000));
    continueStep();
    ASSERT_TRUE(QTest::qWaitFor([&] { return step() == LessonStep::DeepDive; }, kPatience));
    // The step changes before the report has to be in the lesson's progress, so the seconds are
    // polled separately.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return shown().progressOf(LessonStep::Reading).value(u"durationInSeconds"_s).toInt() >=
                   1;
        },
        kPatience));
}

TEST_F(ReadingStepPageTest, TheEyeFlipsTheTranslationsAndTheSwitchSetsThem) {
    ASSERT_NE(openLesson(1000), nullptr);
    ASSERT_NE(reading(), nullptr);
    QToolButton *eye = reading()->translationEye();
    QAbstractButton *toggle = reading()->translationSwitch();
    // Judged by the labels on screen and not by the state, so a state change that fails to reach
    // the view is caught.
    const auto shownTranslations = [&] {
        return !labels(reading(), u"sentenceTranslation"_s).isEmpty();
    };
    ASSERT_TRUE(shownTranslations());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(eye->accessibleName(), tr("reading.show_translations"));

    // The eye and the switch are two controls of one value. After each click on the eye, the
    // labels and the switch must both follow it.
    click(eye);
    EXPECT_FALSE(reading()->step().state().translationShown);
    EXPECT_FALSE(shownTranslations());
    EXPECT_FALSE(toggle->isChecked());
    click(eye);
    EXPECT_TRUE(shownTranslations());
    EXPECT_TRUE(toggle->isChecked());

    // The switch sets the value it shows, from the pointer and from the keyboard.
    click(toggle);
    EXPECT_FALSE(shownTranslations());
    EXPECT_FALSE(toggle->isChecked());
    // A key press goes to the button under test, and Space is the key that activates a focused Qt
    // button.
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(reading()->step().state().translationShown);
    EXPECT_TRUE(shownTranslations());
}

// Counts the style changes of each widget it watches.
class RestyleCounter final : public QObject {
public:
    // Nothing needs to be unwatched, because Qt drops an event filter when the filter object is
    // destroyed. A widget that saw no style change has no entry, and value() then answers 0.
    void watch(QWidget *widget) { widget->installEventFilter(this); }
    [[nodiscard]] int of(const QObject *widget) const { return _counts.value(widget); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The index operator creates a missing entry as 0, so the first style change makes it 1.
        if (event->type() == QEvent::StyleChange) ++_counts[watched];
        // False passes the event on, so that watching a widget does not change how it behaves.
        return false;
    }

private:
    QHash<const QObject *, int> _counts;
};

// A new state changes the look of only the buttons whose look it changes, and restyles none:
// a style sheet set on a button, even the same again, is parsed again and restyles it.
TEST_F(ReadingStepPageTest, ANewStateChangesOnlyTheLookOfTheButtonsItConcerns) {
    ASSERT_NE(openLesson(1000), nullptr);
    ASSERT_NE(reading(), nullptr);
    auto *playAll = reading()->findChild<QToolButton *>(u"playAllButton"_s);
    auto *autoplay = reading()->findChild<QToolButton *>(u"autoplayBadge"_s);
    ASSERT_TRUE(playAll && autoplay);
    RestyleCounter restyles;
    // Watching starts after the page is up, which keeps the styling done while it was built out of
    // the counts.
    restyles.watch(playAll);
    restyles.watch(autoplay);
    const bool autoplayWas = reading()->step().state().autoplay;
    // The pictures are taken before the click because they are the reference for it. Comparing
    // pixels shows whether a look changed, whatever means was used to change it.
    const QImage playAllWas = playAll->grab().toImage();
    const QImage autoplayLookWas = autoplay->grab().toImage();

    click(autoplay);
    ASSERT_NE(reading()->step().state().autoplay, autoplayWas);
    EXPECT_NE(autoplay->grab().toImage(), autoplayLookWas);
    EXPECT_EQ(playAll->grab().toImage(), playAllWas);
    EXPECT_EQ(restyles.of(autoplay), 0);
    EXPECT_EQ(restyles.of(playAll), 0);
}

TEST_F(ReadingStepPageTest, TheLessonWordsAreInTheVocabularyListInTheSheetAndTheSidePanel) {
    // Keeps the order of the list, so the comparisons below check the sequence of the words as
    // well as which words are there.
    const auto words = [](const QList<VocabularyWord> &list) {
        QStringList texts;
        for (const VocabularyWord &word : list) texts.append(word.word);
        return texts;
    };
    // Narrow: behind the button, in a sheet, none chosen at first.
    ASSERT_NE(openLesson(1000), nullptr);
    ASSERT_NE(reading(), nullptr);
    // The expected list is taken from the lesson's vocabulary, so it must be filled first; two
    // empty lists would be equal and prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown().vocabulary.isEmpty(); }, kPatience));
    const QStringList lessonWords = words(shown().vocabulary);
    click(visible(reading(), u"lessonWordsButton"_s));
    const QList<WindowOverlay *> open = WindowOverlay::openOn(page());
    ASSERT_FALSE(open.isEmpty());
    EXPECT_EQ(open.last()->objectName(), u"lessonWordsSheet"_s);
    auto *sheetList = open.last()->findChild<VocabularyWidget *>(u"lessonWordList"_s);
    ASSERT_NE(sheetList, nullptr);
    EXPECT_EQ(words(sheetList->filteredWords()), lessonWords);
    EXPECT_FALSE(sheetList->selectedWord().has_value());
    EXPECT_LE(sheetList->width(), 640);
    // Everything in the sheet lies on its panel, its close button too.
    auto *panel = open.last()->findChild<GlassContainer *>();
    auto *close = open.last()->findChild<QToolButton *>(u"lessonWordsClose"_s);
    ASSERT_TRUE(panel && close);
    // The widget's rectangle is moved into the panel's coordinates and must lie in it entirely;
    // one pixel over the edge fails. mapTo needs the panel to be an ancestor of the widget.
    const auto onPanel = [&](const QWidget *widget) {
        return panel->rect().contains(QRect(widget->mapTo(panel, QPoint(0, 0)), widget->size()));
    };
    EXPECT_TRUE(onPanel(close));
    EXPECT_TRUE(onPanel(sheetList));
    open.last()->close();

    // Wide: the side panel's first tab.
    ASSERT_NE(openLesson(1400), nullptr);
    ASSERT_NE(reading(), nullptr);
    auto *panelList = reading()->sidePanel()->findChild<VocabularyWidget *>(u"lessonWordList"_s);
    ASSERT_NE(panelList, nullptr);
    EXPECT_TRUE(panelList->isVisible());
    EXPECT_EQ(words(panelList->filteredWords()), lessonWords);
    EXPECT_FALSE(panelList->selectedWord().has_value());
}

TEST_F(ReadingStepPageTest, AWordCardStaysWhileItsWordIsInViewAndGoesWhenTheWordLeaves) {
    ASSERT_NE(openLesson(1000), nullptr);
    ASSERT_NE(reading(), nullptr);
    // The window is made low so that the text is taller than its view and there is a range to
    // scroll through.
    root->resize(1000, 560);
    QCoreApplication::processEvents();
    QScrollArea *scroll = reading()->scrollArea();
    QScrollBar *bar = scroll->verticalScrollBar();
    const auto [text, run] = firstRun(WordText::Run::Kind::highlighted);
    ASSERT_NE(text, nullptr);
    ASSERT_GT(bar->maximum(), 0) << "the text must scroll";
    const QRect box = text->runRect(run);
    // Measured in the scrolled content and not in the window, so it can be compared directly with
    // scroll bar values. A word at 900 in a view 400 high is brought to the middle by the value
    // 700; the clamp below keeps words near either end within the bar's range.
    const int wordTop = text->mapTo(scroll->widget(), box.topLeft()).y();
    const int viewport = scroll->viewport()->height();
    // The word sits in the middle of the view, the card opens on it.
    bar->setValue(std::clamp(wordTop - viewport / 2, 0, bar->maximum()));
    QTest::mouseClick(text, Qt::LeftButton, {}, box.center());
    ASSERT_NE(reading()->openCard(), nullptr);

    // With the word at 900, 20 high, and a view of 400, some of it shows for values 501 to 919. At
    // 500 it lies just below the view and at 920 just above.
    const auto wordVisibleAt = [&](int value) {
        return wordTop + box.height() > value && wordTop < value + viewport;
    };
    // Scrolling that keeps a piece of the word in view keeps the card.
    int kept = -1;
    // Looks for the last value at which a piece of the word still shows. In that example the scan
    // stops at 501, because 500 is out of view. The bar's present value is left out so that
    // setting the result really scrolls.
    for (int value = 0; value <= bar->maximum(); ++value)
        if (value != bar->value() && wordVisibleAt(value)) {
            kept = value;
            if (!wordVisibleAt(value - 1) || !wordVisibleAt(value + 1)) break;
        }
    ASSERT_GE(kept, 0);
    bar->setValue(kept);
    QCoreApplication::processEvents();
    EXPECT_NE(reading()->openCard(), nullptr) << "scrolled to " << kept;
    // One step further the word is out of view, and its card goes with it.
    int gone = -1;
    // One neighbour of the edge value is out of view: 500 in the example. If neither is, or it
    // lies outside the bar's range, gone stays -1 and the assertion below stops the test.
    for (int value : {kept - 1, kept + 1})
        if (value >= 0 && value <= bar->maximum() && !wordVisibleAt(value)) gone = value;
    ASSERT_GE(gone, 0);
    bar->setValue(gone);
    QCoreApplication::processEvents();
    EXPECT_EQ(reading()->openCard(), nullptr) << "scrolled to " << gone;
}

// Notes the sizes the reading step is given until it stands, and whether its side panel was up
// when it first had a size.
class PlacementLog final : public QObject {
public:
    // The filter sits on the application because the step does not exist yet when logging begins;
    // there is no widget to watch until the first sizes have already been given.
    PlacementLog() { qApp->installEventFilter(this); }
    ~PlacementLog() override { qApp->removeEventFilter(this); }

    QList<QSize> stepSizes;
    std::optional<bool> sidePanelAtFirstSize;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *step = qobject_cast<ReadingStepView *>(watched);
        if (!step || event->type() != QEvent::Resize) return false;
        stepSizes.append(static_cast<QResizeEvent *>(event)->size());
        // Noted at the first resize and left alone afterwards. isHidden is asked because isVisible
        // is also false while a parent has not been shown, which may be the case this early.
        if (!sidePanelAtFirstSize) sidePanelAtFirstSize = !step->sidePanel()->isHidden();
        return false;
    }
};

// Laid out first as a narrow step and then again as a wide one, every sentence would be
// measured twice over.
TEST_F(ReadingStepPageTest, TheStepKnowsItsWindowIsWideBeforeItIsFirstLaidOut) {
    // Must be made before the lesson opens, or the first layout would be missed.
    PlacementLog log;
    ASSERT_NE(openLesson(1400), nullptr);
    ASSERT_NE(reading(), nullptr);
    QCoreApplication::processEvents();
    // The list must hold one size, the final one. A narrow layout followed by a wide one would
    // leave two entries.
    EXPECT_EQ(log.stepSizes, QList<QSize>{reading()->size()});
    EXPECT_EQ(log.sidePanelAtFirstSize, std::optional<bool>(true));
    EXPECT_TRUE(reading()->sidePanel()->isVisible());
}

TEST_F(ReadingStepPageTest, TheTourWalksOverTheStepOnceAndTheWideWindowHasNoLessonWordsStop) {
    const QString tourId = CoachTours::kReading.toString();
    ICoachMarks &marks = registry()->get<ICoachMarks>();
    // Turns a stop into one line of text, so that a mismatch prints readably, such as lessonWords
    // on lessonWordsButton, rounded 22, below. For a circle the radius is left out of the text.
    const auto stop = [](const QString &id, const QString &view, CoachShape shape, int radius,
                         CoachAlign align) {
        return u"%1 on %2, %3, %4"_s.arg(
            id, view, shape == CoachShape::Circle ? u"circle"_s : u"rounded %1"_s.arg(radius),
            align == CoachAlign::Top ? u"above"_s : u"below"_s);
    };
    const QStringList narrow{
        stop(u"textArea"_s, u"readingCard"_s, CoachShape::RoundedRect, 24, CoachAlign::Top),
        stop(u"defineWord"_s, u"firstDefinableWord"_s, CoachShape::RoundedRect, 8,
             CoachAlign::Bottom),
        stop(u"firstSentenceSound"_s, u"sentenceSpeaker"_s, CoachShape::Circle, 0, CoachAlign::Top),
        stop(u"translationToggle"_s, u"translationToggle"_s, CoachShape::RoundedRect, 12,
             CoachAlign::Bottom),
        stop(u"lessonWords"_s, u"lessonWordsButton"_s, CoachShape::RoundedRect, 22,
             CoachAlign::Bottom),
        stop(u"autoplayToggle"_s, u"autoplayBadge"_s, CoachShape::Circle, 0, CoachAlign::Bottom),
        stop(u"nextButton"_s, u"stepContinueButton"_s, CoachShape::RoundedRect, 12,
             CoachAlign::Bottom),
    };
    QStringList wide = narrow;
    // Index 4 is the lessonWords stop, whose button the wide layout does not show. Adding or
    // moving a stop before it in the narrow list means changing this number.
    wide.removeAt(4);
    const struct {
        int width;
        // The two widths lie on either side of the boundary: 1279 is the last narrow one and 1280
        // the first wide one.
        QStringList stops;
    } cases[] = {{1279, narrow}, {1280, wide}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // Without the reset the tour seen in the first case would not show in the second.
        ASSERT_TRUE(runTask(marks.resetAll({tourId})).ok());
        ASSERT_NE(openLesson(c.width), nullptr);
        ASSERT_NE(reading(), nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([] { return CoachTourMixin::currentTour() != nullptr; }, kPatience));
        // A QPointer turns null if the overlay is deleted, which can happen when the tour ends on
        // a click; the loop below tests it before each use.
        QPointer<CoachTourOverlay> tour = CoachTourMixin::currentTour();
        // The define stop points at the first word that can be looked up, where it stands.
        QWidget *anchor = reading()->firstWordAnchor();
        ASSERT_NE(anchor, nullptr);
        const auto [text, first] = firstRun(WordText::Run::Kind::word);
        ASSERT_NE(text, nullptr);
        // The anchor is a child of the text view, so its geometry and the run's rectangle share
        // one coordinate system and can be compared as they are.
        EXPECT_EQ(anchor->parentWidget(), text);
        EXPECT_EQ(anchor->geometry(), text->runRect(first));
        QStringList stops;
        QString lastTitle;
        bool lastIsLast = false;
        // The limit of ten is above the seven stops expected at most. A tour that does not end
        // then fails the comparison instead of hanging.
        while (tour && !tour->hasEnded() && stops.size() < 10) {
            const CoachTarget *target = tour->currentTarget();
            ASSERT_NE(target, nullptr);
            stops << stop(target->identify, target->key ? target->key->objectName() : QString(),
                          target->shape, qRound(target->radius), target->align);
            // Title and last mark are kept before the click, as the click on the last card ends
            // the tour.
            lastTitle = tour->card()->title();
            lastIsLast = target->isLast;
            tour->card()->nextButton()->click();
        }
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(lastTitle, tr("reading.coach.next.title"));
        EXPECT_TRUE(lastIsLast);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return runTask(marks.hasSeen(tourId)).value.value_or(false); }, kPatience));

        // Seen: reading again shows no tour.
        ASSERT_NE(openLesson(c.width), nullptr);
        ASSERT_NE(reading(), nullptr);
        // Proving that nothing shows takes the full 1500 ms: qWaitFor answers false only when its
        // time has run out.
        EXPECT_FALSE(
            QTest::qWaitFor([] { return CoachTourMixin::currentTour() != nullptr; }, 1500));
    }
}

}  // namespace
