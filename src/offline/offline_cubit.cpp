/*
 * Turns downloads and removals into an OfflineState that is replaced rather than edited: a change
 * copies the current state through next(), alters the copy and hands it to emitState(). Two routes
 * lead there, the connection and progress signals connected in the constructor, and coroutines
 * that await the service and then reload the catalogue. After an await the cubit may be gone, so
 * the coroutines ask their Lifetime watch before touching a member again. A failure ends as text
 * in the state's error.
 */
#include "offline/offline_cubit.h"

#include <numeric>

#include "core/exceptions.h"
#include "offline/offline_connectivity.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPreparing = u"Preparing..."_s;

}  // namespace

OfflineCubit::OfflineCubit(OfflineContentService &service, OfflineConnectivity &connectivity,
                           QObject *parent)
    : QObject(parent),
      _service(service),
      _connectivity(connectivity),
      _state(OfflineState{.settings = service.settings()}) {
    // The slot is connected before follow() starts, so a change reported while following begins is
    // not missed. The connection is kept for close() to cut.
    _online =
        connect(&connectivity, &OfflineConnectivity::onlineChanged, this, [this](bool online) {
            OfflineState changed = next();
            changed.isOnline = online;
            emitState(std::move(changed));
        });
    connectivity.follow();
    _progress = connect(&service, &OfflineContentService::downloadProgress, this,
                        &OfflineCubit::onProgress);
    // Nobody awaits this task: it runs at once up to its first suspension and goes on by itself,
    // and a failure shows up as the state's error.
    loadCachedContent();
}

OfflineCubit::~OfflineCubit() { close(); }

// Cuts both signals before closing the cell, so no slot here writes to a closed one. The
// destructor calls it as well, so it can run twice; disconnecting a cut connection just returns
// false.
void OfflineCubit::close() {
    disconnect(_online);
    disconnect(_progress);
    _state.close();
}

OfflineState OfflineCubit::next() const {
    OfflineState state = _state.get();
    state.error.reset();
    return state;
}

