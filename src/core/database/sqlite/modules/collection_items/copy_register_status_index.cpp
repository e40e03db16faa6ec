#include "core/database/sqlite/modules/collection_items/copy_register_status_index.h"

#include <string>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_index_statistics.h"

namespace shelvora::collection {

namespace {

// Only numbered copies, as in the register's default order index: a copy the register does
// not list (the import leaves copies unnumbered until the library numbers them) costs nothing.
void ensureRegisterIndex(sqlite::Connection& db, const char* name, const char* column) {
    if (!db.tableExists("copies")) return;
    sqlite::createIndexWithStatistics(db, name,
                                      "copies(tenant_id, " + std::string(column) +
                                          ", accession_number, library_id) WHERE deleted_at IS NULL AND "
                                          "accession_number <> ''");
}

}  // namespace

void ensureCopyRegisterStatusIndex(sqlite::Connection& db) { ensureRegisterIndex(db, kRegisterStatusIndex, "status"); }

void ensureCopyRegisterCreatedIndex(sqlite::Connection& db) {
    ensureRegisterIndex(db, kRegisterCreatedIndex, "created_at");
}

}  // namespace shelvora::collection
