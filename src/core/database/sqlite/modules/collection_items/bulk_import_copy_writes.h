#pragma once

#include <string>

#include "core/database/sqlite/modules/collection_items/bulk_import_support.h"

// The rows a new copy of a bulk import brings along, queued on the copies' batch: its "created"
// event and its current identifiers.
namespace shelvora::collection {

inline constexpr const char* kBulkImportBatchType = "copy_rows_import";

// copy: the copies row as written (column name -> value); metadata: the map its
// "copy_metadata_json" text was written from.
void fastImportQueueCopyEvent(QueuedWrites& batch, const Json& copy, const Json& metadata, const std::string& actor,
                              const std::string& copyBatchId, const std::string& now);
// One insert-or-ignore per identifier type with a value: a value already current in the library
// for another copy leaves no row.
void fastImportQueueIdentifiers(QueuedWrites& batch, const Json& copy, const std::string& actor,
                                const std::string& copyBatchId, const std::string& now);

}  // namespace shelvora::collection
