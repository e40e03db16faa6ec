#pragma once

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::data_quality {

// Earlier stores kept a finding's key unique on the findings table itself, an index in the keys'
// random hash order that removing a scan had to take apart page by page. Here the keys move to
// data_quality_finding_keys and the findings are rebuilt without that constraint, every finding
// kept with its id and the id sequence kept, so that no id is handed out again. Does nothing on a
// store that has no such constraint. The engine does not enforce foreign keys on this
// connection, so dropping the findings for their rebuild leaves their entries alone.
void ensureQualityFindingKeys(sqlite::Connection& db);

}  // namespace shelvora::data_quality
