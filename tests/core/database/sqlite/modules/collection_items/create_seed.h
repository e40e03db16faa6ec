#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"
#include "core/errors/errors.h"

namespace shelvora::testing {

// One organization with libraries L1 and L2, a library without organization (L0) and one of
// another organization (L9), and helpers to build creation payloads.
class ItemCreationStoreTest : public CollectionStoreTest {
protected:
    using Json = collection::Json;
    static constexpr const char* kTenant = "local-organization";

    ItemCreationStoreTest() {
        addLibrary("L1", kTenant, "Main", "2026-01-01T00:00:00Z", 1);
        addLibrary("L2", kTenant, "Branch", "2026-01-02T00:00:00Z");
        exec("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('L0', NULL, 'Shared', "
             "'2026-01-03T00:00:00Z')");
        addLibrary("L9", "other-org", "Elsewhere", "2026-01-04T00:00:00Z");
    }

    collection::ItemCreation creation() {
        return collection::ItemCreation(store(), collectionItems().schema());
    }

    static Json copyRow(const std::string& accession, const std::string& library = "") {
        Json row = Json::object();
        if (!library.empty()) row["libraryId"] = library;
        row["accessionNumber"] = accession;
        row["status"] = "Available";
        return row;
    }
    static Json copyRows(int count, const std::string& prefix = "ACC-") {
        Json rows = Json::array();
        for (int i = 1; i <= count; ++i) rows.push_back(copyRow(prefix + std::to_string(i)));
        return rows;
    }
    static Json payload(const std::string& title, const std::vector<std::string>& libraries, Json rows) {
        Json libraryIds = Json::array();
        for (const auto& id : libraries) libraryIds.push_back(id);
        return Json{{"tenant_id", kTenant},
                    {"libraryIds", libraryIds},
                    {"materialTypeKey", "book"},
                    {"materialTypeName", "Book"},
                    {"dataFields", {{"basic", {{"title", title}, {"author", "Frank Herbert"}}}}},
                    {"copyRows", std::move(rows)}};
    }

    // A MARC source whose raw bytes are "abc".
    static Json marcSource(const std::string& sha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad") {
        return Json{
            {"recordIndex", 3},
            {"record", {{"fields", {{{"tag", "100"}, {"subfields", {{{"code", "a"}, {"value", "Marc Author"}}}}}}}}},
            {"source",
             {{"format", "marcxml"},
              {"encoding", "utf-8"},
              {"mappingVersion", 2},
              {"rawBase64", "YWJj"},
              {"sha256", sha}}}};
    }

    void setAccessionModeAuto() {
        exec("INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, created_at, updated_at) "
             "VALUES ('AS1', ?, 'auto', 1, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z') "
             "ON CONFLICT(tenant_id) DO UPDATE SET mode = 'auto'",
             {kTenant});
    }

    long long liveCopies(const std::string& libraryCatalogId) {
        return row("SELECT COUNT(*) AS n FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL",
                   {libraryCatalogId})->at("n").get<long long>();
    }

    // The catalogue tables that a creation writes.
    static std::vector<std::string> catalogueTables() {
        return {"catalogs", "catalog_contributors", "catalog_publications", "catalog_classifications",
                "tenant_catalogs", "library_catalogs", "copies", "copy_identifiers", "copy_events",
                "copy_batches", "catalog_identifier_sequences", "collection_marc_sources",
                "library_catalog_copy_summary", "copy_search_index", "audit_logs"};
    }
};

}  // namespace shelvora::testing
