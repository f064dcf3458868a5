// The practice step of a lesson for one sentence, shown on its own over a scripted recogniser
// and assessment producer (this desktop build has neither): each phase's prompt, the honest
// notice of this device, the results in both forms, the complete button, the unfinished-step
// panel, and the microphone check.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QVBoxLayout>

#include "../scene.h"
#include "core/sleeper.h"
#include "frame/coach/coach_marks.h"
#include "frame/service_registry.h"
#include "lesson/ui/practice_step_body.h"
#include "practice/practice_cubit.h"
#include "practice/speech_assessor.h"
#include "practice/speech_recognition_service.h"
#include "practice/stt_service.h"
#include "practice/ui/mic_check_sheet.h"
#include "practice/ui/practice_controls.h"
#include "speech/sound_service.h"
#include "ui/gradient_background.h"

using namespace Qt::StringLiterals;

namespace {

// These scenes show one practice step by itself, with a scripted recogniser and assessor in place
// of a microphone. `addScene` turns a `Setup` and an optional `Act` into a scene: `makeView`
// builds a `PracticePreview`, then the act drives its `PracticeCubit` through attempts and phase
// changes until the wanted state is on screen. The cubit borrows the recogniser, sleeper and
// assessor from the preview, and `PracticeStepBody` borrows the cubit, so they must be taken down
// in the reverse order. A score travels from `attempt` into the assessor's fields before recording
// starts, and comes back in the produced assessment.
class QuietSounds final : public ISoundPlayer {
public:
    QCoro::Task<> play(QString) override { co_return; }
    QCoro::Task<> dispose() override { co_return; }
};

// Every sleep ends at once, so a delay that the cubit takes through its sleeper costs a scene no
// time.
class NoWait final : public Sleeper {
public:
    QCoro::Task<> sleep(std::chrono::milliseconds) override { co_return; }
};

// Answers that every tour was seen, so that no coach mark asking here has cause to cover the
// picture.
class SeenTours final : public ICoachMarks {
public:
    QCoro::Task<bool> hasSeen(QString) override { co_return true; }
    QCoro::Task<void> markSeen(QString) override { co_return; }
};

// A recogniser that always listens.
class ScriptedRecognition final : public ISpeechRecognitionService {
public:
    using ISpeechRecognitionService::ISpeechRecognitionService;
    QCoro::Task<bool> isAvailable() override { co_return true; }
    QCoro::Task<> start(QString) override { co_return; }
    QCoro::Task<> stop() override { co_return; }
};

// Judges every attempt with the score it was given.
class ScriptedAssessor final : public ISpeechAssessor {
public:
    // The request is ignored: the result depends only on `score` and `local` as they stand when
    // this runs, so both must be set before an attempt reaches its assessment.
    QCoro::Task<std::optional<ProducedAssessment>> assess(AssessmentRequest) override {
        ProducedAssessment produced;
        // The second number follows the first at a distance of six, so the two differ in the
        // picture: an attempt at 88 gives 88 and 82, one at 62 gives 62 and 56.
        produced.assessment = {u"Clear and natural, with a steady rhythm."_s,
                               score,
                               score - 6,
                               {u"Stress the second syllable of \u201Camigo\u201D."_s}};
        produced.isLocal = local;
        co_return produced;
    }
    qint64 score = 90;
    bool local = false;
};

// The defaults put the learner on the third of five sentences with two already assessed. With
// `lastSentence` the index no longer follows `assessed`, which is how a gap of unpractised
// sentences comes about.
struct Setup {
    int total = 5;
    int assessed = 2;
    bool lastSentence = false;
    bool desktop = false;
};

// The practice step of one sentence on the lesson's background. The holder lives as long as
// the view and goes after the step.
class PracticePreview final : public GradientBackground {
public:
    PracticePreview(SceneContext &context, Setup setup) {
        setObjectName(u"practicePreview"_s);
        // The desktop scene gets the real `SttService` over a recogniser that is unavailable; the
        // others get the scripted one. Either way the member must be filled before the cubit below
        // takes a reference to it.
        if (setup.desktop)
            _recognition =
                std::make_unique<SttService>(std::make_unique<UnavailableSpeechRecognizer>());
        else
            _recognition = std::make_unique<ScriptedRecognition>();
        // Only the sound service is handed over. Recogniser, sleeper and assessor stay members of
        // the preview and are merely referred to, so the cubit must not outlive them.
        practice = std::make_unique<PracticeCubit>(PracticeCubit::Services{
            .recognition = *_recognition,
            .sounds = std::make_unique<SoundService>(std::make_unique<QuietSounds>()),
            .sleeper = _sleeper,
            .recordActivity = {},
            .assessor = &assessor,
        });
        PracticeStepInputs inputs;
        // With five sentences and two assessed the index is 2, right after the finished ones. For
        // the last of ten it is 9, while only 0 and 1 are assessed, leaving 2 to 8 unpractised.
        const int index = setup.lastSentence ? setup.total - 1 : setup.assessed;
        // Has the same form as the entries of `sentenceIds` below, so the current sentence can be
        // found among them.
        inputs.sentence.id = u"s%1"_s.arg(index);
        inputs.sentence.target.text =
            u"\u00BFD\u00F3nde est\u00E1 la estaci\u00F3n de tren, amigo?"_s;
        inputs.sentence.source.text = u"Where is the train station, friend?"_s;
        // The last sentence gets no successor. Elsewhere the next one is a copy under another id,
        // since only its presence and identity need to differ.
        if (!setup.lastSentence) {
            inputs.nextSentence = inputs.sentence;
            inputs.nextSentence->id = u"next"_s;
        }
        inputs.targetLanguage = u"es"_s;
        // The callbacks do nothing: there is no lesson around the step to move through, so
        // completing or navigating leaves the view where it is.
        inputs.onComplete = [](std::optional<SpeechAssessment>) {};
        inputs.onPrevious = [] {};
        inputs.onNext = [] {};
        inputs.onJumpToSentence = [](int) {};
        inputs.onGoToFirstSkipped = [] {};
        inputs.onEndIncomplete = [] {};
        inputs.totalSentences = setup.total;
        inputs.currentIndex = index;
        for (int i = 0; i < setup.total; ++i) inputs.sentenceIds.append(u"s%1"_s.arg(i));
        // Marks the first `assessed` ids as completed: for two these are s0 and s1.
        for (int i = 0; i < setup.assessed; ++i)
            inputs.completedSentenceIds.insert(u"s%1"_s.arg(i));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 24, 0, 0);
        body = new PracticeStepBody(
            std::move(inputs),
            PracticeStepServices{*practice, nullptr, &_tours, &context.frame.progress,
                                 context.registry.get<AudioInputSource>()},
            context.dark);
        column->addWidget(body);
    }
    // Child widgets are normally deleted in the QWidget destructor, after this class's members are
    // gone. The step is therefore deleted by hand while the cubit still exists, and the cubit is
    // then reset before the recogniser and sleeper it refers to, which are declared after it and
    // would otherwise be destroyed first.
    ~PracticePreview() override {
        delete body;
        practice.reset();
    }

