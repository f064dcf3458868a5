#pragma once

namespace localcloud {

class LocalCloud;

// RegisterNotificationDevice: the learner's reminder preferences, one row per owner.
void registerNotificationOperations(LocalCloud &cloud);

}  // namespace localcloud
