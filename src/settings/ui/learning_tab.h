#pragma once

#include <QWidget>
#include <optional>

#include "account/user_profile_state.h"
#include "frame/state/active_languages_state.h"
#include "settings/ui/settings_page.h"

class QVBoxLayout;

// What the learner studies: the learned languages with switching and adding, the native
// language, the locked target language and level, the daily goal and the replay of the guided
// tours. It renders the profile and the learned languages and calls their holders.
class LearningTab final : public QWidget {
    Q_OBJECT
public:
    LearningTab(SettingsPageServices &services, int windowWidth, QWidget *parent = nullptr);

    // "settings.learning.not_set" without a code; the language's own name, or the code in
    // capitals when it is unknown.
    [[nodiscard]] static QString languageName(const std::optional<QString> &code);
    // The level's title for a1..c2 in any case; other levels in capitals.
    [[nodiscard]] static QString proficiencyName(const std::optional<QString> &level);

    void showNativeLanguagePicker();
    void showDailyGoalPicker();

private:
    void renderLanguages(const ActiveLanguagesState &state);
    void renderProfile(const UserProfileState &state);
    QWidget *preferenceRow(const QString &name, const QString &label, const QString &description,
                           const QString &value, const std::optional<QString> &flag,
                           void (LearningTab::*edit)(), const QString &hint);
    void replayTours();

    SettingsPageServices &_services;
    bool _compact;
    QWidget *_languages = nullptr;
    QWidget *_preferences = nullptr;
};
