#include "offline/offline_content_service.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/safe_path.h"
#include "data/listening/listening_repository.h"
#include "data/offline/local_listening_audio_repository.h"
#include "data/offline/local_offline_content_repository.h"
#include "data/reading/reading_repository.h"
#include "domain/roadmap_rules.h"
#include "offline/offline_connectivity.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kComponent = u"OfflineContent";

void log(const QString &message) { diag::print(kComponent, message); }

// A progress callback whose fractions f arrive as offset + f × scale.
OfflineContentService::Progress scaled(OfflineContentService::Progress target, double offset,
                                       double scale) {
    return [report = std::move(target), offset, scale](const QString &title, double fraction) {
        if (report) report(title, offset + fraction * scale);
    };
}

void report(const OfflineContentService::Progress &progress, const QString &title,
            double fraction) {
    if (progress) progress(title, fraction);
}

std::optional<qsizetype> currentStepIndex(const Roadmap &roadmap) {
    for (qsizetype i = 0; i < roadmap.steps.size(); ++i)
        if (!RoadmapStepCompletion::isFullyComplete(roadmap.steps.at(i))) return i;
    return std::nullopt;
}

OfflineContentSave listeningEntry(const ListeningSession &session, const QString &roadmapStepId,
                                  qint64 size) {
    OfflineContentSave save;
    save.contentId = session.id;
    save.contentType = OfflineContentType::listening;
    save.title = session.title;
    save.description = u"Topic: " + session.topic;
    save.roadmapStepId = roadmapStepId;
    save.dataJson = session.toJson().toJsonString();
    save.sizeBytes = size;
    return save;
}

OfflineContentSave readingEntry(const ReadingSession &session, const QString &roadmapStepId) {
    OfflineContentSave save;
    save.contentId = session.id;
    save.contentType = OfflineContentType::reading;
    save.title = session.title;
    save.description = u"Topic: " + session.topic;
    save.roadmapStepId = roadmapStepId;
    save.dataJson = session.toJson().toJsonString();
    save.sizeBytes = save.dataJson->size();
    return save;
}

OfflineContentSave markerEntry(const RoadmapStep &step, const QString &contentId,
                               const QString &roadmapStepId) {
    OfflineContentSave save;
    save.contentId = contentId;
    save.contentType = OfflineContentType::roadmapStep;
    save.title = step.title;
    save.description = step.description;
    save.roadmapStepId = roadmapStepId;
    return save;
}

}  // namespace

QString toString(CascadeDownloadResult result) {
    switch (result) {
        case CascadeDownloadResult::offline:
            return u"offline"_s;
        case CascadeDownloadResult::wifiRequired:
            return u"wifiRequired"_s;
        case CascadeDownloadResult::nothingToDownload:
            return u"nothingToDownload"_s;
        case CascadeDownloadResult::currentFailed:
            return u"currentFailed"_s;
        case CascadeDownloadResult::success:
            return u"success"_s;
        case CascadeDownloadResult::nextNotReady:
            return u"nextNotReady"_s;
        case CascadeDownloadResult::nextFailed:
            return u"nextFailed"_s;
        case CascadeDownloadResult::busy:
            return u"busy"_s;
    }
    return {};
}

OfflineContentService::OfflineContentService(Stores stores, QObject *parent)
    : QObject(parent), _stores(stores) {}

OfflineContentService::~OfflineContentService() = default;

QString OfflineContentService::roadmapStepIdOf(qsizetype position) {
    return u"step_" + QString::number(position);
}

QString OfflineContentService::contentIdOf(const RoadmapStep &step, qsizetype position) {
    if (step.generatedContentId && !step.generatedContentId->isEmpty())
        return *step.generatedContentId;
    return roadmapStepIdOf(position);
}

