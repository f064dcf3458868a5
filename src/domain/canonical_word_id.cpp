/*
 * Builds comparison keys: "  Guten   Tag " becomes "guten tag".
 */
#include "domain/canonical_word_id.h"

namespace CanonicalWordId {

QString normalizeLemma(QStringView text) { return text.toString().simplified().toLower(); }

}  // namespace CanonicalWordId
