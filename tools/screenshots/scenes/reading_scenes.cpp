// The lesson's reading step: the sentences with their translations, a highlighted word's card,
// a word looked up into the side panel (wide) or the definition sheet (narrow), the lesson
// words sheet, and a right-to-left lesson.
#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include "../scene.h"
#include "frame/service_registry.h"
#include "lesson/lesson_flow_cubit_factory.h"
#include "lesson/ui/lesson_flow_page.h"
#include "lesson/ui/reading_step_view.h"
#include "lesson_scene_support.h"
#include "ui/window_overlay.h"
#include "vocabulary/ui/word_text_view.h"

using namespace Qt::StringLiterals;

namespace {

// The reading pictures are reached by driving a real lesson page to its reading step and then
// clicking in it as a learner would. `openReading` gives each of those scenes its
// `ReadingStepView`, `tapFirst` activates a run of text in it, and `lookupShown` tells when a
// definition has become visible in the panel or sheet. The right-to-left scene goes another way:
// it builds the reading view from a made-up Arabic lesson, outside the lesson page. Window widths
// decide whether a lookup lands in the side panel or in a sheet, so those scenes fix their own.
ReadingStepView *openReading(SceneContext &context, QWidget &view) {
    LessonFlowPage *page = openLessonAtStep(context, view, LessonStep::Reading);
    auto *reading = page ? qobject_cast<ReadingStepView *>(page->content()) : nullptr;
    // Covers both a lesson page that did not open and a page whose content is some other step, so
    // callers can use the result without a null check.
    if (!reading) throw StateError(u"No reading step"_s);
    return reading;
}

// The first run of that kind in the lesson's sentences, clicked.
void tapFirst(ReadingStepView &reading, WordText::Run::Kind kind) {
    // Goes through the texts in order and stops at the first match, so exactly one run is
    // activated. If no run has that kind, nothing is clicked and nothing is reported.
    for (WordTextView *text : reading.sentenceTexts()) {
        for (qsizetype i = 0; i < text->runs().size(); ++i) {
            if (text->runs()[i].kind != kind) continue;
            // The text is scrolled into view, and the events are handled, before the click, so
            // that whatever opens beside the word is placed against its final position.
            reading.scrollArea()->ensureWidgetVisible(text);
            QCoreApplication::processEvents();
            text->activateRun(i);
            QCoreApplication::processEvents();
            return;
        }
    }
}

// A definition body may exist while hidden, so finding one is not enough: only a visible one
// counts. A null `within`, such as a panel not there yet, means not shown, which lets callers poll
// with it.
bool lookupShown(const QWidget *within) {
    if (!within) return false;
    for (const QWidget *found : within->findChildren<QWidget *>(u"wordDefinitionBody"_s))
        if (found->isVisible()) return true;
    return false;
}

// A short conversation in Arabic, read right to left.
Scenario arabicLesson() {
    Scenario scenario;
    scenario.id = u"screenshot-ar"_s;
    scenario.name = u"في المقهى"_s;
    scenario.cefrLevel = u"A1"_s;
    scenario.sourceLanguage = u"en"_s;
    scenario.targetLanguage = u"ar"_s;
    // Each row holds the sentence, its translation, the highlighted word and that word's gloss.
    // The word has to occur in the sentence exactly as written: the first row highlights two words
    // from the middle of its greeting.
    const QList<std::tuple<QString, QString, QString, QString>> lines{
        {u"مرحبا! كيف حالك اليوم؟"_s, u"Hello! How are you today?"_s, u"كيف حالك"_s,
         u"how are you"_s},
        {u"أنا بخير، شكرا. وأنت؟"_s, u"I'm fine, thanks. And you?"_s, u"شكرا"_s, u"thanks"_s},
        {u"أريد فنجان قهوة من فضلك."_s, u"I'd like a cup of coffee, please."_s, u"من فضلك"_s,
         u"please"_s},
    };
    int index = 0;
    for (const auto &[text, translation, word, gloss] : lines) {
        Sentence sentence;
        // Numbers the sentences ar-0 to ar-2, so each has an id of its own within the lesson.
        sentence.id = u"ar-%1"_s.arg(index++);
        sentence.target.text = text;
        sentence.target.highlightedWords = {{word, gloss, {}}};
        sentence.source.text = translation;
        scenario.sentences.append(sentence);
    }
    return scenario;
}

QWidget *rightToLeftReading(SceneContext &context) {
    auto *root = new QWidget;
    // Child widgets inherit the direction unless they set their own, so setting it on the root
    // turns the whole reading view.
    root->setLayoutDirection(Qt::RightToLeft);
    const LessonFlowCubitFactory &factory = context.registry.get<LessonFlowCubitFactory>();
    std::unique_ptr<LessonFlowCubit> lesson = factory.make(false, false);
    // The reading step refers to this cubit after the function returns. Ownership therefore passes
    // from the `unique_ptr` to `root`; left in the pointer, the cubit would be destroyed at the
    // return with the view still in use.
    LessonFlowCubit *holder = lesson.release();
    holder->setParent(root);
    auto *reading = new ReadingStepView(
        factory.makeReadingStep(*holder, arabicLesson()), {}, context.dark, [] {}, nullptr, root);
    auto *layout = new QVBoxLayout(root);
    layout->addWidget(reading);
    return root;
}

const SceneRegistrar readingScenes([](QList<Scene> &scenes) {
    scenes.append({.name = u"reading-sentences"_s, .act = [](SceneContext &context, QWidget &view) {
                       openReading(context, view);
                   }});
    scenes.append({.name = u"reading-word-card"_s, .act = [](SceneContext &context, QWidget &view) {
                       ReadingStepView *reading = openReading(context, view);
                       tapFirst(*reading, WordText::Run::Kind::highlighted);
                   }});
    // The wide window is what gives the lookup a side panel. The definition arrives after the
    // click, so the scene waits for its body to be visible there.
    scenes.append({.name = u"reading-side-panel"_s,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           ReadingStepView *reading = openReading(context, view);
                           tapFirst(*reading, WordText::Run::Kind::word);
                           waitUntil([&] { return lookupShown(reading->sidePanel()); });
                       },
                   .widths = {1400}});
    // The narrow counterpart of the side panel scene: the same tap, but the definition is looked
    // for in an overlay on the window.
    scenes.append({.name = u"reading-definition-sheet"_s,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           ReadingStepView *reading = openReading(context, view);
                           tapFirst(*reading, WordText::Run::Kind::word);
                           waitUntil([&] {
                               // The list is fetched anew on each poll because the sheet opens
                               // some time after the tap. It is checked for being empty first, as
                               // `last()` must not be called on an empty list.
                               const QList<WindowOverlay *> open = WindowOverlay::openOn(&view);
                               return !open.isEmpty() && lookupShown(open.last());
                           });
                       },
                   .widths = {800}});
    scenes.append({.name = u"reading-lesson-words"_s,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           ReadingStepView *reading = openReading(context, view);
                           // Without the button the scene goes on and shows the plain reading
                           // step.
                           if (auto *button =
                                   reading->findChild<QAbstractButton *>(u"lessonWordsButton"_s))
                               button->click();
                           QCoreApplication::processEvents();
                       },
                   .widths = {800}});
    scenes.append({.name = u"reading-right-to-left"_s, .makeView = rightToLeftReading});
});

}  // namespace
