#include "core/database/sqlite/modules/collection_items/import_error_flag.h"

#include <algorithm>
#include <string>

#include "core/database/sqlite/modules/collection_items/import_item_payloads.h"
#include "core/database/sqlite/sqlite_index_statistics.h"

namespace shelvora::collection {

namespace {
constexpr const char* kIndex = "idx_collection_import_items_job_errors_lookup";
}  // namespace

void ensureImportErrorFlag(sqlite::Connection& db) {
    if (!db.tableExists("collection_import_job_items")) return;
    const auto columns = db.columnNames("collection_import_job_items");
    const bool hasColumn = std::find(columns.begin(), columns.end(), kImportErrorFlagColumn) != columns.end();
    if (hasColumn && db.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {kIndex})) return;

    sqlite::Savepoint savepoint(db, "import_error_flag");
    if (!hasColumn) {
        db.execute(std::string("ALTER TABLE collection_import_job_items ADD COLUMN ") + kImportErrorFlagColumn +
                   " INTEGER NOT NULL DEFAULT 0");
        ensureImportItemPayloads(db);
        db.execute(std::string("UPDATE collection_import_job_items SET ") + kImportErrorFlagColumn +
                   " = 1 WHERE EXISTS (SELECT 1 FROM " + kImportItemPayloadsTable +
                   " p WHERE p.collection_import_job_id = collection_import_job_items.collection_import_job_id AND "
                   "p.row_number = collection_import_job_items.row_number AND json_valid(p.payload_json) AND "
                   "json_type(p.payload_json, '$.importErrors') = 'array' AND "
                   "json_array_length(p.payload_json, '$.importErrors') > 0)");
    }
    sqlite::createIndexWithStatistics(db, kIndex,
                                      std::string("collection_import_job_items (collection_import_job_id, row_number) "
                                                  "WHERE ") +
                                          kImportErrorRowCondition);
    savepoint.release();
}

}  // namespace shelvora::collection
