/*
 * Drives the reading step of a lesson page with mouse clicks and checks where a tapped word leads:
 * a definition sheet on a narrow window, a tab of the side panel on a wide one, a card for a
 * highlighted word. Each test opens the lesson at a chosen width through the shared fixture and
 * reads the step's view back from the page. Definitions and saves arrive later than the tap, so
 * they are polled for up to kPatience. A defined word is looked for both in the lesson's own
 * vocabulary and in the local repository.
 */
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>

#include "data/vocabulary/local_vocabulary_repository.h"
#include "lesson/ui/lesson_page_fixture.h"
#include "lesson/ui/reading_step_view.h"
#include "ui/window_overlay.h"
#include "vocabulary/ui/word_text_view.h"

using namespace Qt::StringLiterals;

namespace {

class ReadingStepPageTest : public LessonPageTest {
protected:
    // Looks the view up on every call, so it follows the page's content; null without a page or
    // when the content is another kind of view.
    [[nodiscard]] ReadingStepView *reading() const {
        return page() ? qobject_cast<ReadingStepView *>(page()->content()) : nullptr;
    }

    // Taps the first plain word of the lesson's first sentence; answers it.
    QString tapFirstPlainWord() {
        // value(0) yields null for an empty list, so a lesson without sentences fails the
        // expectation and returns an empty word instead of crashing.
        WordTextView *text = reading()->sentenceTexts().value(0);
        EXPECT_NE(text, nullptr);
        if (!text) return {};
        for (qsizetype i = 0; i < text->runs().size(); ++i) {
            const WordText::Run &run = text->runs()[i];
            // Highlighted runs are passed over because they open a card instead. The index still
            // counts them, since runRect takes the position among all runs.
            if (run.kind != WordText::Run::Kind::word) continue;
            QTest::mouseClick(text, Qt::LeftButton, {}, text->runRect(i).center());
            QCoreApplication::processEvents();
            return text->text().mid(run.start, run.length);
        }
        ADD_FAILURE() << "no plain word in " << text->text().toStdString();
        return {};
    }

    // Hidden labels are left out, so an empty list means that no text is on screen yet; the tests
    // poll on that.
    [[nodiscard]] static QStringList labels(const QWidget *root, const QString &name) {
        QStringList texts;
        if (!root) return texts;
        for (const QLabel *label : root->findChildren<QLabel *>(name))
            if (label->isVisible()) texts.append(label->text());
        return texts;
    }

    // A failed read becomes an empty list, which a polling caller sees as a word not saved yet.
    [[nodiscard]] QList<VocabularyWord> savedWords() {
        auto &local = registry()->get<LocalVocabularyRepository>();
        return runTask(local.getAllWords(shown().scenario.targetLanguage, std::nullopt))
            .value.value_or(QList<VocabularyWord>());
    }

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
    // Set anew by every poll, so after the wait it points to the overlay that holds the
    // translation.
    WindowOverlay *sheet = nullptr;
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasWord(savedWords(), word); }, kPatience));
}

TEST_F(ReadingStepPageTest, AWordTappedOnAWideWindowIsShownInTheSidePanel) {
    ASSERT_NE(openLesson(1400), nullptr);
    ASSERT_NE(reading(), nullptr);
    EXPECT_TRUE(reading()->isWide());
    EXPECT_EQ(visible(reading(), u"lessonWordsButton"_s), nullptr);
    ASSERT_NE(reading()->sidePanel(), nullptr);
    EXPECT_EQ(reading()->sidePanel()->tab(), 0);
    const QString word = tapFirstPlainWord();
    // Read without waiting: the tap itself switches the tab, before the translation is there.
    EXPECT_EQ(reading()->sidePanel()->tab(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !labels(reading()->sidePanel(), u"wordTranslation"_s).isEmpty(); },
        kPatience));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading()->step().state().definedWords.size() == 1; },
                                kPatience));
    EXPECT_TRUE(hasWord(shown().vocabulary, word));
    // The same word again, in another case, is listed once.
    reading()->step().defineInPanel(word.toUpper());
    // The count is already one before this second request, so checking it means something only
    // once the dictionary is idle again.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !reading()->step().dictionary().isBusy(); }, kPatience));
    EXPECT_EQ(reading()->step().state().definedWords.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasWord(savedWords(), word); }, kPatience));
}

TEST_F(ReadingStepPageTest, AHighlightedWordOpensItsCardAndLeavingReportsTheSeconds) {
    ASSERT_NE(openLesson(1000), nullptr);
    ASSERT_NE(reading(), nullptr);
    // Started once the step is already on screen, so the step's own time is at least this long.
    QElapsedTimer shownFor;
    shownFor.start();
    WordTextView *withHighlight = nullptr;
    qsizetype run = -1;
    for (WordTextView *text : reading()->sentenceTexts()) {
        // The run < 0 condition stops at the first highlighted run, which keeps the index paired
        // with the text chosen below.
        for (qsizetype i = 0; i < text->runs().size() && run < 0; ++i)
            if (text->runs()[i].kind == WordText::Run::Kind::highlighted) run = i;
        if (run >= 0) {
            withHighlight = text;
            break;
        }
    }
    ASSERT_NE(withHighlight, nullptr);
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
    // A missing value reads as 0, so the wait lasts until the duration is written; the 1100 ms
    // spent above guarantee one whole second.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return shown().progressOf(LessonStep::Reading).value(u"durationInSeconds"_s).toInt() >=
                   1;
        },
        kPatience));
}

}  // namespace
