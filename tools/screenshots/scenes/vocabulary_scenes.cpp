// The vocabulary page: the learner's words with a noun's details beside the list (wide) or in
// the pager (narrow), a verb with its conjugation, the narrow list, and a search that finds
// nothing.
#include <QJsonDocument>
#include <QLineEdit>
#include <QToolButton>

#include "../scene.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "ui/style/theme.h"
#include "vocabulary/ui/vocabulary_list.h"
#include "vocabulary/ui/vocabulary_page.h"
#include "vocabulary/ui/vocabulary_pager.h"
#include "vocabulary/ui/vocabulary_widget.h"
#include "vocabulary/ui/word_detail_view.h"

using namespace Qt::StringLiterals;

namespace {

// Pictures the vocabulary page with a known set of words, driving the real page in the
// application's window, except for the verb, whose detail view is built by hand. An act on the
// page begins with openWithWords, which enrols the words once per run, opens the page again and
// returns its panel. The steps after it, choosing a word, going back to the list or searching,
// work on that panel, so they must follow it.
const QUrl kVocabulary = locationOf(RoutePaths::kVocabulary);

// Words of the stand-in's Spanish dictionary, so the list shows their grammar and sounds.
void enrolWords(SceneContext &context) {
    // An act runs once for each width and theme, but the words stay in the repository, so one
    // enrolment serves the whole run.
    static bool enrolled = false;
    if (enrolled) return;
    QList<VocabularyWord> words;
    const QList<std::pair<QString, QString>> lemmas{
        {u"casa"_s, u"house"_s},      {u"perro"_s, u"dog"_s},       {u"comer"_s, u"to eat"_s},
        {u"hablar"_s, u"to speak"_s}, {u"libro"_s, u"book"_s},      {u"ciudad"_s, u"city"_s},
        {u"grande"_s, u"big"_s},      {u"mañana"_s, u"tomorrow"_s}, {u"amigo"_s, u"friend"_s},
        {u"agua"_s, u"water"_s},      {u"trabajo"_s, u"work"_s},    {u"tiempo"_s, u"time"_s}};
    // The id is made from the lemma, "casa" giving "scene-es-casa", so each lemma may stand in the
    // list only once.
    for (const auto &[lemma, translation] : lemmas)
        words.append({.id = u"scene-es-"_s + lemma,
                      .word = lemma,
                      .translation = translation,
                      .cefrLevel = u"A1"_s});
    finish(context.registry.get<IVocabularyRepository>().enrollLessonVocabulary(
        std::nullopt, u"en"_s, u"es"_s, words));
    // Set only after the enrolment has finished: if that throws, the flag stays false and the next
    // picture tries again.
    enrolled = true;
}

// Opens the page afresh (after the words are in the cloud) and waits for its panel.
VocabularyWidget *openWithWords(SceneContext &context, QWidget &window) {
    enrolWords(context);
    // take() has already opened the vocabulary before act runs, perhaps before the words were
    // enrolled. Going to the dashboard first makes the second go() a real change of page, and
    // handling the events in between lets the old page leave.
    context.router.go(locationOf(RoutePaths::kDashboard));
    QCoreApplication::processEvents();
    context.router.go(kVocabulary);
    VocabularyWidget *panel = nullptr;
    // The page is looked up again on each try, because it may not be built yet or may still be the
    // old one. The 12 is the number of lemmas in enrolWords; change both together.
    waitUntil([&] {
        auto *page = window.findChild<VocabularyPage *>();
        panel = page ? page->panel() : nullptr;
        return panel && panel->filteredWords().size() >= 12;
    });
    // The exception ends this picture only: take() reports it and goes on with the next.
    if (!panel) throw StateError(u"The vocabulary page shows no words"_s);
    return panel;
}

// Finds the word's row among the filtered words, the same index that the list and the pager count
// by. A lemma that is not there leaves the page as it is.
void choose(VocabularyWidget &panel, const QString &lemma) {
    auto *list = panel.findChild<VocabularyListView *>();
    const QList<VocabularyWord> &words = panel.filteredWords();
    for (qsizetype row = 0; row < words.size(); ++row) {
        if (words[row].word != lemma) continue;
        // The wide layout shows the list and the narrow one the pager, so visibility decides which
        // of them is told the row.
        if (list && list->isVisible()) {
            list->onWordChosen(static_cast<int>(row));
        } else if (auto *dots = panel.findChild<VocabularyPageDots *>()) {
            dots->onPageChosen(static_cast<int>(row));
        }
        QCoreApplication::processEvents();
        return;
    }
}

// A verb as the enriched dictionary gives it: conjugation, notes and two examples.
QWidget *verbDetails(SceneContext &context) {
    VocabularyWord ir{.id = u"scene-ir"_s, .word = u"ir"_s, .translation = u"to go"_s};
    ir.ipa = u"iɾ"_s;
    ir.partOfSpeech = u"verb"_s;
    ir.cefrLevel = u"A1"_s;
    ir.grammar = QJsonDocument::fromJson(R"({"conjugation":{"pastTense":"fue",
        "pastParticiple":"ido","presentThirdPerson":"va","infinitive":"ir","type":"irregular"},
        "notes":"Irregular in almost every tense."})")
                     .object();
    // One example carries its translation after a bar and the other has none, so the picture shows
    // both forms.
    ir.examples = {u"Voy al mercado. | I am going to the market."_s, u"¿Vamos?"_s};
    WordDetailOptions options;
    options.dark = context.dark;
    // Uses the page's own limit for two panes, so the view takes the form it would have on a page
    // of this width.
    options.isMobile = context.size.width() < VocabularyWidget::kTwoPaneWidth;
    // There is no list behind this view, so going back does nothing.
    if (options.isMobile) options.onBackToList = [] {};
    options.languageCode = u"es"_s;
    options.ttsMode = TtsMode::vocab;
    auto *view = new WordDetailView(ir, options);
    // The view stands alone, without the page that would paint behind it, so it fills itself with
    // the page's colour. take() sets the theme before it calls makeView, so the current theme is
    // already the picture's.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Theme::current().pageBackground);
    view->setPalette(palette);
    return view;
}