    // Makes one full recording. Both assessor fields are set first, on every call, so a `local`
    // result does not carry over into the next attempt. Start is finished before stop is asked
    // for.
    void attempt(qint64 score, bool local = false) {
        assessor.score = score;
        assessor.local = local;
        finish(practice->startRecording(u"es"_s));
        finish(practice->stopRecording(u"es"_s, u"sentence"_s));
    }
    void advance() { finish(practice->advancePhase()); }
    // Handling one event can post others, so a single pass might leave layout or repaint work
    // undone. The fixed count keeps this bounded even if something keeps posting.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    ScriptedAssessor assessor;
    std::unique_ptr<PracticeCubit> practice;
    PracticeStepBody *body = nullptr;

private:
    std::unique_ptr<ISpeechRecognitionService> _recognition;
    NoWait _sleeper;
    SeenTours _tours;
};

// The cast is unchecked: it holds only for a view made by the `makeView` of `addScene`.
PracticePreview &previewOf(QWidget &view) { return static_cast<PracticePreview &>(view); }

using Act = std::function<void(PracticePreview &)>;

// `setup` and `act` are captured by value because the scene is run long after this call has
// returned.
void addScene(QList<Scene> &scenes, const QString &name, Setup setup, Act act) {
    scenes.append({.name = u"practice-"_s + name,
                   .makeView = [setup](SceneContext &context) -> QWidget * {
                       return new PracticePreview(context, setup);
                   },
                   .act =
                       [act](SceneContext &, QWidget &view) {
                           PracticePreview &preview = previewOf(view);
                           // The imprint scene passes an empty function, and calling an empty
                           // `std::function` throws.
                           if (act) act(preview);
                           preview.settle();
                       }});
}

const SceneRegistrar practiceScenes([](QList<Scene> &scenes) {
    addScene(scenes, u"imprint"_s, {}, {});
    addScene(scenes, u"not-available"_s, {.desktop = true},
             [](PracticePreview &p) { finish(p.practice->startRecordingWithDelay(u"es"_s)); });
    // Recording is started and never stopped, so the picture catches the step while it listens.
    addScene(scenes, u"recording"_s, {},
             [](PracticePreview &p) { finish(p.practice->startRecording(u"es"_s)); });
    addScene(scenes, u"results"_s, {}, [](PracticePreview &p) { p.attempt(88); });
    addScene(scenes, u"results-compact-retry"_s, {},
             [](PracticePreview &p) { p.attempt(62, true); });
    addScene(scenes, u"fade"_s, {}, [](PracticePreview &p) {
        p.attempt(88);
        p.advance();
    });
    // Each round of attempt and advance moves one phase on: one round gives the fade scene, two
    // give this one. The next scene adds a third attempt without advancing, which leaves its
    // results on show.
    addScene(scenes, u"mastery"_s, {}, [](PracticePreview &p) {
        for (int phase = 0; phase < 2; ++phase) {
            p.attempt(88);
            p.advance();
        }
    });
    addScene(scenes, u"mastery-complete"_s, {}, [](PracticePreview &p) {
        for (int phase = 0; phase < 2; ++phase) {
            p.attempt(88);
            p.advance();
        }
        p.attempt(94);
    });
    // Sentence ten of ten with only the first two assessed: finishing its last phase is what meets
    // the unpractised sentences in between.
    addScene(scenes, u"unfinished-panel"_s, {.total = 10, .assessed = 2, .lastSentence = true},
             [](PracticePreview &p) {
                 for (int phase = 0; phase < 2; ++phase) {
                     p.attempt(88);
                     p.advance();
                 }
                 p.attempt(91);
             });
    // `findChild` without a name takes the first button it finds under the microphone help, so a
    // button added ahead of it there would be clicked instead.
    addScene(scenes, u"mic-check"_s, {}, [](PracticePreview &p) {
        p.body->micHelp()->findChild<QAbstractButton *>()->click();
    });
});

}  // namespace
