/*
 * Issues guest ids with secret tokens and checks such pairs later against one SQLite table.
 * issue() stores the SHA-256 of the token as hex and hands the token itself back in the returned
 * session, so the table alone cannot give it out again. check() hashes the presented token the
 * same way and compares the two hashes. Both take the time from the cloud's clock, and expiry is
 * kept in microseconds since the epoch.
 */
#include "localcloud/guest_sessions.h"

#include <QCryptographicHash>

#include "localcloud/local_cloud.h"
#include "localcloud/secrets.h"

namespace localcloud {
namespace {

QByteArray tokenHashGuestSessions(const QString &token) {
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

}  // namespace

GuestSessions::GuestSessions(LocalCloud &cloud) : _cloud(cloud) {
    _cloud.store().ensureSchema(u"guest_sessions_v1",
                                "CREATE TABLE guest_sessions ("
                                " guest_id TEXT PRIMARY KEY NOT NULL,"
                                " token_hash TEXT NOT NULL,"
                                " expires_at INTEGER NOT NULL);");
}

GuestSession GuestSessions::issue(std::chrono::seconds lifetime) {
    GuestSession session{u"guest-" + randomHex(16), u"gt-" + randomHex(32),
                         _cloud.clock().now().toUtc().addSeconds(lifetime.count())};
    _cloud.store()
        .database()
        .prepare("INSERT INTO guest_sessions (guest_id, token_hash, expires_at) VALUES (?, ?, ?)")
        .bind(1, session.guestId)
        .bind(2, QString::fromLatin1(tokenHashGuestSessions(session.token)))
        .bind(3, session.expiresAt.microsecondsSinceEpoch())
        .run();
    return session;
}

bool GuestSessions::check(const QString &guestId, const QString &token) const {
    if (guestId.isEmpty() || token.isEmpty()) return false;
    SqliteStatement query = _cloud.store().database().prepare(
        "SELECT token_hash, expires_at FROM guest_sessions WHERE guest_id = ?");
    query.bind(1, guestId);
    // The id is the primary key, so there is one row or none; an unknown id fails here.
    if (!query.step()) return false;
    const bool matches =
        constantTimeEquals(query.text(0).toLatin1(), tokenHashGuestSessions(token));
    // Strictly later than now: a session whose expiry equals the current microsecond is over.
    const bool current = query.integer(1) > _cloud.clock().now().microsecondsSinceEpoch();
    return matches && current;
}

}  // namespace localcloud
