#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "domain/tutor_records.h"
#include "tutor/connection_state.h"
#include "tutor/transcript_message.h"

// Everything the tutor screen shows. The holder hands it out by const reference only and
// builds a new value (with new lists) for every change.
struct TutorState {
    ConnectionState connectionState = ConnectionState::Idle;
    // The microphone is taking the learner's speech.
    bool isListening = false;
    bool isSpeaking = false;
    // The learner's turn is over and the tutor's answer is awaited.
    bool isThinking = false;
    // The microphone has been handed to the learner.
    bool isUserTurn = false;
    bool isStopping = false;
    QList<TranscriptMessage> transcripts;  // oldest first
    QStringList suggestions;
    QList<TutorTip> tutorTips;
    QList<SpeechScore> speechScores;  // oldest first
    bool correctionMode = true;
    std::optional<Voice> selectedVoice;
    bool isVoiceDropdownOpen = false;
    qint64 totalXp = 0;
    // A translation key with its arguments while the link is being re-established.
    std::optional<QString> reconnectStatus;
    // The last start failed because the usage quota is used up.
    bool isQuotaExceeded = false;

    [[nodiscard]] QString toString() const;
    bool operator==(const TutorState &) const = default;
};

[[nodiscard]] size_t qHash(const TutorState &value, size_t seed = 0) noexcept;
