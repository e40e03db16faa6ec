#include "core/database/sqlite/modules/library_location_module.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/library_locations/location_values.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/search_text.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace {

using namespace library_locations;

constexpr long long kRelabelCatalogBatch = 100;
constexpr const char* kLocationColumns =
    "l.id, l.tenant_id, l.library_id, l.code, l.name, l.description, l.image_path, l.created_by, l.updated_by, "
    "l.created_at, l.updated_at";

std::optional<Json> storedLocationRow(sqlite::Connection& db, const std::string& id) {
    return db.queryOne(std::string("SELECT ") + kLocationColumns + " FROM library_locations l WHERE l.id = ?", {id});
}

// The stored copy metadata with "shelfLocation" set, when it is a JSON object; else unchanged.
std::optional<std::string> relabelledMetadata(const Json& stored, const std::string& code) {
    if (!stored.is_string()) return std::nullopt;
    Json metadata = Json::parse(stored.get<std::string>(), nullptr, false);
    if (metadata.is_discarded() || !metadata.is_object()) return std::nullopt;
    metadata["shelfLocation"] = code;
    return metadata.dump();
}

// The copies of a library standing on a shelf whose code changes, deleted ones included.
struct Relabel {
    std::string tenantId, libraryId, oldCode, newCode, now, actor;
};

// Relabels the copies a page of catalogues at a time, in catalogue-id order: one read of the page's
// copies, one kept update statement for all of them, then each catalogue's derived rows rebuilt once
// with every copy relabelled (statements prepared once for the whole relabel: preparing the copy
// update with its triggers cost more than running it). A code changed only in letter case still matches the copies it has
// relabelled, so the pages follow the catalogue ids instead of reading the old code again.
void relabelCopies(sqlite::Connection& db, const Relabel& relabel) {
    sqlite::StatementCacheScope cache(db);
    // Each touched holding's search text is rebuilt once, in one pass at the end.
    collection::HoldingSearchTextDeferral searchText(db);
    constexpr const char* kCarriesCode =
        " FROM copies WHERE tenant_id = ? AND library_id = ? AND LOWER(TRIM(shelf_location)) = LOWER(TRIM(?)) "
        "AND library_catalog_id > ?";
    std::string after;
    while (true) {
        std::vector<std::string> catalogIds;
        for (const auto& row : db.query(std::string("SELECT DISTINCT library_catalog_id") + kCarriesCode +
                                            " ORDER BY library_catalog_id LIMIT ?",
                                        {relabel.tenantId, relabel.libraryId, relabel.oldCode, after,
                                         kRelabelCatalogBatch})) {
            catalogIds.push_back(rowText(row, "library_catalog_id"));
        }
        if (catalogIds.empty()) break;
        sqlite::Statement copies =
            db.prepare(std::string("SELECT rowid, copy_metadata_json") + kCarriesCode + " AND library_catalog_id <= ?");
        copies.bind({relabel.tenantId, relabel.libraryId, relabel.oldCode, after, catalogIds.back()});
        std::vector<std::pair<std::int64_t, std::optional<std::string>>> relabelled;
        while (copies.step()) {
            const Json stored = copies.isNull(1) ? Json() : Json(copies.columnText(1));
            relabelled.emplace_back(copies.columnInt(0), relabelledMetadata(stored, relabel.newCode));
        }
        copies.reset();
        for (const auto& [rowid, metadata] : relabelled) {
            // A metadata that is not a JSON object keeps its stored text.
            if (metadata) {
                db.execute(
                    "UPDATE copies SET shelf_location = ?, copy_metadata_json = ?, updated_at = ?, updated_by = ? "
                    "WHERE rowid = ?",
                    {relabel.newCode, *metadata, relabel.now, relabel.actor, rowid});
            } else {
                db.execute("UPDATE copies SET shelf_location = ?, updated_at = ?, updated_by = ? WHERE rowid = ?",
                           {relabel.newCode, relabel.now, relabel.actor, rowid});
            }
        }
        for (const auto& catalogId : catalogIds) collection::refreshLibraryCatalogDerivedData(db, catalogId);
        after = catalogIds.back();
    }
    searchText.finish();
}

