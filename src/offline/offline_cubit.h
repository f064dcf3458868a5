#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "offline/offline_content_service.h"
#include "offline/offline_state.h"

class OfflineConnectivity;

// The application-wide holder of offline downloads: mirrors the connection, the catalogue and
// the storage figures, and runs every download and removal through the offline service. One
// download at a time: a second one asked for meanwhile answers `busy` and changes nothing.
class OfflineCubit final : public QObject {
    Q_OBJECT
public:
    OfflineCubit(OfflineContentService &service, OfflineConnectivity &connectivity,
                 QObject *parent = nullptr);
    ~OfflineCubit() override;

    [[nodiscard]] const OfflineState &state() const { return _state.get(); }

    QCoro::Task<CascadeDownloadResult> downloadCurrentAndNext(Roadmap roadmap);
    QCoro::Task<> preloadRoadmapLessons(Roadmap roadmap);
    QCoro::Task<> loadCachedContent();
    QCoro::Task<> clearAllContent();
    QCoro::Task<> cleanupExpired();
    QCoro::Task<> deleteContent(QString contentId);
    // Replaces the service's settings; nothing is stored.
    void updateSettings(OfflineSettings settings);
    void close();

    // The step's entry of the catalogue (matched by the step's content id), if any.
    [[nodiscard]] static std::optional<OfflineContentItem> entryFor(const OfflineState &state,
                                                                    const RoadmapStep &step,
                                                                    qsizetype position);

Q_SIGNALS:
    void stateChanged(const OfflineState &state);
    // Once at the end of every two-step download that ran (not for `busy`), for the view that
    // tells the learner how it went.
    void cascadeFinished(CascadeDownloadResult result);

private:
    // The current state with the error cleared, as every change starts.
    [[nodiscard]] OfflineState next() const;
    void emitState(OfflineState next);
    void onProgress(const OfflineContentService::ProgressMap &progress);
    [[nodiscard]] OfflineContentService::Progress progressReporter();

    OfflineContentService &_service;
    OfflineConnectivity &_connectivity;
    StateCell<OfflineState> _state;
    QMetaObject::Connection _online;
    QMetaObject::Connection _progress;
    Lifetime _lifetime;
};
