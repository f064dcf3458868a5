#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "domain/listening_session.h"
#include "listening/variant_state.h"

// How the current section's audio is doing: being downloaded, playing, or held (paused).
enum class AudioStatus { idle, loading, playing };

[[nodiscard]] QString toString(AudioStatus status);

struct ListeningInitial {
    bool operator==(const ListeningInitial &) const = default;
};

struct ListeningLoading {
    QString status;
    bool operator==(const ListeningLoading &) const = default;
};

struct ListeningError {
    QString message;
    bool operator==(const ListeningError &) const = default;
};

struct ListeningReady {
    ListeningSession session;
    qint64 currentSectionIndex = 0;
    bool operator==(const ListeningReady &) const = default;
};

struct ListeningListening {
    ListeningSession session;
    qint64 currentSectionIndex = 0;
    AudioStatus audioStatus = AudioStatus::idle;
    double audioProgress = 0;  // the played fraction
    bool isPaused = false;
    qint64 playingSegment = 0;
    qint64 totalSegments = 1;
    bool operator==(const ListeningListening &) const = default;
};

struct ListeningQuestions {
    ListeningSession session;
    qint64 currentSectionIndex = 0;
    // The chosen option per question of the section; none until chosen.
    QList<std::optional<qint64>> answers;
    bool operator==(const ListeningQuestions &) const = default;
};

struct ListeningFeedback {
    ListeningSession session;
    qint64 currentSectionIndex = 0;
    QList<QuestionAnswer> answers;
    qint64 scorePercent = 0;
    bool isLastSection = false;
    bool operator==(const ListeningFeedback &) const = default;
};

// One listening session's screen state: exactly one of the variants.
struct ListeningState
    : VariantState<ListeningInitial, ListeningLoading, ListeningError, ListeningReady,
                   ListeningListening, ListeningQuestions, ListeningFeedback> {
    // "ListeningState.ready(session: …, currentSectionIndex: 0)" and so on.
    [[nodiscard]] QString toString() const;
};
