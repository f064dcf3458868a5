#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "core/date_time.h"

class GraphQLClient;

// One learner's request for more AI credit, as the administrators list it.
struct CreditRequestSummary {
    QString userId;
    DateTime requestedAt = DateTime::utc(1970, 1, 1);
    std::optional<QString> email;
    std::optional<QString> platform;
    std::optional<QString> reason;
    QString status = QStringLiteral("pending");

    // A member of the wrong JSON type raises FormatException; a time that cannot be read is
    // the start of 1970.
    [[nodiscard]] static CreditRequestSummary fromJson(const QJsonObject &json);
    bool operator==(const CreditRequestSummary &) const = default;
};

// At most this many requests are listed: the first page the backend answers.
inline constexpr int kCreditRequestListLimit = 500;

// The list's order: newest first.
void sortNewestFirst(QList<CreditRequestSummary> &requests);

// The administrators' side of the credit requests. Raises every failure.
class ICreditRequestAdminRepository {
public:
    virtual ~ICreditRequestAdminRepository() = default;
    virtual QCoro::Task<QList<CreditRequestSummary>> listRequests() = 0;
    virtual QCoro::Task<> grantCredit(QString userId, int tier) = 0;
};

class AmplifyCreditRequestAdminRepository final : public ICreditRequestAdminRepository {
public:
    static const QString kListCreditRequestsDocument;
    static const QString kGrantCreditTierDocument;

    explicit AmplifyCreditRequestAdminRepository(GraphQLClient &client) : _client(client) {}
    QCoro::Task<QList<CreditRequestSummary>> listRequests() override;
    QCoro::Task<> grantCredit(QString userId, int tier) override;

    // The listing's data as requests, newest first, at most kCreditRequestListLimit.
    [[nodiscard]] static QList<CreditRequestSummary> readListing(const QJsonValue &root);

private:
    GraphQLClient &_client;
};
