#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"
#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"

namespace shelvora::testing {

// Seeds catalogue rows straight into the tables (records, holdings, copies, identifiers and
// loans) so the derived rows can be checked against known contents.
class DerivedRowsStoreTest : public CollectionStoreTest {
protected:
    static constexpr const char* kTenant = "local-organization";
    static constexpr const char* kLibrary = "L1";

    struct CopySeed {
        std::string id;
        sqlite::Value status = "available";
        Json metadata = Json::object();
        sqlite::Value accession = nullptr;
        sqlite::Value barcode = nullptr;
        sqlite::Value qrCode = nullptr;
        sqlite::Value rfid = nullptr;
        sqlite::Value shelf = nullptr;
        std::string createdAt = "2026-01-01T00:00:00Z";
        sqlite::Value deletedAt = nullptr;
    };

    // Signs in as a librarian limited to `libraries`, or as an administrator without them.
    void actAs(const std::optional<std::vector<std::string>>& libraries) {
        if (libraries) {
            store().setCurrentActorContext(false, *libraries, std::string("staff-1"));
        } else {
            store().setCurrentActorContext(true, {}, std::string("local-admin"));
        }
    }

    void addRecord(const std::string& id, const std::string& title, const Json& columns = Json::object()) {
        Json row{{"id", id}, {"catalog_uuid", id}, {"primary_title", title},
                 {"created_at", "2026-01-01T00:00:00Z"}, {"updated_at", "2026-01-01T00:00:00Z"}};
        for (const auto& [key, value] : columns.items()) row[key] = value;
        insert("catalogs", row);
    }

    void addHolding(const std::string& id, const std::string& recordId, const sqlite::Value& localMetadata = nullptr,
                    const std::string& materialType = "book", const Json& columns = Json::object()) {
        Json row{{"id", id}, {"library_catalog_uuid", id}, {"tenant_id", kTenant}, {"library_id", kLibrary},
                 {"catalog_id", recordId}, {"material_type_key", materialType},
                 {"local_metadata_json", localMetadata.toJson()}, {"created_at", "2026-01-01T00:00:00Z"},
                 {"updated_at", "2026-01-01T00:00:00Z"}};
        for (const auto& [key, value] : columns.items()) row[key] = value;
        insert("library_catalogs", row);
    }

    void addCopy(const std::string& holdingId, const CopySeed& copy) {
        Json metadata = copy.metadata;
        insert("copies", Json{{"id", copy.id},
                              {"copy_uuid", copy.id},
                              {"tenant_id", kTenant},
                              {"library_id", kLibrary},
                              {"library_catalog_id", holdingId},
                              {"accession_number", copy.accession.toJson()},
                              {"barcode", copy.barcode.toJson()},
                              {"qr_code", copy.qrCode.toJson()},
                              {"rfid_uid", copy.rfid.toJson()},
                              {"shelf_location", copy.shelf.toJson()},
                              {"status", copy.status.toJson()},
                              {"copy_metadata_json", metadata.dump()},
                              {"created_at", copy.createdAt},
                              {"updated_at", copy.createdAt},
                              {"deleted_at", copy.deletedAt.toJson()}});
    }

    // A copy identifier row; current unless removedAt is given.
    void addIdentifier(const std::string& holdingId, const std::string& copyId, const std::string& type,
                       const std::string& value, const sqlite::Value& removedAt = nullptr) {
        const bool current = removedAt.isNull();
        insert("copy_identifiers", Json{{"id", "ident-" + std::to_string(++_sequence)},
                                        {"copy_id", copyId},
                                        {"copy_uuid", copyId},
                                        {"tenant_id", kTenant},
                                        {"library_id", kLibrary},
                                        {"library_catalog_id", holdingId},
                                        {"identifier_type", type},
                                        {"value", value},
                                        {"normalized_value", value},
                                        {"current_lookup_key", current ? Json(value) : Json()},
                                        {"is_current", current ? 1 : 0},
                                        {"removed_at", removedAt.toJson()},
                                        {"created_at", "2026-01-01T00:00:00Z"},
                                        {"updated_at", "2026-01-01T00:00:00Z"}});
    }

    // A circulation transaction of a copy; open while closedAt is null. Only open issues and
    // renewals carry the open-loan key.
    void addLoan(const std::string& holdingId, const std::string& copyId, const std::string& type = "issue",
                 const std::string& status = "issued", const sqlite::Value& closedAt = nullptr,
                 const std::string& tenant = kTenant, const std::string& library = kLibrary) {
        const bool holds = closedAt.isNull() && (type == "issue" || type == "renewal");
        insert("circulation_transactions",
               Json{{"id", "loan-" + std::to_string(++_sequence)},
                    {"tenant_id", tenant},
                    {"library_id", library},
                    {"copy_id", copyId},
                    {"copy_uuid", copyId},
                    {"library_catalog_id", holdingId},
                    {"transaction_type", type},
                    {"status", status},
                    {"active_copy_lookup_key", holds ? Json(tenant + ":" + library + ":" + copyId) : Json()},
                    {"closed_at", closedAt.toJson()},
                    {"created_at", "2026-01-05T00:00:00Z"},
                    {"updated_at", "2026-01-05T00:00:00Z"}});
    }

    void refresh(const std::string& holdingId) {
        inTransaction([&](sqlite::Connection& db) { collection::refreshLibraryCatalogDerivedData(db, holdingId); });
    }
    void refreshBulk(const std::vector<std::string>& holdingIds) {
        std::vector<Json> entries;
        for (const auto& id : holdingIds) entries.push_back(Json{{"libraryCatalogId", id}});
        inTransaction([&](sqlite::Connection& db) { collection::refreshExistingImportDerivedDataBulk(db, entries); });
    }

    std::optional<sqlite::Row> summaryRow(const std::string& holdingId) {
        return row("SELECT * FROM library_catalog_copy_summary WHERE library_catalog_id = ?", {holdingId});
    }
    std::optional<sqlite::Row> indexRow(const std::string& holdingId) {
        return row("SELECT * FROM copy_search_index WHERE library_catalog_id = ?", {holdingId});
    }

    void insert(const std::string& table, const Json& values) {
        std::string columns;
        std::string marks;
        sqlite::Params params;
        for (const auto& [key, value] : values.items()) {
            columns += (columns.empty() ? "" : ", ") + sqlite::quoteIdentifier(key);
            marks += marks.empty() ? "?" : ", ?";
            params.push_back(toValue(value));
        }
        exec("INSERT INTO " + sqlite::quoteIdentifier(table) + " (" + columns + ") VALUES (" + marks + ")", params);
    }

    static sqlite::Value toValue(const Json& value) {
        if (value.is_null()) return nullptr;
        if (value.is_string()) return value.get<std::string>();
        if (value.is_boolean()) return value.get<bool>();
        if (value.is_number_integer()) return value.get<long long>();
        if (value.is_number()) return value.get<double>();
        return value.dump();
    }

private:
    int _sequence = 0;
};

}  // namespace shelvora::testing
