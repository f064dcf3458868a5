/*
 * Defines a learner's language setup that can only come into being through a checked factory, and
 * the exception that reports why it could not. Code that receives a profile can therefore rely on
 * non-empty languages and a recognised level.
 */
#pragma once

#include <QString>
#include <optional>

#include "core/exceptions.h"
#include "domain/cefr_level.h"

// The learner's language setup is incomplete or invalid.
class LearningProfileNotConfiguredException : public Exception {
public:
    using Exception::Exception;
    // Puts the class name in front of the message, so the text tells this failure from other
    // exceptions.
    [[nodiscard]] QString toString() const override {
        return u"LearningProfileNotConfiguredException: " + message();
    }
};

// The learner's validated language setup; made only by validated().
class LearningProfile final {
public:
    // Raises LearningProfileNotConfiguredException with the first failing check's message.
    [[nodiscard]] static LearningProfile validated(const QString &nativeLanguage,
                                                   const QString &targetLanguage,
                                                   const std::optional<QString> &cefrLevel);

    // Refers to the member, so it is valid only as long as the profile is.
    [[nodiscard]] const QString &nativeLanguage() const { return _nativeLanguage; }
    [[nodiscard]] const QString &targetLanguage() const { return _targetLanguage; }
    [[nodiscard]] CefrLevel level() const { return _level; }
    [[nodiscard]] QString cefrLevelLabel() const { return _level.label(); }
    [[nodiscard]] QString toString() const;

    bool operator==(const LearningProfile &) const = default;

private:
    // Private so that validated() cannot be bypassed; it performs no checks itself.
    LearningProfile(QString nativeLanguage, QString targetLanguage, CefrLevel level)
        : _nativeLanguage(std::move(nativeLanguage)),
          _targetLanguage(std::move(targetLanguage)),
          _level(level) {}

    QString _nativeLanguage;
    QString _targetLanguage;
    CefrLevel _level;
};
