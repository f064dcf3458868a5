#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// A player of the named sound assets under "res/sounds/".
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts the asset from its beginning, replacing the sound that plays; completes once
    // playback has started and raises when it cannot start.
    virtual QCoro::Task<> play(QString assetName) = 0;
    virtual QCoro::Task<> dispose() = 0;
};
