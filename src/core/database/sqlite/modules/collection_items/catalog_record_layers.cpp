#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/errors/errors.h"
#include "core/utils/ordered_json_parse.h"

namespace shelvora::collection {

namespace {

// Copy-level and library keys that no catalogue layer holds (compared folded).
constexpr std::array<const char*, 29> kExcludedKeys = {
    "accession",     "accessionnumber", "accessionsettings", "acquisitiondate", "acquisitionsource",
    "barcode",       "barcodeqrcode",   "branch",            "collection",      "condition",
    "copycount",     "copyfields",      "copyrows",          "lendingrestriction", "library",
    "libraryaccess", "libraryid",       "libraryids",        "price",           "purchaseprice",
    "qrcode",        "qrvalue",         "remarks",           "rfid",            "rfiduid",
    "shelf",         "shelflocation",   "status",            "vendor"};

constexpr std::array<const char*, 3> kSharedGroups = {"basic", "publication", "classification"};

bool isExcludedKey(const std::string& folded) {
    return std::find(kExcludedKeys.begin(), kExcludedKeys.end(), folded) != kExcludedKeys.end();
}

// The shared record also leaves out the organization's own category.
bool isExcludedFromSharedRecord(const std::string& key) {
    const auto folded = normalizedKey(key);
    return isExcludedKey(folded) || folded == "category";
}

// Local storage details stay with the organization's copy of the data.
bool isExcludedFromTenantRecord(const std::string& folded) {
    return isExcludedKey(folded) || folded == "localpath" || folded == "localclassification" ||
           folded == "storagepath";
}

std::string recordLayerValueText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

sqlite::Value boundOptional(const std::optional<std::string>& value) {
    if (!value) return {};
    return *value;
}

}  // namespace

// ---- Sanitising rules ----------------------------------------------------------------------

Json sanitizeCommonCatalogMetadataValue(const Json& value) {
    if (value.is_object()) {
        Json result = Json::object();
        // The sanitised maps take their source's keys, each once and in order.
        auto& members = reserveMembers(result, value.size());
        for (const auto& [key, child] : value.items()) {
            if (isExcludedFromSharedRecord(key)) continue;
            members.emplace_back(key, sanitizeCommonCatalogMetadataValue(child));
        }
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto& element : value) result.push_back(sanitizeCommonCatalogMetadataValue(element));
        return result;
    }
    return value;
}

Json sanitizeCommonCatalogDataFields(const Json& dataFields) {
    Json result = Json::object();
    for (const char* group : kSharedGroups) {
        const Json& value = member(dataFields, group);
        if (value.is_null()) {
            result[group] = Json::object();
            continue;
        }
        if (!value.is_object()) {
            throw FormatError(std::string("The catalogue data group \"") + group + "\" must be a map.");
        }
        result[group] = sanitizeCommonCatalogMetadataValue(value);
    }
    return result;
}

bool isCatalogImageMetadata(const Json& map) {
    if (!map.is_object()) return false;
    bool hasPath = false;
    bool hasDescriptor = false;
    for (const auto& [key, child] : map.items()) {
        const auto folded = normalizedKey(key);
        if (folded == "localpath" || folded == "storagepath") hasPath = true;
        if (folded == "mimetype" || folded == "url" || folded == "name" || folded == "source") hasDescriptor = true;
    }
    return hasPath && hasDescriptor;
}

Json sanitizeTenantCatalogMetadataValue(const Json& value, bool normalize) {
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto& element : value) result.push_back(sanitizeTenantCatalogMetadataValue(element, normalize));
        return result;
    }
    if (!value.is_object()) return value;
    const bool image = isCatalogImageMetadata(value);
    Json result = Json::object();
    auto& members = reserveMembers(result, value.size());
    for (const auto& [key, child] : value.items()) {
        const auto folded = normalizedKey(key);
        const bool keptPath = image && (folded == "localpath" || folded == "storagepath");
        if (isExcludedFromTenantRecord(folded) && !keptPath) continue;
        // Discovery metadata is kept as it came from its source: no value normalisation inside.
        const bool childNormalize = normalize && folded != "discoverymetadata";
        Json sanitized = sanitizeTenantCatalogMetadataValue(child, childNormalize);
        members.emplace_back(key, childNormalize ? normalizeCollectionMetadataValue(key, sanitized) : std::move(sanitized));
    }
    return result;
}

Json sanitizeTenantCatalogDataFields(const Json& dataFields) {
    Json result = Json::object();
    if (!dataFields.is_object()) return result;
    auto& members = reserveMembers(result, dataFields.size());
    for (const auto& [key, group] : dataFields.items()) {
        if (normalizedKey(key) == "discoverymetadata") {
            members.emplace_back(key, sanitizeTenantCatalogMetadataValue(group, false));
        } else {
            members.emplace_back(key, normalizeCollectionMetadataValue(key, sanitizeTenantCatalogMetadataValue(group, true)));
        }
    }
    return result;
}

