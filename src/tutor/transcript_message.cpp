/*
 * Gives a transcript line its text form and a hash over the same three fields that equality
 * compares, so equal lines hash alike.
 */
#include "tutor/transcript_message.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

QString TranscriptMessage::toString() const {
    return u"TranscriptMessage(speaker: "_s + speaker + u", text: "_s + text + u", timestamp: "_s +
           timestamp.toIso8601() + u')';
}

size_t qHash(const TranscriptMessage &value, size_t seed) noexcept {
    return qHashMulti(seed, value.speaker, value.text, value.timestamp);
}
