#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_table_save.h"
#include "core/database/sqlite/modules/collection_items/library_catalog_ids.h"
#include "core/errors/errors.h"
#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"

namespace shelvora::testing {

// One organization with two libraries and one catalogue record held by library L1 ("LC1"), plus
// a library of another organization; helpers to seed and to run copy-table saves.
class CopyTableStoreTest : public CollectionStoreTest {
protected:
    static constexpr const char* kTenant = "local-organization";

    CopyTableStoreTest() {
        addLibrary("L1", kTenant, "Main", "2026-01-01T00:00:00Z", 1);
        addLibrary("L2", kTenant, "Branch", "2026-01-02T00:00:00Z");
        addLibrary("L9", "other-org", "Elsewhere", "2026-01-03T00:00:00Z");
        addCatalog("C1", "Dune");
        addTenantCatalog("TC1", kTenant, "C1", R"({"materialTypeName":"Book","dataFields":{"basic":{"title":"Dune"}}})");
        addLibraryCatalog("LC1", kTenant, "L1", "C1", "TC1",
                          R"({"materialTypeName":"Book","copyCount":0,"dataFields":{"basic":{"title":"Dune"}},)"
                          R"("barcodeSettings":{"mode":"manual"},"copyFields":{"language":"en"}})");
    }

    void addCatalog(const std::string& id, const std::string& title) {
        exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
             {id, id, title, "2026-01-01T00:00:00Z", "2026-01-01T00:00:00Z"});
    }
    void addTenantCatalog(const std::string& id, const std::string& tenant, const std::string& catalogId,
                          const std::string& metadata, const sqlite::Value& detachedAt = nullptr,
                          const std::string& materialTypeKey = "book") {
        exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key, "
             "local_metadata_json, detached_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, id, tenant, catalogId, materialTypeKey, metadata, detachedAt, "2026-01-01T00:00:00Z",
              "2026-01-01T00:00:00Z"});
    }
    void addLibraryCatalog(const std::string& id, const std::string& tenant, const std::string& library,
                           const std::string& catalogId, const sqlite::Value& tenantCatalogId,
                           const std::string& metadata, const sqlite::Value& deletedAt = nullptr) {
        exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, "
             "catalog_id, material_type_key, local_metadata_json, created_at, updated_at, deleted_at) "
             "VALUES (?, ?, ?, ?, ?, ?, 'book', ?, ?, ?, ?)",
             {id, id, tenant, library, tenantCatalogId, catalogId, metadata, "2026-01-01T00:00:00Z",
              "2026-01-01T00:00:00Z", deletedAt});
    }
    // A circulation transaction of a copy (closedAt none: still open).
    void addCirculation(const std::string& id, const std::string& copyId, const std::string& type,
                        const std::string& status, const sqlite::Value& closedAt) {
        exec("INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, "
             "copy_id, copy_uuid, transaction_type, status, closed_at, created_at, updated_at) "
             "VALUES (?, ?, ?, 'L1', ?, ?, ?, ?, ?, '2026-01-05T00:00:00Z', '2026-01-05T00:00:00Z')",
             {id, id, kTenant, copyId, copyId, type, status, closedAt});
    }

    static collection::Json copyRow(const std::string& accession, const std::string& barcode = "",
                                    const std::string& copyId = "") {
        collection::Json row = collection::Json::object();
        if (!copyId.empty()) row["copyId"] = copyId;
        row["accessionNumber"] = accession;
        row["barcode"] = barcode;
        row["status"] = "Available";
        return row;
    }

    collection::CopyTableSaveRequest request(const std::string& libraryCatalogId, collection::Json rows) {
        collection::CopyTableSaveRequest r;
        r.tenantId = kTenant;
        r.libraryCatalogId = libraryCatalogId;
        r.copyCount = static_cast<int>(rows.size());
        r.copyRows = std::move(rows);
        r.item = collection::Json{{"dataFields", {{"basic", {{"title", "Dune"}}}}}};
        return r;
    }
    collection::Json save(const collection::CopyTableSaveRequest& r) {
        return collection::CopyTableSave(store()).updateCollectionItemCopiesRow(r);
    }
    // Stages the given stored copies for deletion with a reason and a matching code.
    static void stage(collection::CopyTableSaveRequest& r, std::vector<std::string> ids) {
        r.deletedCopyIds = std::move(ids);
        r.copyDeletionReason = "Damaged";
        r.copyDeletionConfirmationCode = "4821";
        r.copyDeletionConfirmationInput = "4821";
    }
    // Live copy ids of a library catalogue, by accession number.
    std::string copyIdByAccession(const std::string& accession) {
        auto r = row("SELECT id FROM copies WHERE accession_number = ? AND deleted_at IS NULL", {accession});
        return r ? (*r)["id"].get<std::string>() : std::string();
    }


    const std::vector<std::string> kCatalogueTables = {
        "library_catalogs", "tenant_catalogs", "copies", "copy_identifiers", "copy_events", "copy_batches",
        "copy_relations", "library_catalog_copy_summary", "copy_search_index", "catalog_identifier_sequences",
        "audit_logs"};
};

}  // namespace shelvora::testing
