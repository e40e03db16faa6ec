#pragma once

#include "core/database/sqlite/sqlite_connection.h"

// The payload of each staged import row, kept exactly as appended in a table of its own beside the
// row (its job and row number as the key). Processing claims each row, then writes its result:
// with the payload beside it, those writes rewrite small rows only.
namespace shelvora::collection {

inline constexpr const char* kImportItemPayloadsTable = "collection_import_job_item_payloads";
// The row's payload as the column "payload_json", for a select list over collection_import_job_items.
inline constexpr const char* kImportItemPayloadColumn =
    "(SELECT p.payload_json FROM collection_import_job_item_payloads p "
    "WHERE p.collection_import_job_id = collection_import_job_items.collection_import_job_id "
    "AND p.row_number = collection_import_job_items.row_number) AS payload_json";

// Creates the payload table when it is missing; when the import rows table still holds its
// payloads in a column of its own (an older store), moves them into the payload table and drops
// that column. All or nothing.
void ensureImportItemPayloads(sqlite::Connection& db);

// Stores the payload of one appended row.
void insertImportItemPayload(sqlite::Connection& db, const std::string& jobId, long long rowNumber,
                             const std::string& payloadJson);

}  // namespace shelvora::collection
