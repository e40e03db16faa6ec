#include "core/database/sqlite/modules/collection_items/copy_register_status_index.h"

#include <string>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_index_statistics.h"

namespace shelvora::collection {

void ensureCopyRegisterStatusIndex(sqlite::Connection& db) {
    if (!db.tableExists("copies")) return;
    // Only numbered copies, as in the register's default order index: a copy the register does
    // not list (the import leaves copies unnumbered until the library numbers them) costs nothing.
    const std::string live = " WHERE deleted_at IS NULL AND accession_number <> ''";
    sqlite::createIndexWithStatistics(db, kRegisterStatusIndex,
                                      "copies(tenant_id, status, accession_number, library_id)" + live);
}

}  // namespace shelvora::collection
