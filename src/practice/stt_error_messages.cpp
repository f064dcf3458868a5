/*
 * Maps a recogniser's raw error to a learner-facing text by searching its lowered form for known
 * fragments. The busy test and the message table share one fragment list, so they agree on what
 * counts as busy.
 */
#include "practice/stt_error_messages.h"

#include <QStringList>
#include <array>

using namespace Qt::StringLiterals;

namespace {

struct MessageRow {
    QStringList fragments;
    QString text;
};

const QStringList &busyFragments() {
    static const QStringList fragments{u"busy"_s, u"already"_s, u"in_progress"_s, u"in progress"_s};
    return fragments;
}

// Fragments must be lower case, since the text is lowered before it gets here; a fragment matches
// anywhere, even inside a longer word.
bool containsAny(const QString &lowered, const QStringList &fragments) {
    for (const QString &fragment : fragments)
        if (lowered.contains(fragment)) return true;
    return false;
}

}  // namespace

namespace SttErrorMessages {

// A missing error becomes an empty string, which contains no fragment: it is not busy and gets the
// general message.
QString rawRecognizerMessage(const std::optional<QString> &error) {
    return error.value_or(QString());
}

bool isRecognizerBusy(const std::optional<QString> &error) {
    return containsAny(rawRecognizerMessage(error).toLower(), busyFragments());
}

QString friendlyMicrophoneMessage(const std::optional<QString> &error) {
    // First match wins: a denied permission says more than a busy recogniser.
    static const std::array<MessageRow, 4> rows{{
        {{u"permission"_s, u"not-allowed"_s, u"denied"_s, u"not authorized"_s, u"unauthorized"_s},
         u"Allow microphone and speech recognition access in Settings to practise speaking."_s},
        {busyFragments(), u"The microphone is still busy. Wait a moment and tap to try again."_s},
        {{u"network"_s},
         u"Speech recognition needs an internet connection. Check your connection and try again."_s},
        {{u"no match"_s, u"no_match"_s, u"speech_timeout"_s, u"no speech"_s},
         u"I didn't catch that. Tap the mic and try speaking again."_s},
    }};
    // "Permission denied, already in use" matches both the first and second rows and gets the
    // Settings text; "ERROR_BUSY" becomes "error_busy" and gets the wait text.
    const QString lowered = rawRecognizerMessage(error).toLower();
    for (const MessageRow &row : rows)
        if (containsAny(lowered, row.fragments)) return row.text;
    return u"Couldn't start the microphone. Please check your mic and speech recognition "
           u"permissions and try again."_s;
}

}  // namespace SttErrorMessages
