#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_batch_actions.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/errors/errors.h"

namespace shelvora::testing {

// One organization with libraries L1 and L2, a library of another organization (L9), and two
// titles: "Dune" held by L1 (LC1) and "Emma" held by L1 (LC2, a periodical); copies are written
// through the store's own copy write so that their identifier history is real.
class BatchStoreTest : public CollectionStoreTest {
protected:
    using Json = collection::Json;
    static constexpr const char* kTenant = "local-organization";

    BatchStoreTest() {
        addLibrary("L1", kTenant, "Main", "2026-01-01T00:00:00Z", 1);
        addLibrary("L2", kTenant, "Branch", "2026-01-02T00:00:00Z");
        addLibrary("L9", "other-org", "Elsewhere", "2026-01-03T00:00:00Z");
        addRecord("C1", "TC1", "LC1", "L1", "Dune", "book");
        addRecord("C2", "TC2", "LC2", "L1", "Emma", "periodical");
    }

    void addRecord(const std::string& catalogId, const std::string& tenantCatalogId, const std::string& libraryCatalogId,
                   const std::string& library, const std::string& title, const std::string& materialType) {
        if (!row("SELECT id FROM catalogs WHERE id = ?", {catalogId})) {
            exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
                 {catalogId, catalogId, title, "2026-01-01T00:00:00Z", "2026-01-01T00:00:00Z"});
        }
        if (!row("SELECT id FROM tenant_catalogs WHERE id = ?", {tenantCatalogId})) {
            exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key, "
                 "local_metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 {tenantCatalogId, tenantCatalogId, kTenant, catalogId, materialType,
                  Json{{"dataFields", {{"basic", {{"title", title}}}}}}.dump(), "2026-01-01T00:00:00Z",
                  "2026-01-01T00:00:00Z"});
        }
        addLibraryCatalog(libraryCatalogId, library, catalogId, tenantCatalogId, materialType);
    }
    void addLibraryCatalog(const std::string& id, const std::string& library, const std::string& catalogId,
                           const std::string& tenantCatalogId, const std::string& materialType = "book") {
        exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, "
             "catalog_id, material_type_key, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, id, kTenant, library, tenantCatalogId, catalogId, materialType, "2026-01-01T00:00:00Z",
              "2026-01-01T00:00:00Z"});
    }

    // Writes one live copy of a library catalogue (the library taken from it) and refreshes its
    // derived rows. fields are laid over the copy row.
    std::string addCopy(const std::string& libraryCatalogId, const std::string& copyId, const std::string& accession,
                        Json fields = Json::object()) {
        const auto library = row("SELECT library_id FROM library_catalogs WHERE id = ?", {libraryCatalogId})
                                 ->at("library_id")
                                 .get<std::string>();
        Json copy = {{"copyId", copyId}, {"accessionNumber", accession}, {"status", "Available"}};
        for (const auto& [key, value] : fields.items()) copy[key] = value;
        inTransaction([&](sqlite::Connection& db) {
            collection::writeCopyRow(db, kTenant, library, libraryCatalogId, copy, std::nullopt, std::nullopt,
                                     "copy_rows_save");
            collection::refreshLibraryCatalogDerivedData(db, libraryCatalogId);
        });
        // Creation times one second apart keep the batch order stable.
        const int second = ++_copySeconds;
        exec("UPDATE copies SET created_at = ? WHERE id = ?",
             {"2026-02-01T00:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + "Z", copyId});
        return copyId;
    }
    void softDeleteCopy(const std::string& copyId) {
        exec("UPDATE copies SET deleted_at = '2026-03-01T00:00:00Z', deleted_by = 'U1' WHERE id = ?", {copyId});
        exec("UPDATE copy_identifiers SET is_current = 0, current_lookup_key = NULL, removed_at = "
             "'2026-03-01T00:00:00Z', reason = 'gone' WHERE copy_id = ?",
             {copyId});
    }

    // A circulation transaction of a copy in its own library (closedAt null: still open).
    void addCirculation(const std::string& id, const std::string& copyId, const std::string& type,
                        const std::string& status, const sqlite::Value& closedAt = nullptr) {
        const auto copy = *row("SELECT library_id, copy_uuid FROM copies WHERE id = ?", {copyId});
        const auto library = copy.at("library_id").get<std::string>();
        const bool holdsKey = closedAt.isNull() && (type == "issue" || type == "renewal");
        exec("INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, "
             "copy_id, copy_uuid, transaction_type, status, active_copy_lookup_key, closed_at, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '2026-01-05T00:00:00Z', '2026-01-05T00:00:00Z')",
             {id, id, kTenant, library, copyId, copy.at("copy_uuid").get<std::string>(), type, status,
              holdsKey ? sqlite::Value(std::string(kTenant) + ":" + library + ":" + copyId) : sqlite::Value(),
              closedAt});
    }
    void addRelation(const std::string& id, const std::string& parent, const std::string& child) {
        exec("INSERT INTO copy_relations (id, copy_relation_uuid, tenant_id, library_id, parent_copy_id, "
             "parent_copy_uuid, child_copy_id, child_copy_uuid, relation_type, active_lookup_key, is_active, "
             "created_at, updated_at) VALUES (?, ?, ?, 'L1', ?, ?, ?, ?, 'replacement_for', ?, 1, "
             "'2026-01-05T00:00:00Z', '2026-01-05T00:00:00Z')",
             {id, id, kTenant, parent, parent, child, child,
              std::string(kTenant) + ":L1:replacement_for:" + parent + ":" + child});
    }

    collection::CopyBatchRequest request(const std::string& action, std::vector<std::string> ids,
                                         Json criteria = Json::object()) {
        collection::CopyBatchRequest r;
        r.tenantId = kTenant;
        r.action = action;
        r.copyIds = std::move(ids);
        r.criteria = std::move(criteria);
        return r;
    }
    collection::CopyBatchActions actions() { return collection::CopyBatchActions(store(), collectionItems().schema()); }
    Json run(const collection::CopyBatchRequest& r) { return actions().batchCollectionCopyRows(r); }

    std::vector<std::string> eventTypes(const std::string& copyId) {
        std::vector<std::string> types;
        for (const auto& r : rows("SELECT event_type FROM copy_events WHERE copy_id = ? ORDER BY rowid", {copyId})) {
            types.push_back(r.at("event_type").get<std::string>());
        }
        return types;
    }
    static std::vector<std::string> copyIdsOf(const Json& result) {
        std::vector<std::string> ids;
        for (const auto& copy : result.at("copies")) ids.push_back(copy.at("copyId").get<std::string>());
        return ids;
    }

    const std::vector<std::string> kCatalogueTables = {
        "catalogs",         "tenant_catalogs", "library_catalogs", "copies",
        "copy_identifiers", "copy_events",     "copy_batches",     "copy_relations",
        "library_catalog_copy_summary",        "copy_search_index"};

private:
    int _copySeconds = 0;
};

}  // namespace shelvora::testing
