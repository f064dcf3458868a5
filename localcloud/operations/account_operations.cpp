/*
 * Connects the account operations to the dispatcher and keeps each user's profile as one JSON
 * record in a table keyed by owner. Profile calls compare the id they were sent with the caller's
 * identity, then read the stored record, merge the permitted fields into it and write it back
 * whole. Deletion works through the profile, the other owned rows and the pool user in that order.
 * The handlers share the pool, the profile store and the guest sessions through shared pointers,
 * and some also hold the cloud by reference, so the cloud must outlive them.
 */
#include "localcloud/operations/account_operations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include "localcloud/guest_sessions.h"
#include "localcloud/local_cloud.h"
#include "localcloud/user_pool/user_pool.h"

using namespace Qt::StringLiterals;

namespace localcloud {
namespace {

// The fields a client may set. save copies only these from the input, so an unknown key is dropped
// without an error, and a new profile field has to be added here before it is stored.
const QStringList &profileFields() {
    static const QStringList kFields = {
        u"nickname"_s,        u"avatarId"_s,         u"ageGroup"_s,
        u"gender"_s,          u"nativeLanguage"_s,   u"profession"_s,
        u"interests"_s,       u"hobbies"_s,          u"learningObjectives"_s,
        u"motivation"_s,      u"preferredTopics"_s,  u"dailyGoalMinutes"_s,
        u"correctionStyle"_s, u"tutorPersonality"_s, u"onboardingCompleted"_s,
    };
    return kFields;
}

QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Carries DynamoDB's error type for a failed condition, so a client can tell a create that found a
// record, or an update that found none, from other errors.
OperationFailure conditionFailedAccountOperations() {
    return OperationFailure(u"The conditional request failed"_s,
                            u"DynamoDB:ConditionalCheckFailedException"_s);
}

class ProfileStore final {
public:
    explicit ProfileStore(LocalCloud &cloud) : _cloud(cloud) {}

