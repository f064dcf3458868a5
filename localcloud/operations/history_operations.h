#pragma once

namespace localcloud {

class LocalCloud;

// ListHistories (also sent as ListHistoryForDedupe), CreateHistory and DeleteHistory over
// the signed-in owner's entries only.
void registerHistoryOperations(LocalCloud &cloud);

}  // namespace localcloud