Json tenantCatalogMetadata(const Json& dataFields, const Json& materialTypeName) {
    Json metadata = Json::object();
    metadata["materialTypeName"] = materialTypeName;
    metadata["dataFields"] = sanitizeTenantCatalogDataFields(dataFields);
    return metadata;
}

// ---- Organization record -------------------------------------------------------------------

bool isUniqueConstraintError(const std::exception& error) {
    if (const auto* sqliteError = dynamic_cast<const sqlite::SqliteError*>(&error)) {
        if (sqliteError->isUniqueViolation()) return true;
    }
    std::string text = error.what();
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text.find("unique constraint failed") != std::string::npos ||
           text.find("databaseexception(unique") != std::string::npos;
}

std::string findOrCreateTenantCatalog(sqlite::Connection& executor, const std::string& tenantId,
                                      const std::string& catalogId, const Json& payload, bool retry) {
    const auto existing = executor.queryOne(
        "SELECT id, tenant_catalog_uuid, material_type_key, local_metadata_json FROM tenant_catalogs "
        "WHERE tenant_id = ? AND catalog_id = ? LIMIT 1",
        {tenantId, catalogId});
    const Json newMetadata = tenantCatalogMetadata(member(payload, "dataFields"), member(payload, "materialTypeName"));
    const Json& payloadKey = member(payload, "materialTypeKey");

    if (existing) {
        const std::string id = recordLayerValueText((*existing)["id"]);
        if (member(payload, "marcSource").is_object()) {
            // A MARC import only re-attaches the record; its data stays as catalogued.
            executor.execute("UPDATE tenant_catalogs SET detached_at = NULL, updated_at = ? WHERE id = ? AND detached_at IS NOT NULL",
                             {utcNow(), id});
            return id;
        }
        Json stored = mapFromJson((*existing)["local_metadata_json"]);
        if (!nullableText(stored, "materialTypeName") && nullableText(newMetadata, "materialTypeName")) {
            stored["materialTypeName"] = newMetadata["materialTypeName"];
        }
        const Json& storedFields = member(stored, "dataFields");
        if (storedFields.is_null() || (storedFields.is_object() && storedFields.empty())) {
            stored["dataFields"] = newMetadata["dataFields"];
        }
        const Json merged = tenantCatalogMetadata(member(stored, "dataFields"), member(stored, "materialTypeName"));
        std::string materialTypeKey = nullableText((*existing)["material_type_key"])
                                          .value_or(payloadKey.is_null() ? std::string("book") : recordLayerValueText(payloadKey));
        executor.execute(
            "UPDATE tenant_catalogs SET tenant_catalog_uuid = COALESCE(tenant_catalog_uuid, id), material_type_key = ?, "
            "local_metadata_json = ?, detached_at = NULL, updated_at = ? WHERE id = ?",
            {materialTypeKey, merged.dump(), utcNow(), id});
        return id;
    }

    const std::string id = newId();
    const std::string now = utcNow();
    try {
        executor.execute(
            "INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key, "
            "local_overrides_json, local_metadata_json, detached_at, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, NULL, ?, NULL, ?, ?)",
            {id, id, tenantId, catalogId, payloadKey.is_null() ? std::string("book") : recordLayerValueText(payloadKey),
             newMetadata.dump(), now, now});
    } catch (const sqlite::SqliteError& error) {
        // Another writer created the record first: merge into theirs.
        if (retry && isUniqueConstraintError(error)) {
            return findOrCreateTenantCatalog(executor, tenantId, catalogId, payload, false);
        }
        throw;
    }
    return id;
}

std::string ensureTenantCatalogForLibraryCatalog(sqlite::Connection& executor, const Json& libraryCatalogRow) {
    const auto tenantId = recordLayerValueText(member(libraryCatalogRow, "tenant_id"));
    const auto catalogId = recordLayerValueText(member(libraryCatalogRow, "catalog_id"));
    if (tenantId.empty() || catalogId.empty()) return {};
    const auto linked = recordLayerValueText(member(libraryCatalogRow, "tenant_catalog_id"));
    if (!linked.empty()) return linked;

    const Json payload = {{"materialTypeKey", member(libraryCatalogRow, "material_type_key")},
                          {"materialTypeName", nullptr},
                          {"dataFields", nullptr}};
    const auto tenantCatalogId = findOrCreateTenantCatalog(executor, tenantId, catalogId, payload, true);
    executor.execute("UPDATE library_catalogs SET tenant_catalog_id = ?, updated_at = ? WHERE id = ?",
                     {tenantCatalogId, utcNow(), recordLayerValueText(member(libraryCatalogRow, "id"))});
    return tenantCatalogId;
}

