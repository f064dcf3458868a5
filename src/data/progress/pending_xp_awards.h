#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>

#include "data/progress/progress_repository.h"

class AppDatabase;

// One XP award that never reached the backend, with the learner's local day it was earned on.
struct PendingXpAward {
    std::int64_t id = 0;  // the store's; 0 before it is stored (add then picks one)
    QString action;
    QString targetLanguage;
    AwardXpOptions options;  // clientLocalDate always set

    bool operator==(const PendingXpAward &) const = default;
};

// The awards kept until the backend answers, oldest first. Raises what its store raises.
class IPendingXpAwards {
public:
    virtual ~IPendingXpAwards() = default;
    virtual QCoro::Task<> add(PendingXpAward award) = 0;
    [[nodiscard]] virtual QCoro::Task<QList<PendingXpAward>> all() = 0;
    virtual QCoro::Task<> remove(std::int64_t id) = 0;
};

// In the owner's local database, so the awards stay with the learner who earned them.
class LocalPendingXpAwards final : public IPendingXpAwards {
public:
    explicit LocalPendingXpAwards(AppDatabase &database) : _database(database) {}

    QCoro::Task<> add(PendingXpAward award) override;
    [[nodiscard]] QCoro::Task<QList<PendingXpAward>> all() override;
    QCoro::Task<> remove(std::int64_t id) override;

private:
    AppDatabase &_database;
};
