#include "core/database/sqlite/modules/collection_items/catalog_repairs.h"

#include <vector>

#include "core/database/sqlite/modules/collection_items/bulk_import_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/support_logger.h"

namespace shelvora {

using collection::Json;
using collection::nullableText;

namespace {

constexpr const char* kCoverImageKeys[] = {"coverImage", "itemImage", "primaryImage", "artworkImage"};

// The cover path of a basic group as local cover storage reads it: the first image key present
// (else "image"); a map gives its "localPath", else its "storagePath"; any other value its text.
// Cover storage is not in this tree yet; this is the least the record rebuild needs.
std::optional<std::string> basicGroupCoverUrl(const Json& basic) {
    if (!basic.is_object()) return std::nullopt;
    std::string key = "image";
    for (const char* candidate : kCoverImageKeys) {
        if (basic.contains(candidate)) {
            key = candidate;
            break;
        }
    }
    if (!basic.contains(key)) return std::nullopt;
    const Json& value = basic[key];
    if (value.is_object()) {
        const Json localPath = value.value("localPath", Json());
        return nullableText(localPath.is_null() ? value.value("storagePath", Json()) : localPath);
    }
    return nullableText(value);
}

Json objectMember(const Json& map, const char* key) {
    if (map.is_object() && map.contains(key) && map[key].is_object()) return map[key];
    return Json::object();
}

Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

std::string inPlaceholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

}  // namespace

CatalogRepairs::CatalogRepairs(SqliteDatabase& database) : _database(database) {}

std::optional<Json> CatalogRepairs::repairCatalogMetadataFromOrphan(const Json& row) {
    auto data = nullableText(row, "local_metadata_json");
    if (!data) data = nullableText(row, "tenant_metadata_json");
    if (!data) return std::nullopt;
    const Json metadata = collection::mapFromJson(Json(*data));
    // Older rows kept the groups at the top level; a non-object "dataFields" reads as empty.
    const Json dataFields = metadata.contains("dataFields") ? (metadata["dataFields"].is_object()
                                                                   ? metadata["dataFields"]
                                                                   : Json::object())
                                                            : metadata;
    const Json basic = objectMember(dataFields, "basic");
    const Json publication = objectMember(dataFields, "publication");
    const Json classification = objectMember(dataFields, "classification");
    const auto title = nullableText(basic, "title");
    if (!title) return std::nullopt;

    const Json noValue;
    const auto [isbn10, isbn13] = collection::catalogIsbns(basic);

    Json subjects = Json::array();
    for (const auto& subject : collection::catalogSubjects(basic)) subjects.push_back(subject);

    return Json{{"primary_title", *title},
                {"subtitle", optionalText(nullableText(basic, "subtitle"))},
                {"description", optionalText(nullableText(basic, "description"))},
                {"language", optionalText(nullableText(basic, "language"))},
                {"publisher_name", optionalText(nullableText(basic, "publisher"))},
                {"published_year", optionalText(nullableText(publication, "publicationYear"))},
                {"isbn_10", optionalText(isbn10)},
                {"isbn_13", optionalText(isbn13)},
                {"lccn", optionalText(nullableText(classification, "lccn"))},
                {"cover_url", optionalText(basicGroupCoverUrl(basic))},
                {"subjects_json", subjects.dump()},
                {"metadata_json", dataFields.dump()}};
}

std::optional<std::string> CatalogRepairs::existingCatalogIdForRepair(sqlite::Connection& executor,
                                                                      const Json& record) {
    std::vector<std::string> conditions;
    sqlite::Params params;
    if (auto isbn13 = nullableText(record, "isbn_13")) {
        conditions.push_back("isbn_13 = ?");
        params.emplace_back(*isbn13);
    }
    if (auto isbn10 = nullableText(record, "isbn_10")) {
        conditions.push_back("isbn_10 = ?");
        params.emplace_back(*isbn10);
    }
    if (conditions.empty()) return std::nullopt;
    std::string sql = "SELECT id FROM catalogs WHERE " + conditions[0];
    if (conditions.size() > 1) sql += " OR " + conditions[1];
    const auto value = executor.queryValue(sql + " LIMIT 1", params);
    return value ? nullableText(value->toJson()) : std::nullopt;
}

void CatalogRepairs::repointOrphanedLibraryCatalogToCatalog(sqlite::Connection& executor, const Json& row,
                                                             const std::string& catalogId, const std::string& now) {
    const auto id = nullableText(row, "library_catalog_id");
    const auto tenantId = nullableText(row, "tenant_id");
    const auto libraryId = nullableText(row, "library_id");
    const auto ownTenantCatalogId = nullableText(row, "tenant_catalog_id");
    if (!id || !tenantId || !libraryId) return;

    std::optional<std::string> adoption;
    const auto found = executor.queryValue(
        "SELECT id FROM tenant_catalogs WHERE tenant_id = ? AND catalog_id = ? LIMIT 1", {*tenantId, catalogId});
    const auto foundId = found ? nullableText(found->toJson()) : std::nullopt;
    if (foundId) {
        executor.execute("UPDATE tenant_catalogs SET detached_at = NULL, updated_at = ? WHERE id = ?", {now, *foundId});
        if (ownTenantCatalogId && *ownTenantCatalogId != *foundId) {
            executor.execute("UPDATE tenant_catalogs SET detached_at = ?, updated_at = ? WHERE id = ?",
                             {now, now, *ownTenantCatalogId});
        }
        adoption = foundId;
    } else if (ownTenantCatalogId) {
        executor.execute("UPDATE tenant_catalogs SET catalog_id = ?, updated_at = ? WHERE id = ?",
                         {catalogId, now, *ownTenantCatalogId});
        adoption = ownTenantCatalogId;
    }

    std::optional<std::string> linkedHolding;
    if (adoption) {
        const auto holding = executor.queryValue(
            "SELECT id FROM library_catalogs WHERE tenant_id = ? AND library_id = ? AND tenant_catalog_id = ? LIMIT 1",
            {*tenantId, *libraryId, *adoption});
        if (holding) linkedHolding = nullableText(holding->toJson());
    }

    if (!linkedHolding || *linkedHolding == *id) {
        if (adoption) {
            executor.execute(
                "UPDATE library_catalogs SET catalog_id = ?, tenant_catalog_id = ?, updated_at = ? WHERE id = ?",
                {catalogId, *adoption, now, *id});
        } else {
            executor.execute("UPDATE library_catalogs SET catalog_id = ?, updated_at = ? WHERE id = ?",
                             {catalogId, now, *id});
        }
        return;
    }
    // The library already holds the record through the adoption: merge the orphan into it.
    executor.execute(
        "UPDATE library_catalogs SET catalog_id = ?, tenant_catalog_id = ?, deleted_at = NULL, updated_at = ? "
        "WHERE id = ?",
        {catalogId, *adoption, now, *linkedHolding});
    executor.execute(
        "UPDATE copies SET library_catalog_id = ?, updated_at = ? WHERE library_catalog_id = ? AND deleted_at IS NULL",
        {*linkedHolding, now, *id});
    executor.execute("UPDATE library_catalogs SET deleted_at = ?, updated_at = ? WHERE id = ?", {now, now, *id});
}

void CatalogRepairs::repairOrphanedLocalCollectionCatalogRows(sqlite::Connection& executor) {
    const auto orphans = executor.query(
        "SELECT lc.id AS library_catalog_id, lc.catalog_id, lc.tenant_id, lc.library_id, lc.tenant_catalog_id, "
        "lc.local_metadata_json, tc.local_metadata_json AS tenant_metadata_json FROM library_catalogs lc "
        "LEFT JOIN tenant_catalogs tc ON tc.id = lc.tenant_catalog_id "
        "WHERE lc.deleted_at IS NULL AND NOT EXISTS (SELECT 1 FROM catalogs c WHERE c.id = lc.catalog_id) "
        "ORDER BY lc.updated_at DESC, lc.id ASC LIMIT ?",
        {kRepairRowLimit});
    if (orphans.empty()) return;

    const std::string now = collection::utcNow();
    int repaired = 0;
    for (const auto& row : orphans) {
        const auto orphanCatalogId = nullableText(row, "catalog_id");
        if (!orphanCatalogId) continue;
        const auto record = repairCatalogMetadataFromOrphan(row);
        if (!record) continue;
        auto catalogId = existingCatalogIdForRepair(executor, *record);
        if (!catalogId) {
            const auto text = [&](const char* key) { return sqlite::Value(nullableText(*record, key)); };
            executor.execute(
                "INSERT OR IGNORE INTO catalogs (id, catalog_uuid, primary_title, title_key, subtitle, description, "
                "language, publisher_name, published_year, isbn_10, isbn_13, lccn, cover_url, subjects_json, "
                "metadata_json, source, confidence_score, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'shelvora-local-repair', 100, ?, ?)",
                {*orphanCatalogId, *orphanCatalogId, (*record)["primary_title"].get<std::string>(),
                 collection::catalogTitleKey((*record)["primary_title"].get<std::string>()), text("subtitle"),
                 text("description"), text("language"), text("publisher_name"), text("published_year"),
                 text("isbn_10"), text("isbn_13"), text("lccn"), text("cover_url"),
                 (*record)["subjects_json"].get<std::string>(), (*record)["metadata_json"].get<std::string>(), now,
                 now});
            // An ignored insert (a row already holds the uuid or an ISBN) changes nothing.
            catalogId = executor.changes() > 0 ? orphanCatalogId : existingCatalogIdForRepair(executor, *record);
        }
        if (!catalogId) continue;
        if (*catalogId != *orphanCatalogId) repointOrphanedLibraryCatalogToCatalog(executor, row, *catalogId, now);
        ++repaired;
    }
    if (repaired > 0) {
        _database.markAsDirty();
        SupportLogger::log("CollectionItems repaired " + std::to_string(repaired) + " orphaned local catalog rows.");
    }
}

void CatalogRepairs::repairStaleLocalCollectionCopyRows(sqlite::Connection& executor) {
    const auto found = executor.query(
        "SELECT cp.id FROM copies cp WHERE cp.deleted_at IS NULL AND NOT EXISTS (SELECT 1 FROM library_catalogs lc "
        "WHERE lc.id = cp.library_catalog_id AND lc.deleted_at IS NULL) ORDER BY cp.updated_at DESC, cp.id ASC LIMIT ?",
        {kRepairRowLimit});
    if (found.empty()) return;

    const std::string now = collection::utcNow();
    std::vector<std::string> ids;
    for (const auto& row : found) {
        const Json& id = row["id"];
        std::string text = id.is_string() ? id.get<std::string>() : (id.is_null() ? "" : id.dump());
        if (!text.empty()) ids.push_back(std::move(text));
    }
    std::size_t repaired = 0;
    for (std::size_t start = 0; start < ids.size(); start += kStaleCopyChunk) {
        const std::size_t end = std::min(ids.size(), start + static_cast<std::size_t>(kStaleCopyChunk));
        const std::string placeholders = inPlaceholders(end - start);
        sqlite::Params copyParams = {now, now};
        sqlite::Params identifierParams = {now, now};
        for (std::size_t i = start; i < end; ++i) {
            copyParams.emplace_back(ids[i]);
            identifierParams.emplace_back(ids[i]);
        }
        executor.execute("UPDATE copies SET deleted_at = ?, deleted_by = NULL, updated_at = ? WHERE id IN (" +
                             placeholders + ") AND deleted_at IS NULL",
                         copyParams);
        executor.execute(
            "UPDATE copy_identifiers SET is_current = 0, current_lookup_key = NULL, removed_at = ?, removed_by = NULL, "
            "reason = 'stale_copy_parent_cleanup', updated_at = ? WHERE copy_id IN (" +
                placeholders + ") AND is_current = 1 AND removed_at IS NULL",
            identifierParams);
        repaired += end - start;
    }
    if (repaired > 0) {
        _database.markAsDirty();
        SupportLogger::log("CollectionItems repaired " + std::to_string(repaired) +
                           " stale local copy rows with missing library catalog parents.");
    }
}

}  // namespace shelvora