// ---- Related rows of the shared record -----------------------------------------------------

bool mapHasOnlyBlankValues(const Json& map) {
    if (!map.is_object()) return true;
    for (const auto& [key, value] : map.items()) {
        if (!trimmedText(recordLayerValueText(value)).empty()) return false;
    }
    return true;
}

void upsertLocalCatalogRelatedRows(sqlite::Connection& executor, const std::string& catalogId, const Json& basic,
                                   const Json& publication, const Json& classification) {
    const auto timestamp = utcNow();
    upsertLocalCatalogPublication(executor, catalogId, publication, timestamp);
    upsertLocalCatalogContributors(executor, catalogId, basic, timestamp);
    upsertLocalCatalogClassifications(executor, catalogId, classification, timestamp);
}

void upsertLocalCatalogPublication(sqlite::Connection& executor, const std::string& catalogId,
                                   const Json& publication, const std::string& timestamp) {
    if (mapHasOnlyBlankValues(publication)) return;
    const auto edition = nullableText(publication, "edition");
    const auto volume = nullableText(publication, "volume");
    const auto issue = nullableText(publication, "issue");
    const auto date = nullableText(publication, "publicationDate");
    // IS compares NULL with NULL as equal: a missing part matches only a missing column.
    const auto found = executor.queryValue(
        "SELECT 1 FROM catalog_publications WHERE catalog_id = ? AND edition IS ? AND volume IS ? AND issue IS ? "
        "AND publication_date IS ? LIMIT 1",
        {catalogId, boundOptional(edition), boundOptional(volume), boundOptional(issue), boundOptional(date)});
    if (found) return;
    executor.execute(
        "INSERT INTO catalog_publications (id, catalog_id, edition, volume, issue, publication_date, "
        "publication_place, metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {newId(), catalogId, boundOptional(edition), boundOptional(volume), boundOptional(issue), boundOptional(date),
         boundOptional(nullableText(publication, "publicationPlace")), publication.dump(), timestamp, timestamp});
}

void upsertLocalCatalogContributors(sqlite::Connection& executor, const std::string& catalogId, const Json& basic,
                                    const std::string& timestamp) {
    std::vector<std::string> names;
    auto addName = [&](const std::string& raw) {
        const auto name = trimmedText(raw);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    auto addNames = [&](const Json& value) {
        if (value.is_null()) return;
        if (value.is_array()) {
            for (const auto& element : value) addName(recordLayerValueText(element));
            return;
        }
        const auto text = recordLayerValueText(value);
        std::size_t start = 0;
        while (true) {
            const auto comma = text.find(',', start);
            addName(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    };
    addNames(member(basic, "author"));
    addNames(member(basic, "contributors"));

    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto found = executor.queryValue(
            "SELECT 1 FROM catalog_contributors WHERE catalog_id = ? AND name = ? LIMIT 1", {catalogId, names[i]});
        if (found) continue;
        executor.execute(
            "INSERT INTO catalog_contributors (id, catalog_id, name, role, display_order, metadata_json, created_at, "
            "updated_at) VALUES (?, ?, ?, ?, ?, NULL, ?, ?)",
            {newId(), catalogId, names[i], i == 0 ? "author" : "contributor", static_cast<long long>(i), timestamp,
             timestamp});
    }
}

void upsertLocalCatalogClassifications(sqlite::Connection& executor, const std::string& catalogId,
                                       const Json& classification, const std::string& timestamp) {
    static constexpr std::array<std::pair<const char*, const char*>, 6> kSchemes = {{{"local", "classification"},
                                                                                    {"ddc", "ddcNumber"},
                                                                                    {"lcc", "lccNumber"},
                                                                                    {"udc", "udcNumber"},
                                                                                    {"cutter", "cutterNumber"},
                                                                                    {"call", "callNumber"}}};
    for (const auto& [scheme, key] : kSchemes) {
        const auto value = nullableText(classification, key);
        if (!value) continue;
        const auto found = executor.queryValue(
            "SELECT 1 FROM catalog_classifications WHERE catalog_id = ? AND scheme = ? AND value = ? LIMIT 1",
            {catalogId, scheme, *value});
        if (found) continue;
        executor.execute(
            "INSERT INTO catalog_classifications (id, catalog_id, scheme, value, source, confidence_score, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, 'shelvora', 100, ?, ?)",
            {newId(), catalogId, scheme, *value, timestamp, timestamp});
    }
}

}  // namespace shelvora::collection
