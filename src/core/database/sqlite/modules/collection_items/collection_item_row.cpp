#include "core/database/sqlite/modules/collection_items/collection_item_row.h"

#include "core/database/sqlite/modules/collection_items/catalog_cover_values.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/modules/collection_items/library_catalog_ids.h"
#include "core/database/sqlite/modules/collection_items/periodical_issue_count.h"
#include "core/database/sqlite/modules/collection_items/periodical_summary.h"
#include "core/utils/text.h"

#include <algorithm>

namespace shelvora::collection {

namespace {

Json itemRowTextOrNull(const Json& row, const char* key) {
    const Json& value = member(row, key);
    if (value.is_null()) return nullptr;
    return value.is_string() ? value : Json(scalarText(value));
}

std::string itemRowTextOr(const Json& row, const char* key, const std::string& fallback = {}) {
    const Json& value = member(row, key);
    if (value.is_null()) return fallback;
    return value.is_string() ? value.get<std::string>() : scalarText(value);
}

std::int64_t integerOf(const Json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number()) return static_cast<std::int64_t>(value.get<double>());
    if (value.is_string()) {
        try {
            std::size_t used = 0;
            const auto text = trim(value.get<std::string>());
            const auto number = std::stoll(text, &used);
            if (used == text.size()) return number;
        } catch (...) {
        }
    }
    return 0;
}

Json itemRowFirstMap(const Json& a, const Json& b, const char* key) {
    if (member(a, key).is_object()) return a[key];
    if (member(b, key).is_object()) return b[key];
    return Json::object();
}

// The basic group's key when present (even blank), else the row's column; trimmed.
std::string itemRowScopedText(const Json& basic, const char* key, const Json& row, const char* column) {
    if (basic.is_object() && basic.contains(key)) return nullableText(basic[key]).value_or("");
    return nullableText(member(row, column)).value_or("");
}

}  // namespace

Json serializeCollectionItemRow(const sqlite::Row& row, const std::vector<sqlite::Row>& rawCopies,
                                bool includeCopyRows, const Json& owningLibraries, const CalendarDate& today) {
    Json copyRows = Json::array();
    for (const auto& copy : rawCopies) copyRows.push_back(serializeCopyRow(copy));

    const Json localMetadata = mapFromJson(member(row, "local_metadata_json"));
    const Json defaults = mapFromJson(member(row, "acquisition_defaults_json"));
    const std::string typeKey = itemRowTextOr(row, "material_type_key", "book");
    const std::int64_t summaryTotal = integerOf(member(row, "summary_total_copies"));

    Json dataFields = member(localMetadata, "dataFields").is_object() ? localMetadata["dataFields"]
                                                                       : mapFromJson(member(row, "metadata_json"));
    if (!copyRows.empty() || summaryTotal == 0) {
        dataFields = periodicalDataFieldsWithIssueSummary(dataFields, itemRowTextOr(row, "material_type_key"), copyRows, today);
    }
    const bool periodical = isPeriodicalMetadataPayload(dataFields, itemRowTextOr(row, "material_type_key"), copyRows);
    const Json& basic = member(dataFields, "basic");

    const IsbnPair isbns = catalogIsbns(basic, row);
    const std::string isbn13 = isbns.isbn13.value_or("");
    const std::string isbn10 = isbns.isbn10.value_or("");
    std::vector<std::string> identifiers;
    if (!trim(isbn13).empty()) identifiers.push_back("ISBN-13 " + isbn13);
    if (!trim(isbn10).empty()) identifiers.push_back("ISBN-10 " + isbn10);

    std::int64_t copies = 0;
    if (!copyRows.empty()) {
        for (const auto& copy : copyRows) {
            if (!periodical || !isPeriodicalNoArrivalCopy(copy)) ++copies;
        }
    } else {
        copies = summaryTotal;
        if (copies == 0) copies = integerOf(member(localMetadata, "copyCount"));
    }
    std::int64_t currentIssues = copies;
    if (periodical) {
        currentIssues = copyRows.empty() ? integerOf(member(row, "summary_current_periodical_issue_count"))
                                         : periodicalCurrentIssueCount(copyRows);
    }

    std::string status;
    if (integerOf(member(row, "summary_issued_count")) >= 1) {
        status = "Issued";
    } else if (!rawCopies.empty() && !member(rawCopies.front(), "status").is_null() &&
               !itemRowTextOr(rawCopies.front(), "status").empty()) {
        status = itemRowTextOr(rawCopies.front(), "status");
    } else if (const auto summary = nullableText(member(row, "summary_status"))) {
        status = *summary;
    } else {
        status = copies < 1 ? "Draft" : "Available";
    }

    const std::string id = itemRowTextOr(row, "library_catalog_id");
    const std::string catalogId = itemRowTextOr(row, "catalog_id");
    Json item = Json::object();
    item["id"] = id;
    item["libraryCatalogUuid"] = itemRowTextOr(row, "library_catalog_uuid", id);
    item["catalogId"] = catalogId;
    item["catalogUuid"] = itemRowTextOr(row, "catalog_uuid", catalogId);
    item["tenantCatalogId"] = itemRowTextOrNull(row, "tenant_catalog_id");
    item["tenantCatalogUuid"] = itemRowTextOrNull(row, "tenant_catalog_uuid");
    item["title"] = itemRowScopedText(basic, "title", row, "primary_title");
    item["subtitle"] = itemRowScopedText(basic, "subtitle", row, "subtitle");
    item["typeKey"] = typeKey;
    item["type"] = member(localMetadata, "materialTypeName").is_null()
                       ? typeKey
                       : itemRowTextOr(localMetadata, "materialTypeName", typeKey);
    item["libraryIds"] = Json::array({itemRowTextOr(row, "library_id")});
    item["libraryAccess"] = itemRowTextOr(row, "library_name");
    item["owningLibraries"] = owningLibraries.is_array() ? owningLibraries : Json::array();
    item["currentShelfLocation"] = periodical ? periodicalCurrentShelfLocation(copyRows) : "";
    item["isbn13"] = isbn13;
    item["isbn10"] = isbn10;
    item["identifiers"] = join(identifiers, ", ");
    item["copies"] = copies;
    item["currentIssuesCount"] = currentIssues;
    item["status"] = status;
    std::string image = coverUrl(basic).value_or("");
    if (image.empty()) image = itemRowTextOr(row, "cover_url");
    item["imageUrl"] = image;
    const auto remote = remoteCoverUrlForRow(row);
    item["remoteCoverUrl"] = remote ? Json(*remote) : Json(nullptr);
    item["dataFields"] = dataFields;
    item["copyFields"] = itemRowFirstMap(defaults, localMetadata, "copyFields");
    item["circulationRules"] = mapFromJson(member(row, "circulation_rules_json"));
    item["acquisitionDefaults"] = defaults;
    item["displayRules"] = mapFromJson(member(row, "display_rules_json"));
    item["copyRows"] = includeCopyRows ? copyRows : Json::array();
    item["accessionSettings"] = itemRowFirstMap(defaults, localMetadata, "accessionSettings");
    item["barcodeSettings"] = itemRowFirstMap(defaults, localMetadata, "barcodeSettings");
    item["catalogCreatedAt"] = itemRowTextOrNull(row, "catalog_created_at");
    item["catalogUpdatedAt"] = itemRowTextOrNull(row, "catalog_updated_at");
    item["createdAt"] = itemRowTextOrNull(row, "library_catalog_created_at");
    item["updatedAt"] = itemRowTextOrNull(row, "library_catalog_updated_at");
    return item;
}

