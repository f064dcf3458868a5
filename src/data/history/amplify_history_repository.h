/*
 * Declares the cloud-backed history store, whose two coroutines share one client, one source of
 * identity and one clock. The static helpers need no instance: itemFromCloud maps an entry and
 * duplicateKey then decides which entries loadHistory treats as repeats.
 */
#pragma once

#include <QJsonObject>

#include "core/clock.h"
#include "core/lifetime.h"
#include "data/history/history_repository.h"

class CurrentUser;
class GraphQLClient;

class AmplifyHistoryRepository final : public IHistoryRepository {
public:
    // The arguments are kept as references, so they must outlive the repository and its running
    // coroutines.
    AmplifyHistoryRepository(GraphQLClient &client, CurrentUser &currentUser,
                             const Clock &clock = SystemClock::instance())
        : _client(client), _currentUser(currentUser), _clock(clock) {}

    QCoro::Task<QList<HistoryItem>> loadHistory(QString targetLanguage) override;
    QCoro::Task<> saveToHistory(HistoryItem item) override;

    // "targetLang|cefrLevel|topic", or the name in place of a null topic.
    [[nodiscard]] static QString duplicateKey(const HistoryItem &item);
    // Throws FormatException when the entry breaks the mapping rules.
    [[nodiscard]] static HistoryItem itemFromCloud(const QJsonObject &entry);

    static const QString kListHistoriesDocument;
    static const QString kListHistoryForDedupeDocument;
    static const QString kDeleteHistoryDocument;
    static const QString kCreateHistoryDocument;

private:
    GraphQLClient &_client;
    CurrentUser &_currentUser;
    const Clock &_clock;
    Lifetime _lifetime;
};