QCoro::Task<CascadeDownloadResult> OfflineContentService::downloadCurrentAndNext(
    Progress onProgress, Roadmap roadmap) {
    const Lifetime::Watch alive = _lifetime.watch();
    if (!_stores.connectivity.isOnline()) co_return CascadeDownloadResult::offline;
    if (_settings.wifiOnlyDownloads) {
        const bool wifi = co_await _stores.connectivity.isWifiConnected();
        alive.check();
        if (!wifi) co_return CascadeDownloadResult::wifiRequired;
    }
    const std::optional<qsizetype> current = currentStepIndex(roadmap);
    if (!current) co_return CascadeDownloadResult::nothingToDownload;
    const RoadmapStep currentStep = roadmap.steps.at(*current);
    const bool hasNext = *current + 1 < roadmap.steps.size();
    const double currentShare = hasNext ? 0.5 : 1.0;

    const QString currentId = contentIdOf(currentStep, *current);
    const bool saved = co_await _stores.catalogue.isContentAvailable(currentId);
    alive.check();
    if (saved) {
        report(onProgress, currentStep.title, currentShare);
    } else {
        try {
            Progress currentProgress = scaled(onProgress, 0.0, currentShare);
            co_await downloadRoadmapStep(std::move(currentProgress), currentStep, *current);
            alive.check();
        } catch (const ReleasedError &) {
            throw;
        } catch (const std::exception &error) {
            log(u"Cascade: current step failed: " + describeException(error));
            co_return CascadeDownloadResult::currentFailed;
        }
    }
    if (!hasNext) co_return CascadeDownloadResult::success;

    const qsizetype nextIndex = *current + 1;
    const RoadmapStep nextStep = roadmap.steps.at(nextIndex);
    if (!nextStep.generatedContentId || nextStep.generatedContentId->isEmpty())
        co_return CascadeDownloadResult::nextNotReady;
    try {
        Progress nextProgress = scaled(onProgress, 0.5, 0.5);
        co_await downloadRoadmapStep(std::move(nextProgress), nextStep, nextIndex);
        alive.check();
    } catch (const ReleasedError &) {
        throw;
    } catch (const std::exception &error) {
        log(u"Cascade: next step failed: " + describeException(error));
        co_return CascadeDownloadResult::nextFailed;
    }
    co_return CascadeDownloadResult::success;
}

QCoro::Task<> OfflineContentService::preloadRoadmapLessons(Progress onProgress, Roadmap roadmap) {
    const Lifetime::Watch alive = _lifetime.watch();
    if (!_stores.connectivity.isOnline()) {
        log(u"Cannot preload - offline"_s);
        co_return;
    }
    if (_settings.wifiOnlyDownloads) {
        const bool wifi = co_await _stores.connectivity.isWifiConnected();
        alive.check();
        if (!wifi) {
            log(u"Skipping preload - not on WiFi"_s);
            co_return;
        }
    }
    // One step at most, by the main status alone.
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < roadmap.steps.size() && positions.isEmpty(); ++i)
        if (roadmap.steps.at(i).status != u"completed") positions.append(i);
    log(u"Preloading " + QString::number(positions.size()) + u" lessons");

    const auto count = static_cast<double>(positions.size());
    for (qsizetype k = 0; k < positions.size(); ++k) {
        const RoadmapStep step = roadmap.steps.at(positions.at(k));
        Progress stepProgress = [this, report = onProgress, k, count](const QString &title,
                                                                      double fraction) {
            const double overall = (static_cast<double>(k) + fraction) / count;
            if (report) report(title, overall);
            notifyProgress(overall);
        };
        try {
            co_await downloadRoadmapStep(std::move(stepProgress), step, positions.at(k));
            alive.check();
        } catch (const ReleasedError &) {
            throw;
        } catch (const std::exception &error) {
            log(u"Preload failed for " + step.title + u": " + describeException(error));
        }
    }
    notifyProgress(1.0);
}

