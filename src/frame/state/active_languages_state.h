#pragma once

#include <QList>
#include <QString>
#include <optional>

// One language the learner learns (one per roadmap) with the learner's level in it.
struct ActiveLanguage {
    QString code;
    QString cefrLevel;

    bool operator==(const ActiveLanguage &) const = default;
};

enum class SwitchPhase { Idle, Switching, RestartPending, Error };

// The progress of a switch from one learning language to another.
struct SwitchStatus {
    SwitchPhase phase = SwitchPhase::Idle;
    std::optional<QString> targetCode;
    std::optional<QString> errorMessage;

    bool operator==(const SwitchStatus &) const = default;
};

struct ActiveLanguagesState {
    QList<ActiveLanguage> languages;  // sorted by code
    std::optional<QString> currentCode;
    SwitchStatus switchStatus;
    bool isInitialLoading = false;

    // The entry of the current code; nothing when there is none.
    [[nodiscard]] std::optional<ActiveLanguage> current() const;
    [[nodiscard]] QString toString() const;

    bool operator==(const ActiveLanguagesState &) const = default;
};
