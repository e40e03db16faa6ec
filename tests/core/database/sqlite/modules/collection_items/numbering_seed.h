#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"

namespace shelvora::testing {

// One organization with two libraries (L1, L2) and a library catalogue in each; helpers that
// write copies straight into the copies table and bring their identifier history up to date.
class NumberingStoreTest : public CollectionStoreTest {
protected:
    using Json = collection::Json;
    static constexpr const char* kTenant = "org-1";

    NumberingStoreTest() {
        addLibrary("L1", kTenant, "Main", "2026-01-01T00:00:00Z", 1);
        addLibrary("L2", kTenant, "Branch", "2026-01-02T00:00:00Z");
        addLibraryCatalog("LC1", "L1");
        addLibraryCatalog("LC2", "L2");
    }

    void addLibraryCatalog(const std::string& id, const std::string& library) {
        exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, "
             "catalog_id, material_type_key, local_metadata_json, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, 'TC1', 'C1', 'book', '{}', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')",
             {id, id, kTenant, library});
    }

    // The copies row of a copy with the given identifier columns (an empty text: NULL).
    static Json copiesRow(const std::string& id, const std::string& library, const std::string& accession,
                          const std::string& barcode = "", const std::string& qr = "", const std::string& rfid = "") {
        auto column = [](const std::string& text) { return text.empty() ? Json() : Json(text); };
        return Json{{"id", id},
                    {"copy_uuid", "uuid-" + id},
                    {"tenant_id", kTenant},
                    {"library_id", library},
                    {"library_catalog_id", library == "L1" ? "LC1" : "LC2"},
                    {"accession_number", column(accession)},
                    {"barcode", column(barcode)},
                    {"qr_code", column(qr)},
                    {"rfid_uid", column(rfid)}};
    }

    // Inserts the copy without any identifier history (as an older database holds it).
    void insertCopy(const Json& row, const std::optional<std::string>& deletedAt = std::nullopt) {
        exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
             "qr_code, rfid_uid, status, created_at, updated_at, deleted_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'available', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z', ?)",
             {values(row, "id"), values(row, "copy_uuid"), values(row, "tenant_id"), values(row, "library_id"),
              values(row, "library_catalog_id"), values(row, "accession_number"), values(row, "barcode"),
              values(row, "qr_code"), values(row, "rfid_uid"), deletedAt});
    }

    // Writes the copy's columns (insert, or update over previous) and syncs its history.
    void writeCopy(const Json& row, const std::optional<Json>& previous = std::nullopt,
                   const collection::SyncCopyIdentifiersOptions& given = {}) {
        if (previous) {
            exec("UPDATE copies SET library_id = ?, library_catalog_id = ?, accession_number = ?, barcode = ?, "
                 "qr_code = ?, rfid_uid = ? WHERE id = ?",
                 {values(row, "library_id"), values(row, "library_catalog_id"), values(row, "accession_number"),
                  values(row, "barcode"), values(row, "qr_code"), values(row, "rfid_uid"), values(row, "id")});
        } else {
            insertCopy(row);
        }
        collection::SyncCopyIdentifiersOptions options = given;
        options.existing = previous ? &*previous : nullptr;
        inTransaction([&](sqlite::Connection& db) { collection::syncCopyIdentifiers(db, row, options); });
    }

    std::vector<sqlite::Row> identifierRows(const std::string& copyId) {
        return rows("SELECT * FROM copy_identifiers WHERE copy_id = ? ORDER BY rowid", {copyId});
    }
    std::vector<sqlite::Row> currentIdentifiers(const std::string& copyId) {
        return rows("SELECT * FROM copy_identifiers WHERE copy_id = ? AND is_current = 1 ORDER BY rowid", {copyId});
    }
    std::vector<sqlite::Row> events(const std::string& copyId) {
        return rows("SELECT event_type, from_value_json, to_value_json, metadata_json, batch_id FROM copy_events "
                    "WHERE copy_id = ? ORDER BY rowid",
                    {copyId});
    }

    void setTenantMode(const std::string& mode, const std::string& tenant = kTenant) {
        exec("INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, created_at, updated_at) "
             "VALUES (?, ?, ?, 1, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z') "
             "ON CONFLICT(tenant_id) DO UPDATE SET mode = excluded.mode",
             {"settings-" + tenant, tenant, mode});
    }

private:
    static sqlite::Value values(const Json& row, const char* key) {
        const auto it = row.find(key);
        if (it == row.end() || it->is_null()) return nullptr;
        return it->get<std::string>();
    }
};

}  // namespace shelvora::testing