    // Nothing means that the owner has no row. Stored text that is not a JSON object comes back as
    // an empty object, which still counts as an existing profile.
    std::optional<QJsonObject> read(const QString &owner) {
        auto row = _cloud.store().database().prepare(
            "SELECT record FROM account_user_profiles WHERE owner = ?");
        row.bind(1, owner);
        if (!row.step()) return std::nullopt;
        return QJsonDocument::fromJson(row.text(0).toUtf8()).object();
    }
    // Inserts or replaces the full record. Fields missing from it are lost, so callers pass the
    // merged record and not just the changes.
    void write(const QString &owner, const QJsonObject &record) {
        _cloud.store()
            .database()
            .prepare(
                "INSERT INTO account_user_profiles (owner, record) VALUES (?, ?)"
                " ON CONFLICT(owner) DO UPDATE SET record = excluded.record")
            .bind(1, owner)
            .bind(2, compact(record))
            .run();
    }
    int remove(const QString &owner) {
        SqliteDatabase &db = _cloud.store().database();
        db.prepare("DELETE FROM account_user_profiles WHERE owner = ?").bind(1, owner).run();
        // The count belongs to the latest statement on the connection, so it is read before
        // anything else runs. It is 0 or 1, as owner is the primary key.
        return db.changes();
    }

private:
    LocalCloud &_cloud;
};

// Removes every row the owner holds in any table of the store that keys rows by "owner",
// so the records of operation groups added later go with the account too. The table names
// are the store's own; the owner is bound.
int eraseOwnedRecords(SqliteDatabase &db, const QString &owner) {
    QStringList tables;
    {
        // Joining each table with its columns gives one row per column, and the filter keeps the
        // tables with one named "owner". The names are gathered first, so the listing is finished
        // before the deletes begin.
        auto list = db.prepare(
            "SELECT m.name FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS c"
            " WHERE m.type = 'table' AND c.name = 'owner' ORDER BY m.name");
        while (list.step()) tables.append(list.text(0));
    }
    int removed = 0;
    // The commit comes after the last delete, so a failure in any table skips it and the deletes
    // stand or fall together.
    SqliteTransaction transaction(db);
    for (const QString &table : std::as_const(tables)) {
        QString quoted = table;
        // A table name cannot be bound as a parameter, so it is quoted, with inner quotes doubled:
        // a"b becomes "a""b".
        quoted.replace(u'"', u"\"\""_s);
        const QByteArray sql = "DELETE FROM \"" + quoted.toUtf8() + "\" WHERE owner = ?";
        db.prepare(sql.constData()).bind(1, owner).run();
        removed += db.changes();
    }
    transaction.commit();
    return removed;
}

// The owner comes from the verified token; a record id naming someone else is refused.
QString ownerOfAccountOperations(const GraphQLCall &call, const QString &id, QStringView field,
                                 QStringView type) {
    // A call without an identity is refused too. A missing id reads as empty text and goes through
    // the same comparison.
    if (!call.identity || id != call.identity->sub)
        throw OperationFailure::unauthorized(field, type);
    return call.identity->sub;
}

}  // namespace

void registerAccountOperations(LocalCloud &cloud) {
    const std::shared_ptr<UserPool> pool = installUserPool(cloud);
    cloud.store().ensureSchema(u"account_v1",
                               "CREATE TABLE account_user_profiles ("
                               " owner TEXT PRIMARY KEY,"
                               " record TEXT NOT NULL)");
    auto profiles = std::make_shared<ProfileStore>(cloud);
    GraphQLDispatcher &dispatcher = cloud.dispatcher();

    dispatcher.registerOperation(u"GetUserProfile"_s, {}, [profiles](const GraphQLCall &call) {
        const QString owner = ownerOfAccountOperations(call, call.variables.value(u"id").toString(),
                                                       u"getUserProfile", u"Query");
        const auto record = profiles->read(owner);
        // A user without a profile gets a null value and not an error, so a client can tell that
        // it has to create one.
        return OperationResult::ok(u"getUserProfile"_s,
                                   record ? QJsonValue(*record) : QJsonValue(QJsonValue::Null));
    });

    // Both profile mutations run through this one function. The flag picks the field name in the
    // answer and whether a record must be absent or present.
    const auto save = [&cloud, profiles](const GraphQLCall &call, bool creating) {
        const QJsonObject input = call.variables.value(u"input").toObject();
        const QStringView field = creating ? u"createUserProfile" : u"updateUserProfile";
        const QString owner =
            ownerOfAccountOperations(call, input.value(u"id").toString(), field, u"Mutation");
        const std::optional<QJsonObject> existing = profiles->read(owner);
        // Both sides equal means the wrong state: creating while a record exists, or updating
        // while none does.
        if (creating == existing.has_value()) throw conditionFailedAccountOperations();
        const QString now = cloud.clock().now().toUtcSecondsText();
        QJsonObject record = existing.value_or(QJsonObject{{u"id"_s, owner}});
        // A field absent from the input keeps its stored value, while an explicit null overwrites
        // it.
        for (const QString &key : profileFields())
            if (input.contains(key)) record.insert(key, input.value(key));
        // The first creation time stays, whatever a later update sends.
        if (!record.contains(u"createdAt"))
            record.insert(u"createdAt"_s, input.value(u"createdAt").toString(now));
        // The client's own time is kept if it is a text; otherwise the cloud's clock fills it in.
        record.insert(u"updatedAt"_s, input.value(u"updatedAt").toString(now));
        profiles->write(owner, record);
        return OperationResult::ok(field.toString(), record);
    };
    dispatcher.registerOperation(u"CreateUserProfile"_s, {},
                                 [save](const GraphQLCall &call) { return save(call, true); });
    dispatcher.registerOperation(u"UpdateUserProfile"_s, {},
                                 [save](const GraphQLCall &call) { return save(call, false); });

    auto guests = std::make_shared<GuestSessions>(cloud);
    // The handler takes nothing from the call, so a caller who shows only an API key can be served
    // as well.
    dispatcher.registerOperation(
        u"StartGuestSession"_s, OperationPolicy{.allowUserPool = true, .allowApiKey = true},
        [guests](const GraphQLCall &) {
            const GuestSession session = guests->issue();
            // The expiry is cut to whole seconds, so 1999 ms gives 1. The answer leaves as JSON
            // text inside a string and not as an object.
            const QJsonObject answer{
                {u"guestId"_s, session.guestId},
                {u"token"_s, session.token},
                {u"expiresAt"_s, qint64(session.expiresAt.millisecondsSinceEpoch() / 1000)}};
            return OperationResult::ok(u"startGuestSession"_s, compact(answer));
        });

    dispatcher.registerOperation(u"CheckOtherAccounts"_s, {}, [pool](const GraphQLCall &call) {
        const auto me = pool->userBySub(call.identity->sub);
        QJsonArray providers;
        // A caller the pool does not know gets the same answer as one without other accounts.
        if (me) {
            // The backend names providers in lower case ("google", "apple", "email").
            for (const PoolUser &other : pool->usersWithEmail(me->email)) {
                const QString provider = other.provider.toLower();
                // The caller's own account is skipped and each provider is named once: two further
                // "google" accounts with the same address give one entry.
                if (other.sub != me->sub && !providers.contains(provider))
                    providers.append(provider);
            }
        }
        const bool hasOthers = !providers.isEmpty();
        return OperationResult::ok(
            u"checkOtherAccounts"_s,
            QJsonObject{{u"hasOtherAccounts"_s, hasOthers},
                        {u"otherProviders"_s, providers},
                        {u"reason"_s, hasOthers ? QJsonValue(u"same_email"_s) : QJsonValue()}});
    });

    dispatcher.registerOperation(
        u"RequestAccountDeletion"_s, {}, [&cloud, pool, profiles](const GraphQLCall &call) {
            const QString owner = call.identity->sub;
            // The profile goes first because its table has an owner column too: the sweep below
            // would remove the row and leave this count at 0. The "records" figure therefore
            // excludes the profile.
            const int profileRows = profiles->remove(owner);
            const int records = eraseOwnedRecords(cloud.store().database(), owner);
            // The pool user goes last, so if erasing the records throws, the user is still there
            // and the request can be repeated.
            const bool poolUser = pool->deleteUser(owner);
            const QJsonObject report{
                {u"requestId"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                {u"status"_s, u"COMPLETED"_s},
                {u"completedAt"_s, cloud.clock().now().toUtcSecondsText()},
                {u"deletedCounts"_s, QJsonObject{{u"userProfiles"_s, profileRows},
                                                 {u"records"_s, records},
                                                 {u"userPoolUsers"_s, poolUser ? 1 : 0}}},
                {u"warnings"_s, QJsonArray{}}};
            return OperationResult::ok(u"requestAccountDeletion"_s, compact(report));
        });
}

}  // namespace localcloud
