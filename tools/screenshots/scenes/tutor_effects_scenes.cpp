// The tutor screen's effects over its blue background: the session recap (goal met or not,
// with and without mistakes), reply suggestion bubbles in mid-flight, the voice halo at three
// loudness levels and the quota panel.
#include <QResizeEvent>

#include "../scene.h"
#include "core/random_source.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "settings/quota/credit_request_cubit.h"
#include "settings/quota/quota_cubit.h"
#include "tutor/ui/session_recap_sheet.h"
#include "tutor/ui/suggestions_overlay.h"
#include "tutor/ui/tutor_background.h"
#include "tutor/ui/tutor_quota_panel.h"
#include "tutor/ui/voice_halo.h"
#include "ui/motion.h"

using namespace Qt::StringLiterals;

namespace {

// The background filling the view, with one effect laid over it by a placing rule.
class Stage final : public QWidget {
public:
    using Place = std::function<void(QWidget &effect, QSize size)>;
    // Takes ownership of the effect by making it a child, and raises it above the background. The
    // explicit show is needed because setParent hides a widget. The place rule must be callable,
    // as it runs on each resize.
    Stage(QWidget *effect, Place place)
        : _background(new TutorBackground(this)), _effect(effect), _place(std::move(place)) {
        _effect->setParent(this);
        _effect->raise();
        _effect->show();
    }

protected:
    // There is no layout: the background takes the whole area and the rule places the effect from
    // the new size. A resize made before the stage is shown is delivered when it is shown, so the
    // effect has its place before act runs.
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        _background->setGeometry(rect());
        _place(*_effect, event->size());
    }

private:
    TutorBackground *_background;
    QWidget *_effect;
    Place _place;
};

TutorTip tipOf(const QString &original, const QString &corrected, const QString &explanation) {
    TutorTip tip;
    tip.originalSentence = original;
    tip.correctedSentence = corrected;
    tip.explanation = explanation;
    return tip;
}

// Only Yes gives the high figures, 23 XP and 9 exchanges; Partial and No both give 8 and 3. Words,
// focus area and strengths are the same for each goal, and without mistakes the list of tips stays
// empty.
SessionRecap recapOf(SessionGoalMet goal, bool mistakes) {
    SessionRecap recap;
    recap.goalMet = goal;
    recap.totalXp = goal == SessionGoalMet::Yes ? 23 : 8;
    recap.meaningfulExchanges = goal == SessionGoalMet::Yes ? 9 : 3;
    recap.usedTargetWords = {u"la cuenta"_s, u"la propina"_s, u"reservar"_s};
    recap.topFocusArea = u"Use the polite form «quisiera» when ordering."_s;
    recap.strengths = {u"Confident greetings"_s, u"Good use of numbers"_s};
    if (mistakes)
        recap.tips = {tipOf(u"Yo quiero un mesa para dos."_s, u"Quisiera una mesa para dos."_s,
                            u"«Mesa» is feminine, and «quisiera» sounds more polite."_s),
                      tipOf(u"¿Cuánto es la cuenta?"_s, u"¿Cuánto es?"_s,
                            u"Shorter and more natural at the table."_s)};
    return recap;
}

// The view is the bare background and the sheet is opened in act, because by then the view has its
// final size and is on show; in makeView it has neither.
Scene recapScene(const QString &name, SessionGoalMet goal, bool mistakes) {
    return {.name = name,
            .makeView = [](SceneContext &) -> QWidget * { return new TutorBackground; },
            .act =
                [goal, mistakes](SceneContext &, QWidget &view) {
                    showSessionRecapSheet(&view, recapOf(goal, mistakes), {});
                }};
}

// The bubbles move on a hand-driven clock for the picture, then motion goes back to reduced.
Motion::ManualClock &pictureClock() {
    // One clock serves makeView, act and reset, and it must outlive the time Motion holds its
    // address. Its time is not set back between pictures; only the advance made in act matters.
    static Motion::ManualClock clock;
    return clock;
}

