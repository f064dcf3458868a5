#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/ordered_json.h"
#include "domain/learning_profile.h"
#include "domain/tutor_records.h"

class CurrentUser;
class IUserPoolClient;
class UserProfileCubit;

// The configuration of the next live tutor session.
struct TutorSessionConfig {
    QString mode = QStringLiteral("free");  // "free" or "scenario"
    std::optional<QString> scenarioTopic;
    std::optional<QString> scenarioDescription;
    bool correctionMode = true;

    // Given values replace, omitted ones keep; the mode is always kept.
    struct Changes {
        std::optional<bool> correctionMode;
        std::optional<QString> scenarioDescription;
        std::optional<QString> scenarioTopic;
    };
    [[nodiscard]] TutorSessionConfig copyWith(const Changes &changes) const;

    bool operator==(const TutorSessionConfig &) const = default;
};

struct InterestOption {
    QString id;
    QString label;
    QString description;
    QString emoji;
    QString category;
    QString prompt;
};

// The ten interests onboarding offers, in order.
[[nodiscard]] const QList<InterestOption> &interestCatalog();

// What the AI features know about the learner: the validated learning profile, the
// personalization sent with tutor and roadmap requests, the name to address the learner
// by, the identity and e-mail address (for the tutor's usage log; never logged), the next
// tutor session's configuration and the voice chosen last. The profile is read from the
// profile state holder at every call.
class UserContextService final : public QObject {
    Q_OBJECT
public:
    UserContextService(UserProfileCubit &profile, IUserPoolClient &userPool,
                       CurrentUser &currentUser, const Clock &clock = SystemClock::instance(),
                       QObject *parent = nullptr);

    // Raises LearningProfileNotConfiguredException.
    [[nodiscard]] LearningProfile learningProfile() const;
    // {nativeLanguage, targetLanguage, cefrLevel}; raises as learningProfile().
    [[nodiscard]] OrderedJson userProfile() const;
    [[nodiscard]] OrderedJson personalizationInput() const;
    [[nodiscard]] std::optional<QString> profession() const;
    [[nodiscard]] QStringList interests() const;

    [[nodiscard]] const TutorSessionConfig &config() const { return _config; }
    [[nodiscard]] const Voice &selectedVoice() const { return _selectedVoice; }
    void setSelectedVoice(Voice voice) { _selectedVoice = std::move(voice); }
    [[nodiscard]] const std::optional<QString> &userId() const { return _userId; }
    [[nodiscard]] const std::optional<QString> &userName() const { return _userName; }
    [[nodiscard]] const std::optional<QString> &userEmail() const { return _userEmail; }

    void setMode();
    void setGuidedSession(const QString &scenarioDescription, const QString &scenarioTopic);
    void updateCorrectionMode(bool enabled);
    // Picks a topic from the learner's interests when none is set.
    void prepareSessionForStart();
    // Reloads the identity; a failure leaves the previous values and is not reported.
    QCoro::Task<> refreshUserProfile();

    // Names the user pool makes for Google and Apple accounts, and other non-names.
    [[nodiscard]] static bool isUglyName(const QString &name);

private:
    UserProfileCubit &_profile;
    IUserPoolClient &_userPool;
    CurrentUser &_currentUser;
    const Clock &_clock;
    TutorSessionConfig _config;
    Voice _selectedVoice;
    std::optional<QString> _userName;
    std::optional<QString> _userId;
    std::optional<QString> _userEmail;
    Lifetime _lifetime;
};
