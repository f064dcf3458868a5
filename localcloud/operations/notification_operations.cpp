/*
 * Keeps one row of notification settings per owner: the whole variables text of the latest call,
 * stored unparsed with its time, and answers true once the row is written.
 */
#include "localcloud/operations/notification_operations.h"

#include <QJsonDocument>

#include "localcloud/local_cloud.h"

using namespace Qt::StringLiterals;

namespace localcloud {

void registerNotificationOperations(LocalCloud &cloud) {
    cloud.store().ensureSchema(u"notification_devices_v1",
                               "CREATE TABLE notification_devices ("
                               " owner TEXT PRIMARY KEY,"
                               " preferences TEXT NOT NULL,"
                               " updated_at INTEGER NOT NULL)");
    cloud.dispatcher().registerOperation(
        u"RegisterNotificationDevice"_s, {}, [&cloud](const GraphQLCall &call) {
            const QString platform = call.variables.value(u"platform").toString();
            // toString gives an empty text for a missing, null or non-text platform, so this one
            // test refuses all of them before the store is touched.
            if (platform.isEmpty())
                return OperationResult::error(u"platform is required"_s, u"ValidationError"_s);
            // The owner is the primary key, so a repeated registration updates the existing row
            // instead of failing, and the later preferences replace the earlier ones.
            auto statement = cloud.store().database().prepare(
                "INSERT INTO notification_devices (owner, preferences, updated_at) VALUES (?, ?, ?)"
                " ON CONFLICT(owner) DO UPDATE SET preferences = excluded.preferences,"
                " updated_at = excluded.updated_at");
            statement.bind(1, call.identity->sub)
                .bind(2, QString::fromUtf8(call.variablesText))
                .bind(3, cloud.clock().now().millisecondsSinceEpoch())
                .run();
            return OperationResult::ok(u"registerNotificationDevice"_s, true);
        });
}

}  // namespace localcloud
