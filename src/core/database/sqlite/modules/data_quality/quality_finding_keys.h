#pragma once

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::data_quality {

// A finding's key lives in data_quality_finding_keys alone. Earlier stores kept it on the findings
// too: first unique on the findings table itself, an index in the keys' random hash order that
// removing a scan had to take apart page by page, and later as a copy of the key hash on every
// finding, a third of the findings' pages. Here the keys of the first kind move to
// data_quality_finding_keys and the findings of either kind are rebuilt without them, every
// finding kept with its id and the id sequence kept, so that no id is handed out again. Does
// nothing on a store whose findings hold no key. The engine does not enforce foreign keys on this
// connection, so dropping the findings for their rebuild leaves their entries alone.
void ensureQualityFindingKeys(sqlite::Connection& db);

}  // namespace shelvora::data_quality