// A false answer from the cell means no signal. Slots get the stored state, not the argument,
// which has been moved from.
void OfflineCubit::emitState(OfflineState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

// Averages the fractions of the running downloads: 1.0 and 0.5 give 0.75, still downloading; a
// lone 1.0 ends it. An empty map is handled first, which also keeps the division from meeting a
// zero size.
void OfflineCubit::onProgress(const OfflineContentService::ProgressMap &progress) {
    OfflineState changed = next();
    if (progress.isEmpty()) {
        changed.isDownloading = false;
        changed.downloadProgress = 0.0;
    } else {
        const QList<double> values = progress.values();
        const double average =
            std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
        changed.downloadProgress = average;
        changed.isDownloading = average < 1.0;
    }
    emitState(std::move(changed));
}

// The service may call this after the cubit has gone, so the callback carries its own watch. It
// writes the same downloadProgress as onProgress(), and the later report wins.
OfflineContentService::Progress OfflineCubit::progressReporter() {
    return [this, alive = _lifetime.watch()](const QString &title, double fraction) {
        if (!alive.alive()) return;
        OfflineState changed = next();
        changed.downloadProgress = fraction;
        changed.currentDownloadTitle = title;
        emitState(std::move(changed));
    };
}

QCoro::Task<> OfflineCubit::loadCachedContent() {
    const Lifetime::Watch alive = _lifetime.watch();
    OfflineState loading = next();
    loading.isLoading = true;
    emitState(std::move(loading));
    try {
        const QList<OfflineContentItem> items = co_await _service.getCachedContent();
        alive.check();
        const qint64 used = co_await _service.getTotalStorageUsed();
        alive.check();
        const double percent = co_await _service.getStoragePercentUsed();
        alive.check();
        // Copied after the awaits, not before them, so changes made meanwhile, such as progress,
        // are kept. List and storage figures then appear together in one emission.
        OfflineState loaded = next();
        loaded.isLoading = false;
        loaded.cachedItems = items;
        loaded.storageUsedBytes = used;
        loaded.storagePercent = percent;
        // Read directly, so the first load gives the real connection even if onlineChanged has not
        // been emitted yet.
        loaded.isOnline = _connectivity.isOnline();
        emitState(std::move(loaded));
    } catch (const std::exception &error) {
        // The exception can arrive after the cubit has gone, so this comes before next() reads the
        // state.
        if (!alive.alive()) co_return;
        OfflineState failed = next();
        failed.isLoading = false;
        failed.error = u"Failed to load cached content: " + describeException(error);
        emitState(std::move(failed));
    }
}

QCoro::Task<CascadeDownloadResult> OfflineCubit::downloadCurrentAndNext(Roadmap roadmap) {
    const Lifetime::Watch alive = _lifetime.watch();
    // No await lies between this test and the emission that sets the flag, so two calls in a row
    // cannot both pass.
    if (_state.get().isDownloading) co_return CascadeDownloadResult::busy;
    OfflineState starting = next();
    starting.isDownloading = true;
    starting.downloadProgress = 0.0;
    starting.currentDownloadTitle = kPreparing;
    emitState(std::move(starting));
    try {
        OfflineContentService::Progress progress = progressReporter();
        const CascadeDownloadResult result =
            co_await _service.downloadCurrentAndNext(std::move(progress), std::move(roadmap));
        alive.check();
        // The catalogue is read before the closing state is built, so the saved entries are there
        // when the run is shown as ended.
        co_await loadCachedContent();
        alive.check();
        OfflineState done = next();
        done.isDownloading = false;
        done.downloadProgress = result == CascadeDownloadResult::success ? 1.0 : 0.0;
        done.currentDownloadTitle.reset();
        emitState(std::move(done));
        // A cubit closed during the run still answers its caller but signals nothing.
        if (!_state.isClosed()) Q_EMIT cascadeFinished(result);
        co_return result;
    } catch (const std::exception &error) {
        if (!alive.alive()) co_return CascadeDownloadResult::currentFailed;
        OfflineState failed = next();
        failed.isDownloading = false;
        failed.downloadProgress = 0.0;
        failed.currentDownloadTitle.reset();
        failed.error = u"Failed to download: " + describeException(error);
        emitState(std::move(failed));
    }
    // Slots of stateChanged have run since the last check, so the watch is asked again before
    // emitting.
    if (alive.alive() && !_state.isClosed())
        Q_EMIT cascadeFinished(CascadeDownloadResult::currentFailed);
    co_return CascadeDownloadResult::currentFailed;
}

QCoro::Task<> OfflineCubit::preloadRoadmapLessons(Roadmap roadmap) {
    const Lifetime::Watch alive = _lifetime.watch();
    if (_state.get().isDownloading) co_return;
    OfflineState starting = next();
    starting.isDownloading = true;
    starting.downloadProgress = 0.0;
    starting.currentDownloadTitle = kPreparing;
    emitState(std::move(starting));
    try {
        OfflineContentService::Progress progress = progressReporter();
        co_await _service.preloadRoadmapLessons(std::move(progress), std::move(roadmap));
        alive.check();
        co_await loadCachedContent();
        alive.check();
        OfflineState done = next();
        done.isDownloading = false;
        done.downloadProgress = 1.0;
        done.currentDownloadTitle.reset();
        emitState(std::move(done));
    } catch (const std::exception &error) {
        if (!alive.alive()) co_return;
        OfflineState failed = next();
        failed.isDownloading = false;
        failed.error = u"Failed to download content: " + describeException(error);
        emitState(std::move(failed));
    }
}

// The loading flag set here is cleared by loadCachedContent(), whether that succeeds or fails, or
// by the handler below when the clearing itself fails.
QCoro::Task<> OfflineCubit::clearAllContent() {
    const Lifetime::Watch alive = _lifetime.watch();
    OfflineState clearing = next();
    clearing.isLoading = true;
    emitState(std::move(clearing));
    try {
        co_await _service.clearAllContent();
        alive.check();
        co_await loadCachedContent();
    } catch (const std::exception &error) {
        if (!alive.alive()) co_return;
        OfflineState failed = next();
        failed.isLoading = false;
        failed.error = u"Failed to clear cache: " + describeException(error);
        emitState(std::move(failed));
    }
}

QCoro::Task<> OfflineCubit::cleanupExpired() {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        co_await _service.cleanupExpiredContent();
        alive.check();
        co_await loadCachedContent();
    } catch (const std::exception &error) {
        if (!alive.alive()) co_return;
        OfflineState failed = next();
        failed.error = u"Failed to cleanup: " + describeException(error);
        emitState(std::move(failed));
    }
}

// The id is taken by value because the coroutine outlives the call, and the caller's string may
// belong to a row that the reload removes.
QCoro::Task<> OfflineCubit::deleteContent(QString contentId) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        co_await _service.deleteContent(contentId);
        alive.check();
        co_await loadCachedContent();
    } catch (const std::exception &error) {
        if (!alive.alive()) co_return;
        OfflineState failed = next();
        failed.error = u"Failed to delete: " + describeException(error);
        emitState(std::move(failed));
    }
}

// The service gets its copy first: the state then takes the value by move, and slots of
// stateChanged find the service already on the new settings.
void OfflineCubit::updateSettings(OfflineSettings settings) {
    _service.setSettings(settings);
    OfflineState changed = next();
    changed.settings = std::move(settings);
    emitState(std::move(changed));
}

// The position matters for a step without a generated content id, whose key is built from it. The
// first match is returned as a copy, independent of the state's lifetime.
std::optional<OfflineContentItem> OfflineCubit::entryFor(const OfflineState &state,
                                                         const RoadmapStep &step,
                                                         qsizetype position) {
    const QString contentId = OfflineContentService::contentIdOf(step, position);
    for (const OfflineContentItem &item : state.cachedItems)
        if (item.contentId == contentId) return item;
    return std::nullopt;
}

#include "moc_offline_cubit.cpp"
