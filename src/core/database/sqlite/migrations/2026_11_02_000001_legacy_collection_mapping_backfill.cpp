#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/legacy_migration/legacy_material_type_mapping.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora::migrations {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kRowsPerPage = 250;
constexpr int kCopiesForCategory = 25;
constexpr const char* kLegacyKeyCondition = "LIKE 'legacy\\_%' ESCAPE '\\'";

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A bare number, or a number behind "sub" with at most one "-", "_" or blank between: legacy
// sub-category ids rather than names.
bool isSubCategoryNumber(std::string_view text) {
    if (allDigits(text)) return true;
    const std::string lower = toLowerAscii(text);
    if (!startsWith(lower, "sub")) return false;
    std::string_view rest = std::string_view(lower).substr(3);
    if (allDigits(rest)) return true;
    return !rest.empty() && (rest[0] == '-' || rest[0] == '_' || rest[0] == ' ') && allDigits(rest.substr(1));
}

// The text of a scalar JSON value; nothing for null, objects and lists.
std::optional<std::string> scalarText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

std::string text(const sqlite::Row& row, std::string_view column) {
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

Json jsonObject(const Json& stored) {
    if (!stored.is_string() || isBlank(stored.get_ref<const std::string&>())) return Json::object();
    auto parsed = Json::parse(stored.get_ref<const std::string&>(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

std::string encode(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The columns of a table among `wanted`, in that order.
std::vector<std::string> presentColumns(const std::vector<std::string>& columns,
                                        std::initializer_list<std::string_view> wanted) {
    std::vector<std::string> present;
    for (const auto name : wanted) {
        if (hasColumnNamed(columns, name)) present.emplace_back(name);
    }
    return present;
}

std::string selectList(const std::vector<std::string>& columns) {
    return columns.empty() ? std::string("rowid") : join(columns, ", ");
}

// The metadata's category: dataFields.category, or its `category` member when it is an object.
std::string recordedCategory(const Json& metadata) {
    const auto dataFields = metadata.find("dataFields");
    if (dataFields == metadata.end() || !dataFields->is_object()) return {};
    const auto group = dataFields->find("category");
    if (group == dataFields->end()) return {};
    if (group->is_object()) {
        const auto member = group->find("category");
        return member == group->end() ? std::string() : trim(scalarText(*member).value_or(""));
    }
    return trim(scalarText(*group).value_or(""));
}

void putCategory(Json& metadata, const std::string& category) {
    Json dataFields = metadata.contains("dataFields") && metadata["dataFields"].is_object() ? metadata["dataFields"]
                                                                                          : Json::object();
    dataFields["category"] = Json{{"category", category}};
    metadata["dataFields"] = std::move(dataFields);
}

// What the backfill needs to know of the live schema, read once.
struct Schema {
    std::vector<std::string> libraryCatalogs;
    bool tenantCatalogsExists = false;
    std::vector<std::string> tenantCatalogs;
    bool copiesExists = false;
    std::vector<std::string> copies;
    bool runsExists = false;
    std::vector<std::string> runs;

    explicit Schema(sqlite::Connection& db)
        : libraryCatalogs(db.columnNames("library_catalogs")),
          tenantCatalogsExists(db.tableExists("tenant_catalogs")),
          tenantCatalogs(db.columnNames("tenant_catalogs")),
          copiesExists(db.tableExists("copies")),
          copies(db.columnNames("copies")),
          runsExists(db.tableExists("legacy_migration_runs")),
          runs(db.columnNames("legacy_migration_runs")) {}

    bool copiesLinked() const { return copiesExists && hasColumnNamed(copies, "library_catalog_id"); }
};

class LegacyCollectionMappingBackfill {
public:
    LegacyCollectionMappingBackfill(sqlite::Connection& db, const Schema& schema, const Clock& clock)
        : _db(db), _schema(schema), _clock(clock) {}

    void repair(const sqlite::Row& row) {
        const std::string id = text(row, "id");
        const std::string tenantId = text(row, "tenant_id");
        const std::string libraryId = text(row, "library_id");
        const std::string oldKey = text(row, "material_type_key");
        Json metadata = jsonObject(row["local_metadata_json"]);

        const auto legacyCategory = metadata.find("legacy_category");
        const std::string categoryText = legacyCategory != metadata.end() && !legacyCategory->is_null()
                                             ? (legacyCategory->is_string() ? legacyCategory->get<std::string>()
                                                                            : encode(*legacyCategory))
                                             : oldKey;
        const std::string newKey = legacy_migration::LegacyMaterialTypeMapping::keyFor(categoryText);
        std::string category = recordedCategory(metadata);
        if (category.empty()) category = categoryFromCopies(id);
        if (!category.empty()) putCategory(metadata, category);

        const bool libraryHasCategory = hasColumnNamed(_schema.libraryCatalogs, "recorded_category");
        sqlite::Params params{newKey, encode(metadata)};
        if (libraryHasCategory) params.emplace_back(category);
        params.insert(params.end(), {id, tenantId, libraryId});
        _db.execute(std::string("UPDATE library_catalogs SET material_type_key = ?, local_metadata_json = ?") +
                        (libraryHasCategory ? ", recorded_category = ?" : "") +
                        " WHERE id = ? AND tenant_id = ? AND library_id = ?",
                    params);

        const std::string tenantCatalogId = text(row, "tenant_catalog_id");
        if (!tenantCatalogId.empty() && _schema.tenantCatalogsExists) {
            std::vector<std::string> sets;
            sqlite::Params tenantParams;
            if (hasColumnNamed(_schema.tenantCatalogs, "material_type_key")) {
                sets.emplace_back("material_type_key = ?");
                tenantParams.emplace_back(newKey);
            }
            if (!category.empty() && hasColumnNamed(_schema.tenantCatalogs, "recorded_category")) {
                sets.emplace_back("recorded_category = ?");
                tenantParams.emplace_back(category);
            }
            if (!sets.empty()) {
                tenantParams.insert(tenantParams.end(), {tenantCatalogId, tenantId});
                _db.execute("UPDATE tenant_catalogs SET " + join(sets, ", ") + " WHERE id = ? AND tenant_id = ?",
                            tenantParams);
            }
        }

        writeAudit(row, id, tenantId, libraryId, oldKey, newKey, category);
    }

    void removeUnusedLegacyMaterialTypes() {
        if (!_db.tableExists("collection_material_types")) return;
        const auto columns = _db.columnNames("collection_material_types");
        const char* keyColumn = hasColumnNamed(columns, "material_key") ? "material_key"
                                : hasColumnNamed(columns, "key")        ? "key"
                                                                        : nullptr;
        if (!keyColumn) return;
        const std::string key = sqlite::quoteIdentifier(keyColumn);
        std::string sql = "DELETE FROM collection_material_types WHERE LOWER(COALESCE(" + key + ", '')) " +
                          kLegacyKeyCondition +
                          " AND NOT EXISTS (SELECT 1 FROM library_catalogs lc WHERE lc.tenant_id = "
                          "collection_material_types.tenant_id AND lc.material_type_key = collection_material_types." +
                          key + ")";
        if (_schema.tenantCatalogsExists && hasColumnNamed(_schema.tenantCatalogs, "tenant_id") &&
            hasColumnNamed(_schema.tenantCatalogs, "material_type_key")) {
            sql += " AND NOT EXISTS (SELECT 1 FROM tenant_catalogs tc WHERE tc.tenant_id = "
                   "collection_material_types.tenant_id AND tc.material_type_key = collection_material_types." +
                   key + ")";
        }
        _db.execute(sql);
    }

private:
    // The first named legacy sub-category of the row's copies that is not a bare sub-category number.
    std::string categoryFromCopies(const std::string& libraryCatalogId) {
        if (!_schema.copiesLinked() || !hasColumnNamed(_schema.copies, "copy_metadata_json")) return {};
        for (const auto& copy : _db.query("SELECT copy_metadata_json FROM copies WHERE library_catalog_id = ? LIMIT " +
                                              std::to_string(kCopiesForCategory),
                                          {libraryCatalogId})) {
            const Json metadata = jsonObject(copy["copy_metadata_json"]);
            const auto legacy = metadata.find("legacy");
            if (legacy == metadata.end() || !legacy->is_object()) continue;
            for (const auto key : {"itemSubCategory", "itemSubCat", "subCategory", "subCat", "categoryName"}) {
                const auto value = legacy->find(key);
                if (value == legacy->end()) continue;
                const std::string name = trim(scalarText(*value).value_or(""));
                if (!name.empty() && !isSubCategoryNumber(name)) return name;
            }
        }
        return {};
    }

    std::vector<sqlite::Row> migrationCopies(const std::string& libraryCatalogId) {
        if (!_schema.copiesLinked()) return {};
        const auto columns = presentColumns(_schema.copies, {"id", "accession_number", "created_by"});
        return _db.query("SELECT " + selectList(columns) + " FROM copies WHERE library_catalog_id = ? ORDER BY " +
                             (hasColumnNamed(columns, "id") ? "id" : "rowid"),
                         {libraryCatalogId});
    }

    std::optional<sqlite::Row> latestRun(const std::string& tenantId, const std::string& libraryId) {
        if (!_schema.runsExists || !hasColumnNamed(_schema.runs, "tenant_id") ||
            !hasColumnNamed(_schema.runs, "library_id") || !hasColumnNamed(_schema.runs, "status")) {
            return std::nullopt;
        }
        const auto columns = presentColumns(_schema.runs, {"id", "started_by", "completed_at"});
        const std::string order = hasColumnNamed(columns, "completed_at") ? "completed_at DESC"
                                  : hasColumnNamed(columns, "id")         ? "id DESC"
                                                                          : "rowid DESC";
        return _db.queryOne("SELECT " + selectList(columns) +
                                " FROM legacy_migration_runs WHERE tenant_id = ? AND library_id = ? "
                                "AND status = 'completed' ORDER BY " + order + " LIMIT 1",
                            {tenantId, libraryId});
    }

    void writeAudit(const sqlite::Row& row, const std::string& id, const std::string& tenantId,
                    const std::string& libraryId, const std::string& oldKey, const std::string& newKey,
                    const std::string& category) {
        if (_db.queryValue("SELECT 1 FROM audit_logs WHERE tenant_id = ? AND auditable_type = 'collection_item' "
                           "AND auditable_id = ? AND event = 'MIGRATE' LIMIT 1",
                           {tenantId, id})) {
            return;
        }
        const auto copies = migrationCopies(id);
        const auto run = latestRun(tenantId, libraryId);
        const std::string runId = run ? text(*run, "id") : std::string();

        std::optional<std::string> userId;
        if (run && !text(*run, "started_by").empty()) {
            userId = text(*run, "started_by");
        } else if (!copies.empty() && !text(copies.front(), "created_by").empty()) {
            userId = text(copies.front(), "created_by");
        }

        Json itemIds = Json::array();
        Json accessionNumbers = Json::array();
        for (const auto& copy : copies) {
            if (const auto copyId = text(copy, "id"); !copyId.empty()) itemIds.push_back(copyId);
            if (const auto accession = text(copy, "accession_number"); !accession.empty()) {
                accessionNumbers.push_back(accession);
            }
        }
        Json newValues = Json::object();
        newValues["migration_run_id"] = runId.empty() ? Json(nullptr) : Json(runId);
        newValues["mapping_backfill"] = true;
        newValues["material_type_key"] = newKey;
        if (!category.empty()) newValues["category"] = category;
        newValues["migrated_item_ids"] = std::move(itemIds);
        newValues["accession_numbers"] = std::move(accessionNumbers);

        std::string timestamp = run ? text(*run, "completed_at") : std::string();
        if (timestamp.empty()) timestamp = text(row, "updated_at");
        if (timestamp.empty()) timestamp = text(row, "created_at");
        if (timestamp.empty()) timestamp = formatUtcIsoTime(_clock.now());

        _db.execute(
            "INSERT OR IGNORE INTO audit_logs (id, tenant_id, user_id, event, auditable_type, auditable_id, "
            "old_values, new_values, correlation_id, timestamp) VALUES (?, ?, ?, 'MIGRATE', 'collection_item', ?, ?, ?, ?, ?)",
            {"legacy-mapping-backfill-" + id, tenantId, userId, id, encode(Json{{"material_type_key", oldKey}}),
             encode(newValues), runId.empty() ? std::string("legacy-mapping-backfill") : runId, timestamp});
    }

    sqlite::Connection& _db;
    const Schema& _schema;
    const Clock& _clock;
};

class LegacyCollectionMappingBackfillMigration final : public SqliteMigration {
public:
    LegacyCollectionMappingBackfillMigration()
        : SqliteMigration("2026_11_02_000001_legacy_collection_mapping_backfill",
                          "Normalize existing legacy collection material types and audit history") {}

protected:
    void runUpAt(sqlite::Connection& db, const Clock& clock) const override {
        if (!db.tableExists("library_catalogs")) return;
        const Schema schema(db);
        for (const auto column :
             {"id", "tenant_id", "library_id", "tenant_catalog_id", "material_type_key", "local_metadata_json"}) {
            if (!hasColumnNamed(schema.libraryCatalogs, column)) return;
        }
        db.execute(
            "CREATE TABLE IF NOT EXISTS audit_logs (id TEXT PRIMARY KEY, tenant_id TEXT, user_id TEXT, event TEXT, "
            "auditable_type TEXT, auditable_id TEXT, old_values TEXT, new_values TEXT, correlation_id TEXT, "
            "timestamp TEXT)");

        const auto columns = presentColumns(schema.libraryCatalogs,
                                            {"id", "tenant_id", "library_id", "tenant_catalog_id", "material_type_key",
                                             "local_metadata_json", "created_at", "updated_at"});
        const std::string page = "SELECT " + join(columns, ", ") +
                                 " FROM library_catalogs WHERE id > ? AND LOWER(COALESCE(material_type_key, '')) " +
                                 kLegacyKeyCondition + " ORDER BY id LIMIT " + std::to_string(kRowsPerPage);
        LegacyCollectionMappingBackfill backfill(db, schema, clock);
        std::string cursor;
        while (true) {
            const auto rows = db.query(page, {cursor});
            if (rows.empty()) break;
            for (const auto& row : rows) {
                const std::string id = text(row, "id");
                if (id.empty()) continue;
                backfill.repair(row);
                cursor = id;
            }
        }
        backfill.removeUnusedLegacyMaterialTypes();
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LegacyCollectionMappingBackfillMigration)

}  // namespace shelvora::migrations