// The stored location for a write, after the actor's library access and update right.
Json lockedLocation(SqliteDatabase& database, sqlite::Connection& db, const std::string& id) {
    const auto stored = storedLocationRow(db, id);
    if (!stored) throw refusalError(RefusalCode::location_not_found);
    database.requireCurrentActorLibraryAccess({rowText(*stored, "library_id")});
    database.requireCurrentActorPermission("collections.update");
    return *stored;
}

}  // namespace

LibraryLocationModule::LibraryLocationModule(SqliteDatabase& database) : _database(database) {}

Json LibraryLocationModule::getLibraryLocationPage(const std::string& tenantId, const std::string& libraryId,
                                                   long long page, long long perPage, const std::string& search) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    _database.requireCurrentActorPermission("collections.view");
    const std::string text = trim(boundedSearchText(search));
    std::string where = " WHERE l.tenant_id = ? AND l.library_id = ?";
    sqlite::Params params{tenantId, libraryId};
    if (!text.empty()) {
        const std::string pattern = "%" + sqlite::escapeLike(text) + "%";
        where += " AND (l.code LIKE ? ESCAPE '\\' OR l.name LIKE ? ESCAPE '\\')";
        params.emplace_back(pattern);
        params.emplace_back(pattern);
    }
    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const long long total = integerOf(db.queryValue("SELECT COUNT(*) FROM library_locations l" + where, params)
                                              ->toJson());
        const long long size = std::clamp<long long>(perPage, 1, 100);
        const long long lastPage = std::clamp<long long>((total + size - 1) / size, 1, 2147483647LL);
        const long long current = std::clamp<long long>(page, 1, lastPage);
        sqlite::Params pageParams = params;
        pageParams.emplace_back(size);
        pageParams.emplace_back(size * (current - 1));
        Json locations = Json::array();
        for (const auto& row : db.query(std::string("SELECT ") + kLocationColumns + ", " + kReferenceCountSql +
                                            " AS reference_count FROM library_locations l" + where +
                                            " ORDER BY l.code COLLATE NOCASE, l.id LIMIT ? OFFSET ?",
                                        pageParams)) {
            locations.push_back(serializeLocation(row));
        }
        answer = Json{{"locations", std::move(locations)},
                      {"total", total},
                      {"page", current},
                      {"per_page", size},
                      {"last_page", lastPage}};
    });
    return answer;
}

std::vector<Json> LibraryLocationModule::getLibraryLocationRows(const std::string& tenantId,
                                                                const std::string& libraryId,
                                                                const std::string& search) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    _database.requireCurrentActorPermission("collections.view");
    const std::string text = trim(boundedSearchText(search));
    std::string sql = std::string("SELECT ") + kLocationColumns + ", " + kReferenceCountSql +
                      " AS reference_count FROM library_locations l WHERE l.tenant_id = ? AND l.library_id = ?";
    sqlite::Params params{tenantId, libraryId};
    if (!text.empty()) {
        // Literal search as on the page: a typed % or _ is that very character.
        const std::string pattern = "%" + sqlite::escapeLike(text) + "%";
        sql += " AND (l.code LIKE ? ESCAPE '\\' OR l.name LIKE ? ESCAPE '\\')";
        params.emplace_back(pattern);
        params.emplace_back(pattern);
    }
    sql += " ORDER BY l.code COLLATE NOCASE, l.id";
    return _database.withConnection([&](sqlite::Connection& db) {
        std::vector<Json> locations;
        for (const auto& row : db.query(sql, params)) locations.push_back(serializeLocation(row));
        return locations;
    });
}

