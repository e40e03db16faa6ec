#pragma once

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::data_quality {

// Earlier stores kept a finding's records in a table of their own row ids, beside a unique index
// on (finding, entity key): removing a scan took each record out of both, the table in the
// scattered order the records were staged in. Here the records are rebuilt keyed by finding and
// entity key, every record kept with its id, so that its finding's order of staging still holds.
// Does nothing on a store whose records are keyed so already.
void ensureQualityEntryKeys(sqlite::Connection& db);

}  // namespace shelvora::data_quality