const SceneRegistrar vocabulary([](QList<Scene> &scenes) {
    // Wide: the list with the first word's details; narrow: the pager on it.
    scenes.append(
        {.name = u"vocabulary-words"_s,
         .location = kVocabulary,
         .act = [](SceneContext &context, QWidget &window) { openWithWords(context, window); }});
    scenes.append({.name = u"vocabulary-noun"_s,
                   .location = kVocabulary,
                   .act = [](SceneContext &context, QWidget &window) {
                       // openWithWords throws when it has no panel and so never returns null,
                       // which is why its result is used directly.
                       choose(*openWithWords(context, window), u"casa"_s);
                   }});
    // Has no location: the view is a widget of its own and the window's route does not matter.
    scenes.append({.name = u"vocabulary-verb"_s, .makeView = verbDetails});
    scenes.append({.name = u"vocabulary-list"_s,
                   .location = kVocabulary,
                   .act =
                       [](SceneContext &context, QWidget &window) {
                           VocabularyWidget *panel = openWithWords(context, window);
                           // At 800 wide the page opens on the pager, and the button leads from
                           // there to the list. If there is no such button, the page is pictured
                           // as it opened.
                           if (auto *back = panel->findChild<QToolButton *>(u"backToListButton"_s))
                               back->click();
                           QCoreApplication::processEvents();
                       },
                   .widths = {800}});
    scenes.append({.name = u"vocabulary-empty"_s,
                   .location = kVocabulary,
                   .act = [](SceneContext &context, QWidget &window) {
                       VocabularyWidget *panel = openWithWords(context, window);
                       if (auto *back = panel->findChild<QToolButton *>(u"backToListButton"_s))
                           back->click();
                       QCoreApplication::processEvents();
                       auto *search = window.findChild<QLineEdit *>(u"vocabularySearch"_s);
                       // No enrolled word or translation contains this text, so the filter leaves
                       // nothing.
                       if (search) search->setText(u"xyzzy"_s);
                       // The list may be filtered a little after the text is set, so the picture
                       // waits until it is empty.
                       waitUntil([&] {
                           auto *page = window.findChild<VocabularyPage *>();
                           return page && page->panel() && page->panel()->filteredWords().isEmpty();
                       });
                   }});
});

}  // namespace
