#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "domain/history_item.h"

// The learner's opened lesson scenarios in the cloud, one entry per scenario.
class IHistoryRepository {
public:
    virtual ~IHistoryRepository() = default;
    // Newest first, one per language, level and topic; empty on any failure and when
    // nobody is signed in.
    virtual QCoro::Task<QList<HistoryItem>> loadHistory(QString targetLanguage) = 0;
    // Never raises; the item's id, userId and createdAt are ignored.
    virtual QCoro::Task<> saveToHistory(HistoryItem item) = 0;
};
