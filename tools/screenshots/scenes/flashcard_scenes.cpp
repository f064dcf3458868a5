// The flashcard deck (front, back with the rating slot, the banner after a rating), the
// flashcards page's completion dialog against the stand-in, and the pronunciation drill's word
// and summary.
#include <QAbstractButton>
#include <QVBoxLayout>

#include "../scene.h"
#include "account/user_profile_cubit.h"
#include "core/clock.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "speech/tts_service.h"
#include "ui/alert_dialog.h"
#include "ui/gradient_background.h"
#include "vocabulary/pronunciation_drill_cubit.h"
#include "vocabulary/ui/flashcards_page.h"
#include "vocabulary/ui/flashcards_widget.h"
#include "vocabulary/ui/vocabulary_practice_page.h"
#include "vocabulary/vocabulary_practice_request.h"
#include "vocabulary/word_review_factory.h"

using namespace Qt::StringLiterals;

namespace {

// Supplies five fixed Spanish words and shows them as flashcards and as a pronunciation drill. The
// deck scenes turn the words into cards for a FlashcardsWidget of their own and flip or rate it
// directly. The completion scene instead enrols three of the words in the repository, goes to the
// flashcards route and rates the page's deck until a dialog opens. The drill scenes run a practice
// session whose speaking area is an empty widget, so the results are fed in through finishWord.
QList<VocabularyWord> spanishWords() {
    const struct {
        const char16_t *word;
        const char16_t *translation;
        const char16_t *ipa;
        // Holds the sentence and its translation in one string, parted by " | ". sceneCards splits
        // on exactly that separator, spaces included.
        const char16_t *example;
    } rows[] = {
        {u"perro", u"dog", u"ˈpero", u"El perro duerme en casa. | The dog sleeps at home."},
        {u"manzana", u"apple", u"manˈθana", u"Como una manzana roja. | I eat a red apple."},
        {u"biblioteca", u"library", u"biβljoˈteka",
         u"La biblioteca abre a las nueve. | The library opens at nine."},
        {u"caminar", u"to walk", u"kamiˈnar",
         u"Me gusta caminar por el parque. | I like to walk in the park."},
        {u"feliz", u"happy", u"feˈliθ", u"Hoy estoy muy feliz. | Today I am very happy."},
    };
    QList<VocabularyWord> words;
    for (const auto &row : rows) {
        const QString text = QString::fromUtf16(row.word);
        // The id is built from the word, as in "scene-perro", so it is the same on each call and
        // distinct as long as the words are.
        words.append({.id = u"scene-"_s + text,
                      .word = text,
                      .translation = QString::fromUtf16(row.translation),
                      .ipa = QString::fromUtf16(row.ipa),
                      .partOfSpeech = u"noun"_s,
                      .cefrLevel = u"A1"_s,
                      .examples = {QString::fromUtf16(row.example)}});
    }
    // The second word gets a learning history and the third is marked hard, while the others keep
    // their defaults. The words are picked by position, so reordering the rows moves these states
    // to other words.
    words[1].repetitions = 2;
    words[1].interval = 6;
    words[1].nextReview = DateTime::utc(2030, 1, 1);
    words[2].isHardWord = true;
    return words;
}

QList<FlashcardItem> sceneCards() {
    QList<FlashcardItem> cards;
    for (const VocabularyWord &word : spanishWords()) {
        FlashcardItem card;
        card.id = word.id;
        card.front = word.word;
        card.back = word.translation;
        // The card's details are the pronunciation, the part of speech and the example without its
        // translation: "El perro duerme en casa. | The dog sleeps at home." gives "El perro duerme
        // en casa." A missing ipa or example leaves an empty text, not an error.
        card.details = {u"Pronunciation: "_s + word.ipa.value_or(QString()),
                        u"Part of Speech: noun"_s, word.examples.value(0).section(u" | "_s, 0, 0)};
        // The word's own progress goes onto the card, so the second card does not start as a new
        // one.
        card.repetitions = word.repetitions;
        card.easeFactor = word.easeFactor;
        cards.append(card);
    }
    return cards;
}

// The deck on the page's backdrop, as the flashcards page places it.
QWidget *deckView(SceneContext &context) {
    auto *view = new GradientBackground;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(16, 16, 16, 16);
    FlashcardsWidget::Inputs inputs;
    inputs.flashcards = sceneCards();
    inputs.targetLanguage = u"es"_s;
    inputs.ttsMode = TtsMode::vocab;
    // Only the first card's word is listed as cached. The entry has to match the word's text.
    inputs.cachedWords = QSet<QString>{u"perro"_s};
    // The speech service belongs to the registry and is passed as a plain pointer. The deck itself
    // becomes a child of the view when the layout takes it.
    auto *deck = new FlashcardsWidget(std::move(inputs), &context.registry.get<ITtsService>());
    column->addWidget(deck);
    return view;
}

// Searches the whole tree below the view. The scenes use the result unchecked, so this is for
// views made by deckView.
FlashcardsWidget *deckIn(QWidget &view) { return view.findChild<FlashcardsWidget *>(); }

// The drill over the scene's words, its speaking practice standing in as an empty area so that
// the summary can be reached by finishing each word with a chosen score.
class DrillPreview final : public QWidget {
public:
    explicit DrillPreview(SceneContext &context) {
        const WordReviewFactory &factory = context.registry.get<WordReviewFactory>();
        // The session comes before the page, which is built on a reference to it.
        _session = factory.makeDrill(u"en"_s, u"es"_s);
        // In place of a speaking widget, the page gets an empty one, and its completion callback
        // is kept. Each new practice replaces the callback, so _finish belongs to the word now
        // shown.
        MakeDrillPractice practice =
            [this](const Sentence &, const QString &,
                   std::function<void(std::optional<SpeechAssessment>)> onComplete) -> QWidget * {
            _finish = std::move(onComplete);
            return new QWidget;
        };
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new VocabularyPracticePage(
            {*_session, context.router, SystemClock::instance(), u"es"_s, practice}));
        // Started once the page is in place and the practice maker is set, so the page is there to
        // follow the session from its first word.
        finish(_session->startSession(spanishWords()));
    }
    ~DrillPreview() override {
        // The page refers to the session, but members go before QWidget deletes its children. The
        // widgets are therefore deleted here by hand. Deleting a layout does not delete the
        // widgets in it, hence the separate call below.
        delete layout();
        qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        // Closed after the page is gone, so that no widget is left to react to it.
        _session->close();
    }
    // Ends the current word with a score, or without an assessment when the score is empty. Before
    // the page has asked for a practice there is no callback, and the call does nothing.
    void finishWord(std::optional<qint64> score) {
        if (!_finish) return;
        std::optional<SpeechAssessment> assessment;
        if (score) assessment = SpeechAssessment{u"Clear."_s, *score, *score, {}};
        _finish(assessment);
    }

private:
    std::unique_ptr<VocabularyPracticeSessionCubit> _session;
    std::function<void(std::optional<SpeechAssessment>)> _finish;
};