std::map<std::string, Json> collectionOwningLibrariesByTenantCatalog(sqlite::Connection& executor,
                                                                      const std::string& tenantId,
                                                                      const std::vector<sqlite::Row>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) {
        if (!isVirtualLibraryCatalogId(itemRowTextOr(row, "library_catalog_id"))) continue;
        const auto id = trim(itemRowTextOr(row, "tenant_catalog_id"));
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    std::map<std::string, Json> owners;
    if (ids.empty()) return owners;
    std::string sql =
        // Named index and join order: statistics taken while the store was small would read every holding.
        "SELECT lc.tenant_catalog_id, l.id AS library_id, l.name AS library_name FROM library_catalogs lc "
        "INDEXED BY idx_library_catalog_tenant_catalog_lookup "
        "CROSS JOIN libraries l ON l.id = lc.library_id WHERE lc.tenant_id = ? AND lc.deleted_at IS NULL "
        "AND EXISTS (SELECT 1 FROM copies cp WHERE cp.library_catalog_id = lc.id AND cp.deleted_at IS NULL) "
        "AND lc.tenant_catalog_id IN (";
    sqlite::Params args{tenantId};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        sql += i == 0 ? "?" : ", ?";
        args.emplace_back(ids[i]);
    }
    sql += ") ORDER BY l.name COLLATE NOCASE, l.id";
    for (const auto& owner : executor.query(sql, args)) {
        const auto tenantCatalogId = trim(itemRowTextOr(owner, "tenant_catalog_id"));
        const auto name = trim(itemRowTextOr(owner, "library_name"));
        if (tenantCatalogId.empty() || name.empty()) continue;
        auto& list = owners[tenantCatalogId];
        if (!list.is_array()) list = Json::array();
        list.push_back(Json{{"id", itemRowTextOr(owner, "library_id")}, {"name", name}});
    }
    return owners;
}

}  // namespace shelvora::collection
