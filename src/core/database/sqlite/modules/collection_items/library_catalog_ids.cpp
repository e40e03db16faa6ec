#include "core/database/sqlite/modules/collection_items/library_catalog_ids.h"

#include <algorithm>

#include "core/database/sqlite/modules/collection_items/accession_settings.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"
#include "core/database/sqlite/modules/collection_items/holding_upkeep_deferral.h"
#include "core/errors/errors.h"

namespace shelvora::collection {

namespace {

constexpr std::string_view kCatalogIdsVirtualPrefix = "tenant-catalog:";
constexpr std::string_view kCatalogIdsVirtualLibraryPart = ":library:";
constexpr const char* kCatalogIdsItemNotFound = "Collection item was not found.";
// The engine takes up to this many parameters in one IN list.
constexpr std::size_t kCatalogIdsInListChunk = 400;

// A JSON value as text: texts unchanged, numbers and booleans in their JSON form; none for
// null, a missing value, maps and lists.
std::optional<std::string> catalogIdsTextForm(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

sqlite::Value catalogIdsNullIfEmpty(const std::string& text) {
    if (text.empty()) return nullptr;
    return text;
}

}  // namespace

std::optional<VirtualLibraryCatalogId> parseVirtualLibraryCatalogId(std::string_view text) {
    if (text.substr(0, kCatalogIdsVirtualPrefix.size()) != kCatalogIdsVirtualPrefix) return std::nullopt;
    const auto rest = text.substr(kCatalogIdsVirtualPrefix.size());
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const auto tail = rest.substr(colon);
    if (tail.substr(0, kCatalogIdsVirtualLibraryPart.size()) != kCatalogIdsVirtualLibraryPart) return std::nullopt;
    const auto library = tail.substr(kCatalogIdsVirtualLibraryPart.size());
    if (library.empty() || library.find(':') != std::string_view::npos) return std::nullopt;
    return VirtualLibraryCatalogId{std::string(rest.substr(0, colon)), std::string(library)};
}

bool isVirtualLibraryCatalogId(std::string_view text) { return parseVirtualLibraryCatalogId(text).has_value(); }

std::string makeVirtualLibraryCatalogId(std::string_view tenantCatalogId, std::string_view libraryId) {
    std::string id(kCatalogIdsVirtualPrefix);
    id += tenantCatalogId;
    id += kCatalogIdsVirtualLibraryPart;
    id += libraryId;
    return id;
}

std::map<std::string, std::string> existingLibraryCatalogIds(sqlite::Connection& executor,
                                                             const std::string& tenantId,
                                                             const std::vector<std::string>& libraryIds,
                                                             const std::string& catalogId,
                                                             const std::string& tenantCatalogId) {
    std::map<std::string, std::string> result;
    for (std::size_t start = 0; start < libraryIds.size(); start += kCatalogIdsInListChunk) {
        const auto end = std::min(libraryIds.size(), start + kCatalogIdsInListChunk);
        sqlite::Params params{tenantId, tenantCatalogId, catalogId};
        std::string libraries;
        for (auto i = start; i < end; ++i) {
            params.emplace_back(libraryIds[i]);
            libraries += (i == start ? "?" : ", ?") + std::to_string(params.size());
        }
        // Each side of the match rides on its own unique index; an OR of the two would read every
        // holding of the organization.
        const auto rows = executor.query(
            "SELECT id, library_id FROM library_catalogs WHERE deleted_at IS NULL AND rowid IN ("
            "SELECT rowid FROM library_catalogs WHERE tenant_id = ?1 AND library_id IN (" + libraries +
                ") AND tenant_catalog_id = ?2 UNION ALL SELECT rowid FROM library_catalogs WHERE tenant_id = ?1 "
                "AND library_id IN (" + libraries + ") AND catalog_id = ?3)",
            params);
        for (const auto& row : rows) {
            const auto library = catalogIdsTextForm(row["library_id"]).value_or("");
            const auto id = catalogIdsTextForm(row["id"]).value_or("");
            if (library.empty() || id.empty()) continue;
            result[library] = id;
        }
    }
    return result;
}

LibraryCatalogIds::LibraryCatalogIds(CollectionItemReadHooks hooks) : _hooks(std::move(hooks)) {}

std::string LibraryCatalogIds::findOrCreateLibraryCatalog(sqlite::Connection& executor, const std::string& tenantId,
                                                          const std::string& libraryId, const std::string& catalogId,
                                                          const std::string& tenantCatalogId, const Json& payload,
                                                          bool retry) const {
    // A row already linked to this organization record comes first: repointing another row to
    // it would collide with that row on the (library, organization record) unique index.
    const auto found = executor.queryOne(
        "SELECT id, library_catalog_uuid FROM library_catalogs WHERE rowid IN (" +
            std::string(kSameRecordInLibrary) + ") ORDER BY CASE WHEN tenant_catalog_id = ?3 THEN 0 ELSE 1 END LIMIT 1",
        {tenantId, libraryId, tenantCatalogId, catalogId});

    const std::string materialTypeKey = catalogIdsTextForm(member(payload, "materialTypeKey")).value_or("book");

    Json copyRows = Json::array();
    const Json givenRows = member(payload, "copyRows");
    if (givenRows.is_array()) {
        for (const auto& row : givenRows) {
            if (row.is_object()) copyRows.push_back(row);
        }
    }
    Json metadata = Json::object();
    metadata["materialTypeName"] = member(payload, "materialTypeName");
    metadata["copyCount"] = member(payload, "copyCount");
    metadata["dataFields"] =
        periodicalDataFieldsWithIssueSummary(_hooks, member(payload, "dataFields"), materialTypeKey, copyRows);

    const Json accessionSettings = normalizeAccessionSettingsWithMode(member(payload, "accessionSettings"),
                                                                      tenantAccessionMode(executor, tenantId));
    const Json defaults = libraryCatalogAcquisitionDefaults(member(payload, "copyFields"), accessionSettings,
                                                            member(payload, "barcodeSettings"));
    const std::string now = utcNow();

    if (found) {
        const std::string id = catalogIdsTextForm((*found)["id"]).value_or("");
        executor.execute(
            "UPDATE library_catalogs SET library_catalog_uuid = COALESCE(library_catalog_uuid, id), "
            "tenant_catalog_id = ?, material_type_key = ?, local_metadata_json = ?, acquisition_defaults_json = ?, "
            "deleted_at = NULL, updated_at = ? WHERE id = ?",
            {catalogIdsNullIfEmpty(tenantCatalogId), materialTypeKey, metadata.dump(), defaults.dump(), now, id});
        return id;
    }

    const std::string id = newId();
    try {
        executor.execute(
            holdingInsertWithOwnValuesSql(executor),
            {id, id, tenantId, libraryId, catalogIdsNullIfEmpty(tenantCatalogId), catalogId, materialTypeKey, metadata.dump(),
             defaults.dump(), now, now});
    } catch (const sqlite::SqliteError& error) {
        // Another writer created the row meanwhile: the second run finds it.
        if (retry && isUniqueConstraintError(error)) {
            return findOrCreateLibraryCatalog(executor, tenantId, libraryId, catalogId, tenantCatalogId, payload,
                                              false);
        }
        throw;
    }
    return id;
}

std::string LibraryCatalogIds::materializeVirtualLibraryCatalogForCopies(
    sqlite::Connection& executor, const std::string& tenantId, const std::string& virtualId,
    const Json& accessionSettings, const Json& barcodeSettings, const Json& copyCount, const Json& copyFields,
    const Json& payload) const {
    const auto parsed = parseVirtualLibraryCatalogId(virtualId);
    if (!parsed) throw StateError(kCatalogIdsItemNotFound);

    const auto record = executor.queryOne(
        "SELECT tc.id, tc.catalog_id, tc.material_type_key, tc.local_metadata_json FROM tenant_catalogs tc "
        "JOIN libraries l ON l.id = ? AND l.tenant_id = tc.tenant_id "
        "WHERE tc.tenant_id = ? AND tc.id = ? AND tc.detached_at IS NULL LIMIT 1",
        {parsed->libraryId, tenantId, parsed->tenantCatalogId});
    if (!record) throw StateError(kCatalogIdsItemNotFound);

    const Json stored = mapFromJson((*record)["local_metadata_json"]);
    Json dataFields = Json::object();
    if (member(payload, "dataFields").is_object()) {
        dataFields = payload["dataFields"];
    } else if (member(stored, "dataFields").is_object()) {
        dataFields = stored["dataFields"];
    }

    const auto recordKey = catalogIdsTextForm((*record)["material_type_key"]);
    Json libraryPayload = Json::object();
    libraryPayload["materialTypeKey"] = recordKey.value_or("book");
    libraryPayload["materialTypeName"] =
        catalogIdsTextForm(member(stored, "materialTypeName")).value_or(recordKey.value_or("book"));
    libraryPayload["copyCount"] = copyCount;
    libraryPayload["dataFields"] = std::move(dataFields);
    libraryPayload["copyFields"] = copyFields;
    libraryPayload["accessionSettings"] = accessionSettings;
    libraryPayload["barcodeSettings"] = barcodeSettings;

    return findOrCreateLibraryCatalog(executor, tenantId, parsed->libraryId,
                                      catalogIdsTextForm((*record)["catalog_id"]).value_or(""),
                                      catalogIdsTextForm((*record)["id"]).value_or(""), libraryPayload);
}

}  // namespace shelvora::collection
