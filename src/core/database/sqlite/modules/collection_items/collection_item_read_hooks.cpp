#include "core/database/sqlite/modules/collection_items/collection_item_read_hooks.h"

#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"

namespace shelvora::collection {

namespace {

// The item reads ask for one row more than they show, to tell an item with too many copies.
constexpr int kDetailCopyRowLimit = 1000;

std::string textOr(const Json& row, const char* key, const std::string& fallback = {}) {
    if (auto text = nullableText(row, key)) return *text;
    return fallback;
}

Json nullableColumn(const Json& row, const char* key) {
    if (auto text = nullableText(row, key)) return *text;
    return nullptr;
}

Json firstMap(const Json& a, const Json& b, const char* key) {
    if (a.contains(key) && a[key].is_object()) return a[key];
    if (b.contains(key) && b[key].is_object()) return b[key];
    return Json::object();
}

}  // namespace

Json periodicalDataFieldsWithIssueSummary(const CollectionItemReadHooks& hooks, const Json& dataFields,
                                          const std::string& materialTypeKey, const Json& copyRows) {
    return periodicalSanitisedDataFieldsWithIssueSummary(hooks, sanitizeTenantCatalogDataFields(dataFields),
                                                         materialTypeKey, copyRows);
}

Json periodicalSanitisedDataFieldsWithIssueSummary(const CollectionItemReadHooks& hooks, Json sanitisedFields,
                                                   const std::string& materialTypeKey, const Json& copyRows) {
    if (hooks.periodicalSanitisedDataFieldsWithIssueSummary) {
        return hooks.periodicalSanitisedDataFieldsWithIssueSummary(std::move(sanitisedFields), materialTypeKey,
                                                                   copyRows);
    }
    return sanitisedFields;
}

Json collectionItemRowById(const CollectionItemReadHooks& hooks, sqlite::Connection& executor,
                           const std::string& tenantId, const std::string& libraryCatalogId) {
    if (hooks.collectionItemRowById) return hooks.collectionItemRowById(tenantId, libraryCatalogId);

    const auto row = executor.queryOne(
        "SELECT id, library_catalog_uuid, catalog_id, tenant_catalog_id, library_id, material_type_key, "
        "local_metadata_json, acquisition_defaults_json, circulation_rules_json, display_rules_json, "
        "created_at, updated_at FROM library_catalogs WHERE tenant_id = ? AND id = ? AND deleted_at IS NULL "
        "LIMIT 1",
        {tenantId, libraryCatalogId});
    if (!row) return Json::object();

    auto copies = executor.query(
        "SELECT * FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL ORDER BY created_at ASC LIMIT ?",
        {libraryCatalogId, kDetailCopyRowLimit + 1});
    Json copyRows = Json::array();
    if (copies.size() <= static_cast<std::size_t>(kDetailCopyRowLimit)) {
        for (const auto& copy : copies) copyRows.push_back(serializeCopyRow(copy));
    }

    const Json metadata = mapFromJson((*row)["local_metadata_json"]);
    const Json defaults = mapFromJson((*row)["acquisition_defaults_json"]);
    const std::string id = textOr(*row, "id");
    const std::string typeKey = textOr(*row, "material_type_key", "book");

    Json item = Json::object();
    item["id"] = id;
    item["libraryCatalogUuid"] = textOr(*row, "library_catalog_uuid", id);
    item["catalogId"] = textOr(*row, "catalog_id");
    item["tenantCatalogId"] = nullableColumn(*row, "tenant_catalog_id");
    item["typeKey"] = typeKey;
    item["type"] = nullableText(metadata, "materialTypeName").value_or(typeKey);
    item["libraryIds"] = Json::array({textOr(*row, "library_id")});
    item["copies"] = copyRows.size();
    item["dataFields"] = metadata.contains("dataFields") && metadata["dataFields"].is_object()
                             ? metadata["dataFields"]
                             : Json::object();
    item["copyFields"] = firstMap(defaults, metadata, "copyFields");
    item["circulationRules"] = mapFromJson((*row)["circulation_rules_json"]);
    item["acquisitionDefaults"] = defaults;
    item["displayRules"] = mapFromJson((*row)["display_rules_json"]);
    item["copyRows"] = std::move(copyRows);
    item["accessionSettings"] = firstMap(defaults, metadata, "accessionSettings");
    item["barcodeSettings"] = firstMap(defaults, metadata, "barcodeSettings");
    item["createdAt"] = nullableColumn(*row, "created_at");
    item["updatedAt"] = nullableColumn(*row, "updated_at");
    return item;
}

Json normalizeCoverWithoutDownload(const CollectionItemReadHooks& hooks, sqlite::Connection& executor,
                                   const Json& dataFields, const std::string& catalogId,
                                   const std::string& materialTypeKey) {
    if (hooks.normalizeCoverWithoutDownload) {
        return hooks.normalizeCoverWithoutDownload(executor, dataFields, catalogId, materialTypeKey);
    }
    return dataFields;
}

}  // namespace shelvora::collection