QCoro::Task<> OfflineContentService::downloadRoadmapStep(Progress onProgress, RoadmapStep step,
                                                         qsizetype position) {
    const Lifetime::Watch alive = _lifetime.watch();
    const QString kind = step.contentType.value_or(u"lesson"_s);
    const QString contentId = contentIdOf(step, position);
    const QString roadmapStepId = roadmapStepIdOf(position);
    log(u"Downloading step: " + step.title + u" (" + kind + u')');
    report(onProgress, step.title, 0.1);
    Progress titled = [report = onProgress, title = step.title](const QString &, double fraction) {
        if (report) report(title, fraction);
    };
    if (kind == u"listening") {
        Progress inner = scaled(std::move(titled), 0.1, 0.9);
        co_await downloadListeningContent(contentId, std::move(inner), roadmapStepId);
    } else if (kind == u"reading") {
        Progress inner = scaled(std::move(titled), 0.1, 0.9);
        co_await downloadReadingContent(contentId, std::move(inner), roadmapStepId);
    } else {
        OfflineContentSave marker = markerEntry(step, contentId, roadmapStepId);
        co_await _stores.catalogue.saveContent(std::move(marker));
        alive.check();
        report(onProgress, step.title, 1.0);
    }
}

QCoro::Task<> OfflineContentService::downloadListeningContent(QString contentId,
                                                              Progress onProgress,
                                                              QString roadmapStepId) {
    const Lifetime::Watch alive = _lifetime.watch();
    std::exception_ptr failure;
    try {
        const std::optional<ListeningSession> fetched =
            co_await _stores.listening.getSessionById(contentId);
        alive.check();
        if (!fetched) {
            log(u"Failed to fetch listening session: " + contentId);
            throw Exception(u"The listening session " + contentId + u" was not returned");
        }
        const ListeningSession session = *fetched;
        // The session's id names its audio folder: only a plain name may.
        if (!SafePath::isPlainName(session.id))
            throw Exception(QStringLiteral("The listening session's id is not usable offline"));
        report(onProgress, QString(), 0.2);
        const qsizetype count = session.sections.size();
        for (qsizetype n = 0; n < count; ++n) {
            const QString audioKey = session.sections.at(n).audioKey.value_or(QString());
            if (!audioKey.isEmpty()) {
                co_await downloadAndCacheAudio(audioKey, n, session.id);
                alive.check();
            }
            report(onProgress, QString(),
                   0.2 + static_cast<double>(n + 1) * 0.7 / static_cast<double>(count));
        }
        const qint64 size = co_await _stores.audio.getSessionCacheSize(session.id);
        alive.check();
        OfflineContentSave entry = listeningEntry(session, roadmapStepId, size);
        co_await _stores.catalogue.saveContent(std::move(entry));
        alive.check();
        report(onProgress, QString(), 1.0);
        log(u"Saved listening session: " + session.id);
        co_return;
    } catch (const ReleasedError &) {
        throw;
    } catch (const std::exception &error) {
        log(u"Listening download failed: " + describeException(error));
        failure = std::current_exception();
    }
    // Outside the handler: a coroutine cannot wait inside one.
    co_await markFailedQuietly(contentId);
    std::rethrow_exception(failure);
}

QCoro::Task<> OfflineContentService::downloadReadingContent(QString contentId, Progress onProgress,
                                                            QString roadmapStepId) {
    const Lifetime::Watch alive = _lifetime.watch();
    std::exception_ptr failure;
    try {
        report(onProgress, QString(), 0.3);
        const std::optional<ReadingSession> fetched =
            co_await _stores.reading.getSessionById(contentId);
        alive.check();
        if (!fetched) {
            log(u"Failed to fetch reading session: " + contentId);
            throw Exception(u"The reading session " + contentId + u" was not returned");
        }
        report(onProgress, QString(), 0.7);
        OfflineContentSave entry = readingEntry(*fetched, roadmapStepId);
        co_await _stores.catalogue.saveContent(std::move(entry));
        alive.check();
        report(onProgress, QString(), 1.0);
        log(u"Saved reading session: " + fetched->id);
        co_return;
    } catch (const ReleasedError &) {
        throw;
    } catch (const std::exception &error) {
        log(u"Reading download failed: " + describeException(error));
        failure = std::current_exception();
    }
    // Outside the handler: a coroutine cannot wait inside one.
    co_await markFailedQuietly(contentId);
    std::rethrow_exception(failure);
}