Scene bubblesScene() {
    return {.name = u"tutor-suggestions-mid-flight"_s,
            .makeView = [](SceneContext &) -> QWidget * {
                // The fixed seed makes the random numbers repeatable, and static storage keeps the
                // generator alive after this lambda returns, while the overlay still exists.
                static SeededRandomSource random(2024);
                // Both switches are set before the overlay is built, so nothing in it starts on
                // the real clock or with reduced motion, which main() turns on for the whole run.
                Motion::setClockForTesting(&pictureClock());
                Motion::setReduced(false);
                auto *overlay = new SuggestionsOverlay(random);
                return new Stage(overlay, [](QWidget &effect, QSize size) {
                    effect.setGeometry(QRect(QPoint(0, 0), size));
                });
            },
            .act =
                [](SceneContext &, QWidget &view) {
                    // The view is the Stage, so the overlay is looked up among its children.
                    auto *overlay = view.findChild<SuggestionsOverlay *>();
                    if (!overlay) return;
                    overlay->show();
                    overlay->setInputs({u"Quisiera una mesa para dos"_s, u"¿Tienen menú del día?"_s,
                                        u"La cuenta, por favor"_s, u"¿Qué me recomienda?"_s},
                                       true, 206, 320);
                    // 100 frames of 16 ms carry the bubbles 1600 ms on. Small steps let the
                    // animations move as they would frame by frame, which a single jump would not.
                    for (int frame = 0; frame < 100; ++frame)
                        pictureClock().advance(std::chrono::milliseconds(16));
                },
            .reset =
                [](SceneContext &) {
                    // Motion is shared by the whole process, so both switches are put back for the
                    // scenes that follow. By then take() has already deleted the overlay that ran
                    // on the manual clock.
                    Motion::setReduced(true);
                    Motion::setClockForTesting(nullptr);
                }};
}

// The halo needs no act: its activity and loudness are set while the view is being made, before it
// is shown.
Scene haloScene(const QString &name, bool speaking, bool listening, double amplitude) {
    return {.name = name,
            .makeView = [speaking, listening, amplitude](SceneContext &) -> QWidget * {
                auto *halo = new VoiceHalo;
                halo->setActivity(speaking, listening);
                // Three values bring the smoothed loudness most of the way to its target.
                for (int i = 0; i < 3; ++i) halo->addAmplitude(amplitude);
                return new Stage(halo, [](QWidget &effect, QSize size) {
                    // The halo keeps its preferred size, centred across and 60 pixels from the
                    // top. A hint 200 wide on a stage of 1400 starts at x = (1400 - 200) / 2 =
                    // 600.
                    const QSize side = effect.sizeHint();
                    effect.setGeometry(QRect(QPoint((size.width() - side.width()) / 2, 60), side));
                });
            }};
}

Scene quotaScene() {
    return {.name = u"tutor-quota-panel"_s, .makeView = [](SceneContext &context) -> QWidget * {
                // The panel needs the cubit in its constructor, so the cubit is made first without
                // a parent and handed to the panel afterwards, to be deleted along with it.
                auto *requests = new CreditRequestCubit(context.registry.get<QuotaCubit>());
                auto *panel = new TutorQuotaPanel(*requests, context.router);
                requests->setParent(panel);
                return new Stage(panel, [](QWidget &effect, QSize size) {
                    // Leaves at least 16 pixels on each side: a stage 800 wide allows a panel of
                    // at most 768, and kMaxWidth caps it on wider ones.
                    const int width = std::min(TutorQuotaPanel::kMaxWidth, size.width() - 32);
                    // heightForWidth is -1 for a widget whose height does not depend on its width;
                    // the size hint is used then.
                    const int height = effect.heightForWidth(width) > 0
                                           ? effect.heightForWidth(width)
                                           : effect.sizeHint().height();
                    effect.setGeometry((size.width() - width) / 2, (size.height() - height) / 2,
                                       width, height);
                });
            }};
}

const SceneRegistrar tutorEffects([](QList<Scene> &scenes) {
    scenes.append(recapScene(u"tutor-recap-goal-met"_s, SessionGoalMet::Yes, true));
    scenes.append(recapScene(u"tutor-recap-goal-met-no-mistakes"_s, SessionGoalMet::Yes, false));
    // A partly met goal is pictured only with mistakes, while the other two outcomes are shown
    // both ways.
    scenes.append(recapScene(u"tutor-recap-partial"_s, SessionGoalMet::Partial, true));
    scenes.append(recapScene(u"tutor-recap-not-met"_s, SessionGoalMet::No, true));
    scenes.append(recapScene(u"tutor-recap-not-met-no-mistakes"_s, SessionGoalMet::No, false));
    scenes.append(bubblesScene());
    scenes.append(haloScene(u"tutor-halo-quiet"_s, false, false, 0));
    scenes.append(haloScene(u"tutor-halo-listening"_s, false, true, 0.08));
    scenes.append(haloScene(u"tutor-halo-loud"_s, true, false, 0.3));
    scenes.append(quotaScene());
});

}  // namespace
