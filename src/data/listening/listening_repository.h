#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "domain/listening_session.h"

// Listening content: sessions by id and the audio of their sections.
class IListeningRepository {
public:
    virtual ~IListeningRepository() = default;
    // None when the session cannot be had; raises only when the cache lookup itself fails.
    virtual QCoro::Task<std::optional<ListeningSession>> getSessionById(QString id) = 0;
    // The audio bytes of a section's audio key, or none; never raises.
    virtual QCoro::Task<std::optional<QByteArray>> fetchAudio(QString key) = 0;
    virtual QCoro::Task<> clearCache() = 0;
};
