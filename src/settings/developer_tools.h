#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "core/lifetime.h"

class ActiveLanguagesCubit;
class IAuthRepository;
class ICoachMarks;
class IListeningRepository;
class IRoadmapRepository;
class RoadmapCubit;
class ServiceRegistry;
class UserProfileCubit;

// What one developer tool came to, for a transient message: a translation key with its named
// values, or a text shown as written; a failure's text goes in place of "__ERROR__" once the
// key is translated.
struct DeveloperNotice {
    enum class Tone { success, info, failure };

    Tone tone = Tone::success;
    QString text;
    bool literal = false;
    QList<std::pair<QString, QString>> args;
    std::optional<QString> error;

    bool operator==(const DeveloperNotice &) const = default;
    [[nodiscard]] QString toString() const;
};

// A ready-made learner profile for trying the application at one level.
struct DeveloperPreset {
    QString targetLanguage;
    QString nativeLanguage;
    // As the message shows it; the profile stores it upper-cased.
    QString level;
    QStringList interests;

    [[nodiscard]] static DeveloperPreset germanA1();
    [[nodiscard]] static DeveloperPreset spanishC1();
};

// The tools of the developer tab, for administrators and testers. Each works through the
// app-wide holders and repositories and tells its outcome through `notice`. The tools own
// nothing; once they are gone (the tab closed) an action that is under way ends at its next
// wait and tells nothing, except the onboarding reset, which sees its holders' part through
// because the redirect it causes closes the tab.
class DeveloperTools final : public QObject {
    Q_OBJECT
public:
    struct Services {
        UserProfileCubit &profile;
        ActiveLanguagesCubit &languages;
        RoadmapCubit &roadmap;
        IRoadmapRepository &roadmaps;
        IListeningRepository &listening;
        IAuthRepository &auth;
        ICoachMarks &coachMarks;

        // The app-wide ones, as the composition publishes them.
        [[nodiscard]] static Services fromRegistry(ServiceRegistry &registry);
    };

    // How many of the learner's roadmaps an onboarding reset deletes at most.
    static constexpr int kMaxRoadmapsReset = 50;

    explicit DeveloperTools(Services services, QObject *parent = nullptr);
    ~DeveloperTools() override;

    // The native name of the language, or the code in capitals when it is not one of ours.
    [[nodiscard]] static QString languageDisplayName(const QString &code);
    // The profile's target language, shown by name, whose roadmap a deletion would remove;
    // none without a target language.
    [[nodiscard]] std::optional<QString> deletionTarget() const;

    // None of these raise; each completes when its work is over.
    QCoro::Task<> loadPreset(DeveloperPreset preset);
    // Deletes every roadmap of the signed-in learner in the cloud and on this device and
    // clears the profile, so onboarding starts again.
    QCoro::Task<> resetOnboarding();
    QCoro::Task<> clearListeningCache();
    // Deletes the cloud roadmap of the profile's target language, after the tab asked.
    QCoro::Task<> deleteCurrentRoadmap();
    QCoro::Task<> unlockCurrentStep();
    void completeNextActivity();
    QCoro::Task<> resetTours(QStringList tourIds);

    // Tells nothing more; the actions under way end at their next wait.
    void close() { _lifetime.release(); }

Q_SIGNALS:
    void notice(const DeveloperNotice &message);

private:
    void tell(DeveloperNotice message);
    QCoro::Task<> syncLanguagesAfterDeletion(QString deletedCode);

    Services _services;
    Lifetime _lifetime;
};

// The notice's text in the interface language.
[[nodiscard]] QString developerNoticeText(const DeveloperNotice &notice);