const SceneRegistrar flashcards([](QList<Scene> &scenes) {
    scenes.append({.name = u"flashcard-front"_s, .makeView = deckView});
    scenes.append({.name = u"flashcard-back"_s,
                   .makeView = deckView,
                   .act = [](SceneContext &, QWidget &view) { deckIn(view)->toggleFlip(); }});
    scenes.append({.name = u"flashcard-rated"_s,
                   .makeView = deckView,
                   .act = [](SceneContext &, QWidget &view) {
                       FlashcardsWidget *deck = deckIn(view);
                       // The rating slot is on the back, so the card is turned before it is rated.
                       deck->toggleFlip();
                       deck->rate(3);
                   }});
    // The page against the stand-in: the learner's words rated through to the session's XP.
    scenes.append(
        {.name = u"flashcards-complete"_s,
         .location = locationOf(RoutePaths::kDashboard),
         .act = [](SceneContext &c, QWidget &window) {
             const UserProfileState &profile = c.registry.get<UserProfileCubit>().state();
             // A learner without a target language gets Spanish, the language of the words.
             const QString target = profile.targetLanguageCode.value_or(u"es"_s);
             // The words are enrolled before the route changes, so that the page finds them when
             // it loads its deck. mid(0, 3) keeps the session to the first three.
             finish(c.registry.get<IVocabularyRepository>().enrollLessonVocabulary(
                 std::nullopt, profile.nativeLanguageCode, target, spanishWords().mid(0, 3)));
             c.router.go(locationOf(RoutePaths::kFlashcards));
             FlashcardsWidget *deck = nullptr;
             // The page can be there before its deck is, so both are looked up again at each
             // check.
             waitUntil([&] {
                 auto *page = window.findChild<FlashcardsPage *>();
                 deck = page ? page->deck() : nullptr;
                 return deck != nullptr;
             });
             if (!deck) return;
             // Each card is turned and then rated. For a deck of three the ratings are 0, 4 and 4,
             // so the result mixes one low rating with high ones.
             for (qsizetype i = 0; i < deck->flashcards().size(); ++i) {
                 deck->toggleFlip();
                 deck->rate(i == 0 ? 0 : 4);
             }
             // The completion dialog opens some time after the last rating; without this wait the
             // picture could show the page alone.
             waitUntil([&] { return !AlertDialog::openOn(&window).isEmpty(); });
         }});
    scenes.append({.name = u"drill-word"_s,
                   .makeView = [](SceneContext &c) -> QWidget * { return new DrillPreview(c); }});
    scenes.append({.name = u"drill-summary"_s,
                   .makeView = [](SceneContext &c) -> QWidget * { return new DrillPreview(c); },
                   .act =
                       [](SceneContext &, QWidget &view) {
                           auto &drill = static_cast<DrillPreview &>(view);
                           // One entry for each of the five words, with the fourth left
                           // unassessed. The number must match spanishWords(), as a shorter list
                           // would stop before the summary.
                           const std::optional<qint64> scores[] = {96, 84, 71, std::nullopt, 91};
                           for (const std::optional<qint64> &score : scores)
                               drill.finishWord(score);
                       }});
});

}  // namespace