QCoro::Task<> OfflineContentService::markFailedQuietly(QString contentId) {
    try {
        co_await _stores.catalogue.markFailed(contentId);
    } catch (const ReleasedError &) {
        throw;
    } catch (const std::exception &error) {
        log(u"Could not mark " + contentId + u" failed: " + describeException(error));
    }
}

QCoro::Task<> OfflineContentService::downloadAndCacheAudio(QString audioKey, qint64 section,
                                                           QString sessionId) {
    const Lifetime::Watch alive = _lifetime.watch();
    // The audio key may be a signed address: it never reaches the log.
    const QString where = u"section " + QString::number(section) + u" of " + sessionId;
    try {
        const bool cached = co_await _stores.audio.isAudioCached(section, sessionId);
        alive.check();
        if (cached) co_return;
        const std::optional<QByteArray> bytes = co_await _stores.listening.fetchAudio(audioKey);
        alive.check();
        if (!bytes || bytes->isEmpty()) {
            log(u"No audio for " + where);
            co_return;
        }
        QByteArray data = *bytes;
        co_await _stores.audio.saveAudio(std::move(data), section, sessionId);
    } catch (const ReleasedError &) {
        throw;
    } catch (const std::exception &error) {
        log(u"Audio save failed for " + where + u": " + describeException(error));
    }
}

void OfflineContentService::notifyProgress(double fraction) {
    const QString key = kPreloadKey.toString();
    _progress.insert(key, fraction);
    const ProgressMap copy = _progress;
    if (fraction >= 1.0) _progress.remove(key);
    Q_EMIT downloadProgress(copy);
}

QCoro::Task<QList<OfflineContentItem>> OfflineContentService::getCachedContent() {
    co_return co_await _stores.catalogue.getAllCachedContent();
}

QCoro::Task<qint64> OfflineContentService::getTotalStorageUsed() {
    const Lifetime::Watch alive = _lifetime.watch();
    const QList<OfflineContentItem> items = co_await _stores.catalogue.getAllCachedContent();
    alive.check();
    // A listening entry's size is its audio folder, which the store's total counts already.
    qint64 total = 0;
    for (const OfflineContentItem &item : items)
        if (item.contentType != OfflineContentType::listening) total += item.sizeBytes;
    total += co_await _stores.audio.getTotalCacheSize();
    co_return total;
}

QCoro::Task<double> OfflineContentService::getStoragePercentUsed() {
    const qint64 total = co_await getTotalStorageUsed();
    const double percent =
        static_cast<double>(total) / static_cast<double>(kStorageBudgetBytes) * 100.0;
    co_return std::clamp(percent, 0.0, 100.0);
}

QCoro::Task<int> OfflineContentService::cleanupExpiredContent() {
    const Lifetime::Watch alive = _lifetime.watch();
    const QList<OfflineContentItem> expired = co_await _stores.catalogue.getExpiredContent();
    alive.check();
    for (const OfflineContentItem &item : expired) {
        if (item.contentType != OfflineContentType::listening) continue;
        co_await _stores.audio.deleteSessionAudio(item.contentId);
        alive.check();
    }
    const int deleted = co_await _stores.catalogue.deleteExpiredContent();
    log(u"Removed " + QString::number(deleted) + u" expired entries");
    co_return deleted;
}

QCoro::Task<> OfflineContentService::deleteContent(QString contentId) {
    const Lifetime::Watch alive = _lifetime.watch();
    const std::optional<OfflineContentItem> item = co_await _stores.catalogue.getContent(contentId);
    alive.check();
    if (item && item->contentType == OfflineContentType::listening) {
        co_await _stores.audio.deleteSessionAudio(item->contentId);
        alive.check();
    }
    co_await _stores.catalogue.deleteContent(contentId);
    log(u"Deleted content: " + contentId);
}

QCoro::Task<> OfflineContentService::clearAllContent() {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _stores.audio.clearAll();
    alive.check();
    co_await _stores.catalogue.clearAll();
    log(u"Cleared all offline content"_s);
}

#include "moc_offline_connectivity.cpp"
#include "moc_offline_content_service.cpp"
