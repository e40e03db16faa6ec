#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/bulk_import_support.h"

// The publication, contributor and classification rows of the catalogue records that a bulk
// import creates, queued for one commit.
namespace shelvora::collection {

// Catalogue lookup key ("13:", "10:" or "title:" and the value) -> catalogs.id.
using CatalogLookup = std::map<std::string, std::string>;

// One record the run creates, with the groups of the first row that asked for it.
struct FastCatalogRelatedRows {
    std::string catalogKey;
    std::string catalogId;
    Json basic;
    Json publication;
    Json classification;
};

// The record that the lookup gives the new record's rows: under its catalogue key, else its
// ISBN-10, ISBN-13 and title key worked out again from its groups.
std::optional<std::string> fastImportCatalogIdForRelatedRow(const FastCatalogRelatedRows& record,
                                                            const CatalogLookup& lookup);

// Queues the related rows of each record as plain inserts.
void fastImportQueueCatalogRelatedRows(QueuedWrites& batch, const std::vector<FastCatalogRelatedRows>& records,
                                       const std::string& now);

}  // namespace shelvora::collection
