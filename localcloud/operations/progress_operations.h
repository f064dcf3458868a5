#pragma once

#include <QString>

namespace localcloud {

class LocalCloud;

// XP granted per action before the score bonus; nothing for an action not listed.
[[nodiscard]] int baseXpForAction(const QString &action, int wordsLearnedCount);

// GetProgress and AwardXp: XP per action, levels of 100 XP, the daily streak by the
// client's local date, a daily goal of 50 XP and badges.
void registerProgressOperations(LocalCloud &cloud);

}  // namespace localcloud
