#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/ordered_json.h"

// The settings of one tutor session start, checked when made.
class TutorSessionArguments final {
public:
    struct Fields {
        QString mode;
        std::optional<QString> intent;
        std::optional<QString> guestId;
        std::optional<QString> guestToken;
        std::optional<QString> scenarioTopic;
        std::optional<QString> scenarioDescription;
        bool guidedLesson = false;
        bool correctionMode = false;
        QString targetLanguage;
        QString sourceLanguage;
        QString cefrLevel;
        QString voiceName;
        std::optional<QJsonObject> personalization;
    };

    // Throws std::invalid_argument for an empty source language, and for the "welcome"
    // intent without a guest id and guest token.
    explicit TutorSessionArguments(Fields fields);

    [[nodiscard]] const Fields &fields() const { return _fields; }
    // Both guest id and guest token are non-empty.
    [[nodiscard]] bool isGuest() const;
    // The variables of the session start request.
    [[nodiscard]] OrderedJson toJson() const;

private:
    Fields _fields;
};
