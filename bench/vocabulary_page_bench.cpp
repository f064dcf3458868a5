// Opening the vocabulary page over 5,000 of the learner's words and scrolling its list to the
// end, in the application's default 1280×800 window: the page is built over the holder's loaded
// words, shown and painted, then its list is moved to the last word and painted again. Against
// a bare list view over a string list model of the same words, opened and scrolled the same way
// in the same run. Ten pages of 500 words against one of 5,000 show whether the cost per word
// grows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include "account/auth_bloc.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "frame/router/app_router.h"
#include "support/await_task.h"
#include "support/fixed_time.h"
#include "support/instruction_count.h"
#include "support/ratio.h"
#include "support/roadmap_bench_learner.h"
#include "support/test_database.h"
#include "ui/motion.h"
#include "vocabulary/ui/vocabulary_list.h"
#include "vocabulary/ui/vocabulary_page.h"
#include "vocabulary/ui/vocabulary_widget.h"
#include "vocabulary/word_list_cubit.h"
#include "vocabulary/word_study_fakes.h"

using namespace Qt::StringLiterals;

namespace {

const QSize kWindow{1280, 800};

QList<VocabularyWord> wordsOf(int count) {
    QList<VocabularyWord> words;
    words.reserve(count);
    static const char *const kKinds[] = {"noun", "verb", "adjective", "adverb", "phrase"};
    for (int i = 0; i < count; ++i) {
        VocabularyWord word;
        word.id = u"w-"_s + QString::number(i);
        word.word = u"Wort %1"_s.arg(i, 5, 10, QChar(u'0'));
        word.translation = u"word number "_s + QString::number(i);
        word.partOfSpeech = QString::fromLatin1(kKinds[i % 5]);
        word.cefrLevel = u"A2"_s;
        word.examples = {u"Das ist das Wort. | That is the word."_s};
        words.append(word);
    }
    return words;
}

// Paints the view as its first frame on screen would.
void paintOnce(QWidget &view) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage frame = view.grab().toImage();
    benchmark::DoNotOptimize(frame);
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Moves the list to its end and paints the last screen.
void scrollToEnd(QWidget &window, QListView &list) {
    list.scrollToBottom();
    QScrollBar *bar = list.verticalScrollBar();
    bar->setValue(bar->maximum());
    paintOnce(window);
}

// The page's holder with the learner's words loaded from one cloud page, as the page finds it.
struct Screen {
    explicit Screen(int count) : learner(0), bloc(learner.auth), router(bloc, learner.profile) {
        cloud.pages.enqueue({wordsOf(count), std::nullopt});
        awaitInEventLoop(cubit.loadWords());
        // The holder writes the merged words back to the device in the background; the
        // database runs its jobs in order, so a read after it waits for the write, which is
        // the loading's cost, not the page's.
        saved = awaitInEventLoop(local.getAllWords(u"de"_s, u"en"_s)).size();
    }
    Learner learner;
    AuthBloc bloc;
    AppRouter router;
    FakeVocabularyRepository cloud;
    TestDatabase device{u"learner-1"_s};
    FixedClock clock{DateTime::local(2026, 3, 7, 9, 0)};
    LocalVocabularyRepository local{device.database, clock};
    CacheOnlyTts tts;
    VocabularyCubit cubit{cloud, local, tts, u"de"_s, u"en"_s};
    qsizetype saved = 0;
};

template <typename Open>
void measure(benchmark::State &state, const char *name, int items, Open open) {
    open();
    InstructionCount count(state, name);
    for (auto _ : state) open();
    state.SetItemsProcessed(state.iterations() * items);
}

void openPage(benchmark::State &state, const char *name, int count, int pages = 1) {
    Motion::setReduced(true);
    Screen screen(count);
    const auto *loaded = screen.cubit.state().asLoaded();
    if (!loaded || loaded->words.size() != count || screen.saved != count) {
        state.SkipWithError("the words were not loaded");
        return;
    }
    bool atEnd = true;
    measure(state, name, count * pages, [&] {
        for (int page = 0; page < pages; ++page) {
            auto *view = new VocabularyPage(
                {&screen.cubit, &screen.tts, screen.router, u"de"_s, u"en"_s, QString()});
            view->setAttribute(Qt::WA_DontShowOnScreen);
            view->resize(kWindow);
            view->show();
            paintOnce(*view);
            auto *list = view->findChild<VocabularyListView *>();
            if (!list) {
                atEnd = false;
            } else {
                scrollToEnd(*view, *list);
                const QModelIndex last = list->model()->index(count - 1, 0);
                atEnd = atEnd && list->viewport()->rect().intersects(list->visualRect(last));
            }
            delete view;
            flushDeletes();
        }
    });
    if (!atEnd) state.SkipWithError("the list did not reach its last word");
}

void bareList(benchmark::State &state, const char *name, int count) {
    QStringList texts;
    for (const VocabularyWord &word : wordsOf(count)) texts.append(word.word);
    measure(state, name, count, [&] {
        auto *view = new QListView;
        auto *model = new QStringListModel(texts, view);
        view->setModel(model);
        view->setUniformItemSizes(true);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(kWindow);
        view->show();
        paintOnce(*view);
        scrollToEnd(*view, *view);
        delete view;
        flushDeletes();
    });
}

void BM_VocabularyPage500(benchmark::State &state) { openPage(state, "BM_VocabularyPage500", 500); }
void BM_VocabularyPage5000(benchmark::State &state) {
    openPage(state, "BM_VocabularyPage5000", 5000);
}
void BM_VocabularyPage500TenTimes(benchmark::State &state) {
    openPage(state, "BM_VocabularyPage500TenTimes", 500, 10);
}
void BM_BareList500(benchmark::State &state) { bareList(state, "BM_BareList500", 500); }
void BM_BareList5000(benchmark::State &state) { bareList(state, "BM_BareList5000", 5000); }

}  // namespace

BENCHMARK(BM_VocabularyPage500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VocabularyPage5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VocabularyPage500TenTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareList500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareList5000)->Unit(benchmark::kMillisecond);

VAMU_RATIO("page vs bare list, 5,000 words", "BM_VocabularyPage5000", "BM_BareList5000", 2.0);
VAMU_RATIO("5,000 words vs ten pages of 500", "BM_VocabularyPage5000",
           "BM_VocabularyPage500TenTimes", 1.0);
