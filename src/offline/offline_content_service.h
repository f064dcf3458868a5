#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>

#include "core/lifetime.h"
#include "domain/offline_content_item.h"
#include "domain/offline_settings.h"
#include "domain/roadmap.h"

class IListeningRepository;
class IReadingRepository;
class LocalListeningAudioRepository;
class LocalOfflineContentRepository;
class OfflineConnectivity;
struct ListeningSession;

// The answer of the two-step download of a roadmap's current and next step.
enum class CascadeDownloadResult {
    offline,            // the device is offline; nothing was tried
    wifiRequired,       // downloads are limited to Wi-Fi and the device is not on it
    nothingToDownload,  // every step is fully complete
    currentFailed,      // the current step was not saved
    success,            // the current step, and the next one if any, are saved
    nextNotReady,       // the current step is saved; the next has no content yet
    nextFailed,         // the current step is saved; the next one was not
    busy,               // another download was running; nothing was tried
};

[[nodiscard]] QString toString(CascadeDownloadResult result);

// Saves roadmap steps on the device (listening sessions with their section audio, reading
// sessions, a marker for any other kind) in the owner's offline catalogue and audio store,
// and manages what was saved. Ids from the backend reach the disk only as plain names, a
// session the backend does not return fails its step, and nothing outside the owner's store
// is ever written or deleted.
class OfflineContentService final : public QObject {
    Q_OBJECT
public:
    // The budget the percentage is taken of (shown only; nothing stops a bigger download).
    static constexpr qint64 kStorageBudgetBytes = 104'857'600;
    static constexpr QStringView kPreloadKey = u"roadmap_preload";

    using ProgressMap = QMap<QString, double>;
    // A step's title and a fraction from 0.0 to 1.0.
    using Progress = std::function<void(const QString &title, double fraction)>;

    struct Stores {
        LocalOfflineContentRepository &catalogue;
        LocalListeningAudioRepository &audio;
        IListeningRepository &listening;
        IReadingRepository &reading;
        OfflineConnectivity &connectivity;
    };

    explicit OfflineContentService(Stores stores, QObject *parent = nullptr);
    ~OfflineContentService() override;

    QCoro::Task<CascadeDownloadResult> downloadCurrentAndNext(Progress onProgress, Roadmap roadmap);
    // The first step whose main activity is not completed; failures are logged.
    QCoro::Task<> preloadRoadmapLessons(Progress onProgress, Roadmap roadmap);

    QCoro::Task<QList<OfflineContentItem>> getCachedContent();
    // The owner's audio store plus the catalogue sizes of the entries that keep no audio.
    QCoro::Task<qint64> getTotalStorageUsed();
    QCoro::Task<double> getStoragePercentUsed();
    QCoro::Task<int> cleanupExpiredContent();
    QCoro::Task<> deleteContent(QString contentId);
    QCoro::Task<> clearAllContent();

    [[nodiscard]] const OfflineSettings &settings() const { return _settings; }
    void setSettings(OfflineSettings settings) { _settings = std::move(settings); }

    // The catalogue key of a step: its generated content id, or "step_" and its position.
    [[nodiscard]] static QString contentIdOf(const RoadmapStep &step, qsizetype position);
    [[nodiscard]] static QString roadmapStepIdOf(qsizetype position);

Q_SIGNALS:
    // A copy of the progress map each time it changes; the 1.0 event still holds its key.
    void downloadProgress(const OfflineContentService::ProgressMap &progress);

private:
    QCoro::Task<> downloadRoadmapStep(Progress onProgress, RoadmapStep step, qsizetype position);
    QCoro::Task<> downloadListeningContent(QString contentId, Progress onProgress,
                                           QString roadmapStepId);
    QCoro::Task<> downloadReadingContent(QString contentId, Progress onProgress,
                                         QString roadmapStepId);
    QCoro::Task<> downloadAndCacheAudio(QString audioKey, qint64 section, QString sessionId);
    QCoro::Task<> markFailedQuietly(QString contentId);
    void notifyProgress(double fraction);

    Stores _stores;
    OfflineSettings _settings;
    ProgressMap _progress;
    Lifetime _lifetime;
};
