#pragma once

#include <QMap>
#include <QString>
#include <optional>

// What was achieved. The order matters: the last kind, a whole roadmap step finished, plays
// the star sound; the others play the success chime.
enum class CelebrationKind { subStep, main, satellite, stepDone };

// "CelebrationKind.stepDone".
[[nodiscard]] QString celebrationKindText(CelebrationKind kind);

// One praise to show: a translation key and its arguments (the key "type" names an activity
// kind, which the overlay translates first).
struct CelebrationEvent {
    CelebrationKind kind = CelebrationKind::main;
    QString titleKey;
    std::optional<QMap<QString, QString>> params;

    [[nodiscard]] QString toString() const;
    bool operator==(const CelebrationEvent &) const = default;
};