Json LibraryLocationModule::createLibraryLocationRow(const Json& values) {
    const std::string libraryId = trim(rowText(values, "library_id"));
    _database.requireCurrentActorLibraryAccess({libraryId});
    _database.requireCurrentActorPermission("collections.update");
    Json created;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const std::string now = formatUtcIsoTime(_database.clock().now());
        const std::string actor = _database.currentActorId().value_or("");
        Json row{{"id", SecurityService::generateUuidV7()},
                 {"tenant_id", rowText(values, "tenant_id")},
                 {"library_id", libraryId},
                 {"code", trim(rowText(values, "code"))},
                 {"name", optionalJson(nullableText(values, "name"))},
                 {"description", optionalJson(nullableText(values, "description"))},
                 {"image_path", optionalJson(nullableText(values, "image_path"))},
                 {"created_by", actor},
                 {"updated_by", actor},
                 {"created_at", now},
                 {"updated_at", now}};
        for (const char* key : {"name", "description", "image_path"}) {
            if (row[key].is_string() && row[key].get<std::string>().empty()) row[key] = nullptr;
        }
        validateLocationCode(db, libraryId, row["code"].get<std::string>(), "");
        sqlite::Params params;
        for (const auto& [key, value] : row.items()) {
            params.emplace_back(value.is_null() ? sqlite::Value() : sqlite::Value(value.get<std::string>()));
        }
        db.execute(
            "INSERT INTO library_locations (id, tenant_id, library_id, code, name, description, image_path, "
            "created_by, updated_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            params);
        recordStoreAudit(_database, db, "library_location", row["id"], "CREATE", row["tenant_id"], std::nullopt, row);
        row["reference_count"] = 0;
        created = serializeLocation(row);
    });
    _database.markAsDirty();
    return created;
}

Json LibraryLocationModule::updateLibraryLocationRow(const std::string& id, const Json& values) {
    Json updated;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto stored = std::optional<Json>(lockedLocation(_database, db, id));
        const std::string tenantId = rowText(*stored, "tenant_id");
        const std::string libraryId = rowText(*stored, "library_id");
        const std::string oldCode = rowText(*stored, "code");
        const long long references = locationReferenceCount(db, tenantId, libraryId, oldCode);

        Json row = *stored;
        const auto code = values.is_object() ? values.find("code") : values.end();
        if (values.is_object() && code != values.end() && !code->is_null()) {
            row["code"] = trim(code->is_string() ? code->get<std::string>() : code->dump());
        }
        row["name"] = optionalJson(nullableText(values, "name"));
        row["description"] = optionalJson(nullableText(values, "description"));
        if (values.is_object() && values.contains("image_path")) {
            row["image_path"] = optionalJson(nullableText(values, "image_path"));
        }
        const std::string now = formatUtcIsoTime(_database.clock().now());
        const std::string actor = _database.currentActorId().value_or("");
        row["updated_by"] = actor;
        row["updated_at"] = now;
        const std::string newCode = row["code"].get<std::string>();
        validateLocationCode(db, libraryId, newCode, id);
        const auto param = [&](const char* key) {
            return row[key].is_null() ? sqlite::Value() : sqlite::Value(rowText(row, key));
        };
        db.execute(
            "UPDATE library_locations SET code = ?, name = ?, description = ?, image_path = ?, updated_by = ?, "
            "updated_at = ? WHERE id = ?",
            {newCode, param("name"), param("description"), param("image_path"), actor, now, id});

        if (newCode != oldCode) relabelCopies(db, {tenantId, libraryId, oldCode, newCode, now, actor});
        recordStoreAudit(_database, db, "library_location", id, "UPDATE", tenantId, *stored, row);
        row["reference_count"] = references;
        updated = serializeLocation(row);
    });
    _database.markAsDirty();
    return updated;
}

void LibraryLocationModule::deleteLibraryLocationRow(const std::string& id) {
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto stored = std::optional<Json>(lockedLocation(_database, db, id));
        const std::string tenantId = rowText(*stored, "tenant_id");
        const std::string libraryId = rowText(*stored, "library_id");
        const long long references = locationReferenceCount(db, tenantId, libraryId, rowText(*stored, "code"));
        if (references > 0) {
            throw StateError("This location is used by " + std::to_string(references) +
                             " item(s). Reassign those items before deleting it.");
        }
        db.execute("DELETE FROM library_locations WHERE id = ?", {id});
        recordStoreAudit(_database, db, "library_location", id, "DELETE", tenantId, *stored, std::nullopt);
    });
    _database.markAsDirty();
}

}  // namespace shelvora
