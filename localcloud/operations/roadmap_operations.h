#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace localcloud {

class CloudStore;
class LocalCloud;
struct GraphQLCall;

// Test hooks of the roadmap group (POST /__test/<name>, with --test-hooks only):
// - "roadmapJobs": how content jobs go. {"scripts": {"scenario"|"listening"|"reading":
//   [status, ...]}} gives a kind of content the statuses it shows after 0, 1, 2, ... polls of
//   its job (the last one stays; "READY" names the content, "FAILED" fails it with the
//   "failureMessage" given here, null for none); {"pollsUntilReady": n} makes every kind ready
//   after n polls (0: when first ensured); while {"fail": true} is on, jobs ensured or polled
//   fail as a whole. By default the scenario is ready after 2 polls, the reading after 2 and
//   the listening after 3; listening and reading fail for a language without sessions.
// - "roadmapNodesEncodedTwice" {"on": bool}: answer "nodes" as the JSON text of its JSON text.
// - "roadmapRouteVersion" {"roadmapId": id, "routeVersion": n}: the backend re-planning a
//   route; answers {"found": bool}.
inline constexpr QStringView kRoadmapJobsHook = u"roadmapJobs";
inline constexpr QStringView kRoadmapNodesEncodedTwiceHook = u"roadmapNodesEncodedTwice";
inline constexpr QStringView kRoadmapRouteVersionHook = u"roadmapRouteVersion";

// The roadmap records, their node and satellite progress and the content-generation jobs.
// Records belong to the identity of the verified token: a call that names another user's
// record is refused with "Unauthorized", "Not Authorized to access <field> on type <Type>",
// and lists only ever hold the caller's own records.
void registerRoadmapOperations(LocalCloud &cloud);

// The learned language and the level of a roadmap, as the texts its record holds (empty for a
// field it lacks).
struct RoadmapLanguageAndLevel {
    QString language;
    QString level;
};

// The learned language and the level of the roadmap with the id, as its record held them when
// last written; none when there is no such record, it is not JSON, or the store holds no
// roadmaps.
std::optional<RoadmapLanguageAndLevel> roadmapLanguageAndLevel(CloudStore &store,
                                                               const QString &roadmapId);

// A content id made by a roadmap's content job ("<kind>-<roadmap id>-<n>") takes its
// language and level from that roadmap, so reaching it reaches the roadmap: a caller who
// does not own the roadmap is refused as a read of it would be (OperationFailure
// "Unauthorized" for `field` on type Query). Any other id passes.
void checkRoadmapContentOwner(CloudStore &store, const QString &contentId, const GraphQLCall &call,
                              QStringView field);

}  // namespace localcloud
