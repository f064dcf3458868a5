// The settings screen: every tab at the four width classes (phone with its bottom bar, narrow,
// standard, desktop with its rail), in both themes and in Arabic.
#include "../scene.h"
#include "frame/router/routes.h"
#include "frame/service_registry.h"
#include "frame/state/language_cubit.h"
#include "settings/settings_cubit.h"
#include "settings/settings_page_rules.h"

using namespace Qt::StringLiterals;

namespace {

// Registers two scenes for each settings tab, one as the application stands and one in Arabic,
// each pictured at four widths. A scene opens the settings route, then its act sets the tab, and
// for Arabic the language, through cubits taken from the registry. Those cubits outlive the
// picture, so each scene's reset goes back to tab 0, and the Arabic ones to English as well.
const QList<int> kSettingsWidths{420, 560, 820, 1100};

// Waits for the settings to finish loading, so the picture shows the tab's content. The result of
// the wait is not looked at: when it gives up, the tab is pictured as it stands.
void showTab(SceneContext &context, int index) {
    context.registry.get<SettingsCubit>().setActiveTab(index);
    waitUntil([&] { return !context.registry.get<SettingsCubit>().state().isLoading; });
}

// The settings' own choice and the language the application speaks are held by two cubits, so both
// are set, each finished before the next step.
void speakSettings(SceneContext &context, const QString &code) {
    const QString language = code;
    finish(context.registry.get<SettingsCubit>().setUiLanguage(language));
    finish(context.registry.get<LanguageCubit>().changeLanguage(language));
}

const SceneRegistrar settingsScenes([](QList<Scene> &scenes) {
    const QList<std::pair<int, QString>> tabs{{SettingsRules::kGeneralTab, u"general"_s},
                                              {SettingsRules::kLearningTab, u"learning"_s},
                                              {SettingsRules::kStorageTab, u"storage"_s}};
    for (const auto &[index, name] : tabs) {
        // The lambdas run long after this loop, when the pictures are taken, so they hold their
        // own copy of the index.
        const int tab = index;
        scenes.append({.name = u"settings-"_s + name,
                       .location = locationOf(RoutePaths::kSettings),
                       .act = [tab](SceneContext &context, QWidget &) { showTab(context, tab); },
                       .reset = [](SceneContext &context) { showTab(context, 0); },
                       .widths = kSettingsWidths});
        scenes.append({.name = u"settings-"_s + name + u"-arabic"_s,
                       .location = locationOf(RoutePaths::kSettings),
                       .act =
                           [tab](SceneContext &context, QWidget &) {
                               // The language comes first, so that showTab's wait for loading is
                               // the last step before the picture.
                               speakSettings(context, u"ar"_s);
                               showTab(context, tab);
                           },
                       .reset =
                           [](SceneContext &context) {
                               // Runs after each picture, eight times for this scene (four widths
                               // in two themes), or the next one would start in Arabic.
                               speakSettings(context, u"en"_s);
                               showTab(context, 0);
                           },
                       .widths = kSettingsWidths});
    }
});

}  // namespace
