// The reading session of the roadmap: the page before and while its session loads, the
// introduction, the article against its countdown, the questions, the result with another try
// or the way out, a session that cannot be found, a long article with the countdown running
// out, and an article read right to left.
#include <QVBoxLayout>

#include "../scene.h"
#include "frame/router/app_router.h"
#include "frame/router/routes.h"
#include "frame/service_registry.h"
#include "lesson_scene_support.h"
#include "listening/reading_cubit.h"
#include "listening/ui/reading_feedback_view.h"
#include "listening/ui/reading_page.h"
#include "listening/ui/reading_questions_view.h"
#include "listening/ui/reading_ready_view.h"
#include "listening/ui/reading_view.h"
#include "ui/frame_button.h"

using namespace Qt::StringLiterals;
using Face = ReadingPage::Face;

namespace {

// The reading text of the first step of the learner's Spanish path, prepared in the stand-in.
const QString &preparedSession(SceneContext &context) {
    // Kept for the whole run, so the session is prepared once and every later scene opens the same
    // text.
    static std::optional<QString> prepared;
    if (prepared) return *prepared;
    const PreparedStep step = prepareFirstStep(context, &ContentGenerationJob::isReadingReady);
    // Thrown before `prepared` is set, so a failed preparation is not remembered and the next
    // scene tries again.
    if (!step.job.readingContentId) throw StateError(u"No reading text was prepared"_s);
    prepared = *step.job.readingContentId;
    return *prepared;
}

// Opens the session on its own (not from the roadmap, so no scene completes a step) and waits
// for `face`.
ReadingPage *openSession(SceneContext &context, QWidget &view, const QString &sessionId,
                         Face face = Face::ready) {
    // Leaving for the dashboard first, and letting that take effect, keeps the search below from
    // finding a reading page left by an earlier scene.
    context.router.go(locationOf(RoutePaths::kDashboard));
    QCoreApplication::processEvents();
    context.router.go(SessionArgs{sessionId, std::nullopt, std::nullopt, std::nullopt}.toLocation(
        RoutePaths::kReading));
    ReadingPage *page = nullptr;
    // The page is looked up again on each poll, since it may not exist yet when the first one
    // runs. Both the page and its face must match before the wait ends.
    waitUntil([&] {
        page = view.findChild<ReadingPage *>();
        return page && page->face() == face;
    });
    // `waitUntil` can also end by running out of time, so the condition is tested once more before
    // the page is handed out.
    if (!page || page->face() != face) throw StateError(u"The reading page did not open"_s);
    return page;
}

// Takes the short way to the questions: start from the ready face, then skip the rest of the
// article. Each view is reached through the page after the click that brings it up, so the order
// of the two clicks matters.
ReadingPage *openQuestionsReadingSession(SceneContext &context, QWidget &view) {
    ReadingPage *page = openSession(context, view, preparedSession(context));
    page->readyView()->startButton()->click();
    page->readingView()->skipButton()->click();
    QCoreApplication::processEvents();
    // Stops the scene here, before callers reach for option rows that belong to the questions
    // face.
    if (page->face() != Face::questions) throw StateError(u"No questions"_s);
    return page;
}

// A view of the session on the page's own background, outside the application window.
QWidget *onBackground(SceneContext &context, QWidget *content, Qt::LayoutDirection direction) {
    // `root` takes over `content` when the layout adds it, so the caller has only the returned
    // widget to look after. The direction is inherited by the content unless that sets its own.
    auto *root = new ReadingPageBackground(context.dark);
    root->setLayoutDirection(direction);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return root;
}

// Builds a session without the cloud. The paragraphs are joined by a blank line into one content
// string, and the questions are the same one numbered from 1.
ReadingSession sessionOf(QString title, QStringList paragraphs, int questions) {
    ReadingSession session;
    session.id = u"screenshot-reading"_s;
    session.title = std::move(title);
    // An empty line between paragraphs is the only mark of where one ends and the next begins.
    session.content = paragraphs.join(u"\n\n"_s);
    // In each question the first option, index 0, is the right one, and only the first question
    // has an explanation, so both forms of a question are present.
    for (int q = 0; q < questions; ++q)
        session.questions.append(
            {u"¿Qué hace Lucía el sábado por la mañana? (%1)"_s.arg(q + 1),
             {u"Va al mercado"_s, u"Trabaja en la oficina"_s, u"Se queda en casa"_s},
             0,
             q == 0 ? u"El texto dice que Lucía va al mercado temprano."_s : QString()});
    return session;
}

// Repeats one paragraph thirty times, which gives plenty of text to scroll without having to write
// it.
ReadingSession longArticle() {
    const QString paragraph =
        u"Cada sábado, Lucía se levanta temprano y camina hasta el mercado del barrio. Allí "
        u"saluda a los vendedores, pregunta por el precio de las frutas y elige con calma los "
        u"tomates más rojos. Después se sienta en una terraza pequeña, pide un café con leche y "
        u"mira cómo la plaza se llena de gente, de perros y de bicicletas."_s;
    QStringList paragraphs;
    for (int i = 0; i < 30; ++i) paragraphs.append(paragraph);
    return sessionOf(u"Un sábado en el mercado del barrio"_s, paragraphs, 5);
}

// Only the title and the text are Arabic: the two questions still come from `sessionOf` in
// Spanish, so this session suits a view of the article and not one of the questions.
ReadingSession arabicArticle() {
    return sessionOf(u"يوم في السوق"_s,
                     {u"في كل صباح سبت، تستيقظ ليلى مبكرًا وتمشي إلى سوق الحي. هناك تحيّي "
                      u"البائعين وتسأل عن أسعار الفاكهة."_s,
                      u"بعد ذلك تجلس في مقهى صغير وتطلب فنجان قهوة، وتنظر إلى الساحة وهي تمتلئ "
                      u"بالناس."_s},
                     2);
}

// Two kinds of scene are added. Those with `act` drive the reading page inside the application
// window; those with `makeView` build a single view from a made-up session, so the content and the
// numbers shown are fixed.
const SceneRegistrar readingSessionScenes([](QList<Scene> &scenes) {
    scenes.append({.name = u"reading-session-initializing"_s,
                   .act = [](SceneContext &context, QWidget &view) {
                       context.router.go(locationOf(RoutePaths::kDashboard));
                       QCoreApplication::processEvents();
                       // The reading route is opened without a session id, so the page has nothing
                       // to load and stays on its initial face.
                       context.router.go(locationOf(RoutePaths::kReading));
                       waitUntil([&] {
                           const ReadingPage *page = view.findChild<ReadingPage *>();
                           return page && page->face() == Face::initial;
                       });
                   }});
    // The session's text takes a while to arrive.
    scenes.append({.name = u"reading-session-loading"_s,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           // The session is prepared before the delay is injected, so that the
                           // delay meets the page's own request for the text and not the
                           // preparation.
                           const QString sessionId = preparedSession(context);
                           context.cloudHook(u"inject"_s,
                                             {{u"operation"_s, u"GetReadingContentById"_s},
                                              {u"kind"_s, u"delay"_s},
                                              {u"delayMs"_s, 3000}});
                           // Waits for the loading face, which is up only while the delayed answer
                           // is outstanding; the three seconds leave time to take the picture.
                           openSession(context, view, sessionId, Face::loading);
                       },
                   .reset =
                       [](SceneContext &context) {
                           context.router.go(locationOf(RoutePaths::kDashboard));
                           // A condition that is never true makes this a plain wait. Its 3200 ms
                           // outlast the injected 3000 ms, so the late answer has come in before
                           // the next scene starts.
                           waitUntil([] { return false; }, 3200);
                       }});
    scenes.append(
        {.name = u"reading-session-ready"_s, .act = [](SceneContext &context, QWidget &view) {
             openSession(context, view, preparedSession(context));
         }});
    scenes.append(
        {.name = u"reading-session-article"_s, .act = [](SceneContext &context, QWidget &view) {
             ReadingPage *page = openSession(context, view, preparedSession(context));
             page->readyView()->startButton()->click();
             QCoreApplication::processEvents();
         }});
    scenes.append(
        {.name = u"reading-session-questions"_s, .act = [](SceneContext &context, QWidget &view) {
             ReadingPage *page = openQuestionsReadingSession(context, view);
             const auto &rows = page->questionsView()->optionRows();
             // Picks the first option of the first question, so the picture shows one answered
             // question among unanswered ones. The checks guard `front()`, which must not be
             // called on an empty list.
             if (!rows.isEmpty() && !rows.front().isEmpty()) rows.front().front()->click();
             QCoreApplication::processEvents();
         }});
    scenes.append(
        {.name = u"reading-session-try-again"_s, .act = [](SceneContext &context, QWidget &view) {
             ReadingPage *page = openQuestionsReadingSession(context, view);
             // Gives null when the cubit is in another state, and the loop below then answers
             // nothing. The rows follow the order of the session's questions, so one index serves
             // both.
             const ReadingQuestions *asked = page->cubit().state().as<ReadingQuestions>();
             const auto &rows = page->questionsView()->optionRows();
             for (qsizetype q = 0; asked && q < rows.size(); ++q) {
                 // Chooses a wrong answer to every question: the option after the right one,
                 // wrapping round at the end. With three options a right index of 0 gives 1, and 2
                 // gives 0. This needs at least two options, since with one the result is the
                 // right answer itself.
                 const qint64 right = asked->session.questions.at(q).correctIndex;
                 rows.at(q).at((right + 1) % rows.at(q).size())->click();
             }
             page->questionsView()->submitButton()->click();
             QCoreApplication::processEvents();
         }});
    scenes.append(
        {.name = u"reading-session-error"_s, .act = [](SceneContext &context, QWidget &view) {
             // No session has this id, so the lookup fails and the page turns to its error face.
             openSession(context, view, u"no-such-reading"_s, Face::error);
         }});
    scenes.append({.name = u"reading-session-finish"_s, .makeView = [](SceneContext &context) {
                       const ReadingSession session = sessionOf(u"El mercado"_s, {u"…"_s}, 5);
                       QList<ReadingQuestionAnswer> answers;
                       // Question index 1 is answered with option 2 and marked wrong; the other
                       // four take option 0, which `sessionOf` makes the right one. Four of five
                       // is the 80 passed to the view below, so the two must be changed together.
                       for (qint64 q = 0; q < 5; ++q) answers.append({q, q == 1 ? 2 : 0, q != 1});
                       return onBackground(context,
                                           new ReadingFeedbackView(
                                               session, answers, 80, context.dark, [] {}, [] {}),
                                           Qt::LeftToRight);
                   }});
    // The view is given 25 here and 95 in the right-to-left scene; the low number is what shows
    // the countdown close to its end.
    scenes.append(
        {.name = u"reading-session-long-article"_s, .makeView = [](SceneContext &context) {
             return onBackground(context,
                                 new ReadingView(
                                     longArticle(), 25, context.dark, [] {}, [] {}),
                                 Qt::LeftToRight);
         }});
    scenes.append(
        {.name = u"reading-session-right-to-left"_s, .makeView = [](SceneContext &context) {
             return onBackground(context,
                                 new ReadingView(
                                     arabicArticle(), 95, context.dark, [] {}, [] {}),
                                 Qt::RightToLeft);
         }});
});

}  // namespace
