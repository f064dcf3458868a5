/*
 * Lists the motivation codes, checks whether a pick can be saved and merges changes into a copy.
 */
#include "account/motivation_selection.h"

using namespace Qt::StringLiterals;

const QStringList &MotivationSelection::codes() {
    static const QStringList all{u"travel"_s, u"work"_s, u"family"_s, u"fun"_s};
    return all;
}

bool MotivationSelection::isCommittable() const {
    if (!code) return false;
    if (*code != u"work") return true;
    return profession && !profession->trimmed().isEmpty();
}

MotivationSelection MotivationSelection::copyWith(const Changes &changes) const {
    MotivationSelection next = *this;
    // Only an unset value keeps the field: a set but empty profession replaces "nurse" with "".
    if (changes.code) next.code = changes.code;
    if (changes.profession) next.profession = changes.profession;
    return next;
}
