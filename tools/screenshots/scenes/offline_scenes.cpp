// The offline downloads panel over the roadmap: empty, while a download runs, with saved
// entries, and with the storage budget nearly used up.
#include "../scene.h"
#include "data/offline/local_offline_content_repository.h"
#include "frame/router/routes.h"
#include "frame/service_registry.h"
#include "offline/offline_content_service.h"
#include "offline/offline_cubit.h"
#include "offline/ui/offline_content_panel.h"

using namespace Qt::StringLiterals;

namespace {

// Puts chosen entries into the offline catalogue and opens the downloads panel over the roadmap to
// picture them. The entries are written straight to the repository, while the panel is given the
// cubit, which has to reload after each change to the catalogue. Both outlive a scene, so openWith
// empties the catalogue before filling it and each scene's reset clears it again.
const QUrl kRoadmap = locationOf(RoutePaths::kRoadmap);

// Sets just these four fields; the others keep their defaults.
OfflineContentSave entry(const QString &id, OfflineContentType type, const QString &title,
                         qint64 size) {
    OfflineContentSave save;
    save.contentId = id;
    save.contentType = type;
    save.title = title;
    save.sizeBytes = size;
    return save;
}

// Empties the catalogue, saves the given entries and opens the panel over the window.
void openWith(SceneContext &context, QWidget &window, const QList<OfflineContentSave> &entries) {
    auto &cubit = context.registry.get<OfflineCubit>();
    auto &catalogue = context.registry.get<LocalOfflineContentRepository>();
    // Entries left from before would otherwise appear among the new ones and add to the storage
    // used.
    finish(context.registry.get<OfflineContentService>().clearAllContent());
    for (const OfflineContentSave &save : entries) finish(catalogue.saveContent(save));
    // Loaded after the last save and before the panel opens, so that it shows the new entries from
    // the start.
    finish(cubit.loadCachedContent());
    OfflineContentPanel::open(&window, cubit, {});
}

// Reloads the cubit as well, since it would otherwise go on holding entries that are no longer in
// the catalogue.
void clearAll(SceneContext &context) {
    finish(context.registry.get<OfflineContentService>().clearAllContent());
    finish(context.registry.get<OfflineCubit>().loadCachedContent());
}

// 26,690 bytes in all, one entry having no size, so these alone leave the storage budget nearly
// untouched.
const QList<OfflineContentSave> kEntries{
    entry(u"ls-1"_s, OfflineContentType::reading, u"At the market"_s, 18'432),
    entry(u"rs-1"_s, OfflineContentType::reading, u"A letter from Lisbon"_s, 6'210),
    entry(u"step_2"_s, OfflineContentType::roadmapStep, u"Ordering at a café"_s, 0),
    entry(u"vp-1"_s, OfflineContentType::vocabularyPack, u"Food and drink"_s, 2'048)};

const SceneRegistrar offline([](QList<Scene> &scenes) {
    scenes.append({.name = u"offline-panel-empty"_s,
                   .location = kRoadmap,
                   .act = [](SceneContext &c, QWidget &window) { openWith(c, window, {}); },
                   .reset = clearAll});
    scenes.append({.name = u"offline-panel-downloading"_s,
                   .location = kRoadmap,
                   .act =
                       [](SceneContext &c, QWidget &window) {
                           // Takes one entry from index 1, the letter, so that the running
                           // download is shown beside something already saved.
                           openWith(c, window, kEntries.mid(1, 1));
                           // The preload's own progress event, as the service sends it.
                           const OfflineContentService::ProgressMap progress{
                               {OfflineContentService::kPreloadKey.toString(), 0.4}};
                           // Sent once the panel is open, with the preload at 0.4, or 40 percent.
                           // No real download runs, so the progress stays there for the picture.
                           Q_EMIT c.registry.get<OfflineContentService>().downloadProgress(
                               progress);
                       },
                   .reset =
                       [](SceneContext &c) {
                           // An empty map names no running download, which takes back the progress
                           // sent above. Clearing the catalogue alone would not do that.
                           const OfflineContentService::ProgressMap done;
                           Q_EMIT c.registry.get<OfflineContentService>().downloadProgress(done);
                           clearAll(c);
                       }});
    scenes.append({.name = u"offline-panel-entries"_s,
                   .location = kRoadmap,
                   .act = [](SceneContext &c, QWidget &window) { openWith(c, window, kEntries); },
                   .reset = clearAll});
    scenes.append({.name = u"offline-panel-storage-near-full"_s,
                   .location = kRoadmap,
                   .act =
                       [](SceneContext &c, QWidget &window) {
                           // Works on a copy, so the shared entries stay as they are for the other
                           // scenes. The added pack brings the total to 92,026,690 bytes.
                           QList<OfflineContentSave> full = kEntries;
                           full.append(entry(u"vp-2"_s, OfflineContentType::vocabularyPack,
                                             u"Travel phrases"_s, 92'000'000));
                           openWith(c, window, full);
                       },
                   .reset = clearAll});
});

}  // namespace
