/*
 * Pairs the tutor screen's tour controls with their translated title and body, the side the bubble
 * sits on and the highlight shape, in the order the tour visits them.
 */
#include "tutor/ui/tutor_coach_marks.h"

#include "frame/i18n/transloco.h"

using namespace Qt::StringLiterals;

QList<CoachTarget> buildTutorTargets(const TutorCoachKeys &keys) {
    // Texts are translated while the list is being built, so a language change needs a fresh list
    // rather than a stored one.
    const auto tr = [](const char *key) { return Transloco::tr(key); };
    return {
        coachTarget(CoachAlign::Bottom, tr("tutor.coach.avatar.body"), u"avatar"_s, keys.avatar,
                    CoachShape::Circle, tr("tutor.coach.avatar.title")),
        coachTarget(CoachAlign::Top, tr("tutor.coach.mic.body"), u"mic"_s, keys.mic,
                    CoachShape::Circle, tr("tutor.coach.mic.title")),
        coachTarget(CoachAlign::Bottom, tr("tutor.coach.xp.body"), u"xp"_s, keys.xp,
                    CoachShape::RoundedRect, tr("tutor.coach.xp.title")),
        coachTarget(CoachAlign::Bottom, tr("tutor.coach.correction.body"), u"correctionToggle"_s,
                    keys.correctionToggle, CoachShape::RoundedRect,
                    tr("tutor.coach.correction.title")),
        coachTarget(CoachAlign::Bottom, tr("tutor.coach.voice.body"), u"voiceSelector"_s,
                    keys.voiceSelector, CoachShape::Circle, tr("tutor.coach.voice.title"), true),
    };
}
