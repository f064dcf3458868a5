/*
 * Writes a tutor state out as text and hashes it. Both functions go through the members by hand,
 * whereas the defaulted comparison picks up a new member by itself, so a member added to the state
 * has to be added to both here.
 */
#include "tutor/tutor_state.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace {

QString flag(bool value) { return value ? u"true"_s : u"false"_s; }

// Each item type must offer its own toString(); an empty list gives "[]".
template <typename Item>
QString listText(const QList<Item> &items) {
    QStringList parts;
    for (const Item &item : items) parts.append(item.toString());
    return u'[' + parts.join(u", "_s) + u']';
}

}  // namespace

QString TutorState::toString() const {
    // The leading :: is needed because inside this method a plain toString would find the member,
    // which takes no argument.
    return u"TutorState(connectionState: "_s + ::toString(connectionState) + u", isListening: "_s +
           flag(isListening) + u", isSpeaking: "_s + flag(isSpeaking) + u", isThinking: "_s +
           flag(isThinking) + u", isUserTurn: "_s + flag(isUserTurn) + u", isStopping: "_s +
           flag(isStopping) + u", transcripts: "_s + listText(transcripts) + u", suggestions: ["_s +
           suggestions.join(u", "_s) + u"], tutorTips: "_s + listText(tutorTips) +
           u", speechScores: "_s + listText(speechScores) + u", correctionMode: "_s +
           flag(correctionMode) + u", selectedVoice: "_s +
           (selectedVoice ? selectedVoice->toString() : u"null"_s) + u", isVoiceDropdownOpen: "_s +
           flag(isVoiceDropdownOpen) + u", totalXp: "_s + QString::number(totalXp) +
           u", reconnectStatus: "_s + reconnectStatus.value_or(u"null"_s) +
           u", isQuotaExceeded: "_s + flag(isQuotaExceeded) + u')';
}

size_t qHash(const TutorState &value, size_t seed) noexcept {
    // The seed is passed from step to step, so each result depends on everything hashed before it.
    // Only members that take part in the comparison may enter, since equal states must hash alike.
    seed = qHashMulti(seed, static_cast<int>(value.connectionState), value.isListening,
                      value.isSpeaking, value.isThinking, value.isUserTurn, value.isStopping);
    seed = qHashRange(value.transcripts.begin(), value.transcripts.end(), seed);
    seed = qHashRange(value.suggestions.begin(), value.suggestions.end(), seed);
    seed = qHashRange(value.tutorTips.begin(), value.tutorTips.end(), seed);
    seed = qHashRange(value.speechScores.begin(), value.speechScores.end(), seed);
    // For the two optional members only their presence is mixed in here, which keeps an absent
    // value apart from a present one.
    seed = qHashMulti(seed, value.correctionMode, value.selectedVoice.has_value(),
                      value.isVoiceDropdownOpen, value.totalXp, value.reconnectStatus.has_value(),
                      value.isQuotaExceeded);
    // The contents follow only when held, because reading an empty optional is undefined.
    if (value.selectedVoice) seed = qHash(*value.selectedVoice, seed);
    if (value.reconnectStatus) seed = qHash(*value.reconnectStatus, seed);
    return seed;
}
