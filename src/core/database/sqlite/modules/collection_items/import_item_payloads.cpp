#include "core/database/sqlite/modules/collection_items/import_item_payloads.h"

#include <algorithm>
#include <string>

namespace shelvora::collection {

void ensureImportItemPayloads(sqlite::Connection& db) {
    sqlite::Savepoint savepoint(db, "import_item_payloads");
    db.execute(std::string("CREATE TABLE IF NOT EXISTS ") + kImportItemPayloadsTable +
               " (collection_import_job_id TEXT NOT NULL, row_number INTEGER NOT NULL, payload_json TEXT NOT NULL, "
               "PRIMARY KEY (collection_import_job_id, row_number)) WITHOUT ROWID");
    if (db.tableExists("collection_import_job_items")) {
        const auto columns = db.columnNames("collection_import_job_items");
        if (std::find(columns.begin(), columns.end(), "payload_json") != columns.end()) {
            db.execute(std::string("INSERT OR IGNORE INTO ") + kImportItemPayloadsTable +
                       " (collection_import_job_id, row_number, payload_json) SELECT collection_import_job_id, "
                       "row_number, payload_json FROM collection_import_job_items ORDER BY collection_import_job_id, "
                       "row_number");
            db.execute("ALTER TABLE collection_import_job_items DROP COLUMN payload_json");
        }
    }
    savepoint.release();
}

void insertImportItemPayload(sqlite::Connection& db, const std::string& jobId, long long rowNumber,
                             const std::string& payloadJson) {
    db.execute(std::string("INSERT INTO ") + kImportItemPayloadsTable +
                   " (collection_import_job_id, row_number, payload_json) VALUES (?, ?, ?)",
               {jobId, rowNumber, payloadJson});
}

}  // namespace shelvora::collection
