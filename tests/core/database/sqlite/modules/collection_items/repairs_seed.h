#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/catalog_backfills.h"
#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"
#include "core/utils/support_logger.h"
#include "core/utils/atomic_file.h"

namespace shelvora::testing {

// Seeds catalogue rows straight into the tables, in the shapes that earlier versions and broken
// stores left behind, for the repair, normalisation and backfill tests.
class RepairsStoreTest : public CollectionStoreTest {
protected:
    static constexpr const char* kTenant = "local-organization";
    static constexpr const char* kTime = "2026-01-01T00:00:00.000Z";

    ~RepairsStoreTest() override {
        if (SupportLogger::isEnabled()) SupportLogger::toggleLogging();
    }

    // Inserts one row; the keys of the map are the column names (all from the tests' own text).
    void insert(const std::string& table, const Json& row) {
        std::string columns;
        std::string marks;
        sqlite::Params params;
        for (const auto& [key, value] : row.items()) {
            columns += (columns.empty() ? "" : ", ") + key;
            marks += marks.empty() ? "?" : ", ?";
            if (value.is_null()) params.emplace_back(nullptr);
            else if (value.is_string()) params.emplace_back(value.get<std::string>());
            else if (value.is_number_integer()) params.emplace_back(value.get<long long>());
            else params.emplace_back(value.dump());
        }
        exec("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")", params);
    }

    static Json with(Json row, const Json& columns) {
        for (const auto& [key, value] : columns.items()) row[key] = value;
        return row;
    }

    void addRecord(const std::string& id, const std::string& title, const Json& columns = Json::object()) {
        insert("catalogs", with(Json{{"id", id}, {"catalog_uuid", id}, {"primary_title", title},
                                     {"created_at", kTime}, {"updated_at", kTime}},
                                columns));
    }
    void addAdoption(const std::string& id, const std::string& tenant, const std::string& recordId,
                     const Json& columns = Json::object()) {
        insert("tenant_catalogs", with(Json{{"id", id}, {"tenant_catalog_uuid", id}, {"tenant_id", tenant},
                                            {"catalog_id", recordId}, {"material_type_key", "book"},
                                            {"created_at", kTime}, {"updated_at", kTime}},
                                       columns));
    }
    void addHolding(const std::string& id, const std::string& tenant, const std::string& library,
                    const std::string& recordId, const Json& columns = Json::object()) {
        insert("library_catalogs",
               with(Json{{"id", id}, {"library_catalog_uuid", id}, {"tenant_id", tenant}, {"library_id", library},
                         {"catalog_id", recordId}, {"material_type_key", "book"}, {"created_at", kTime},
                         {"updated_at", kTime}},
                    columns));
    }
    void addCopy(const std::string& id, const std::string& tenant, const std::string& library,
                 const std::string& holdingId, const Json& columns = Json::object()) {
        insert("copies", with(Json{{"id", id}, {"copy_uuid", id}, {"tenant_id", tenant}, {"library_id", library},
                                   {"library_catalog_id", holdingId}, {"status", "available"},
                                   {"created_at", kTime}, {"updated_at", kTime}},
                              columns));
    }
    void addIdentifier(const std::string& id, const std::string& copyId, const std::string& tenant,
                       const std::string& library, const std::string& type, const std::string& value,
                       const Json& columns = Json::object()) {
        insert("copy_identifiers",
               with(Json{{"id", id}, {"copy_id", copyId}, {"copy_uuid", copyId}, {"tenant_id", tenant},
                         {"library_id", library}, {"identifier_type", type}, {"value", value},
                         {"normalized_value", value}, {"current_lookup_key", value}, {"is_current", 1},
                         {"assigned_at", kTime}, {"created_at", kTime}, {"updated_at", kTime}},
                    columns));
    }

    Json value(const std::string& sql, const sqlite::Params& params = {}) {
        const auto found = row(sql, params);
        return found ? found->begin().value() : Json();
    }

    // Support-log capture: switched on for the test, read back as one text.
    void startSupportLog() {
        if (!SupportLogger::isEnabled()) SupportLogger::toggleLogging();
    }
    std::string supportLog() {
        const auto path = SupportLogger::logFilePath();
        return path ? readWholeFile(*path).value_or("") : "";
    }

    // The pass keeps a done-marker; the fixture's own schema step may already have written it.
    void clearBackfillMarker() {
        exec("DELETE FROM app_settings WHERE key = ?", {collection::kCollectionAdrBackfillMarker});
    }
};

}  // namespace shelvora::testing
