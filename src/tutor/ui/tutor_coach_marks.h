#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "frame/ui/coach_tour.h"

// The controls of the tutor screen that its tour points at.
struct TutorCoachKeys {
    QPointer<QWidget> avatar;
    QPointer<QWidget> mic;
    QPointer<QWidget> xp;
    QPointer<QWidget> correctionToggle;
    QPointer<QWidget> voiceSelector;
};

// The tour's five stops in order: the avatar, the talk button, the XP counter, the correction
// toggle and the voice selector, the last of which closes the tour.
[[nodiscard]] QList<CoachTarget> buildTutorTargets(const TutorCoachKeys &keys);
