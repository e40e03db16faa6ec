#include "core/database/sqlite/modules/collection_items/bulk_import_rows.h"

#include <tuple>

#include "core/database/sqlite/modules/collection_items/accession_settings.h"
#include "core/database/sqlite/modules/collection_items/catalog_cover_values.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"
#include "core/database/sqlite/modules/collection_items/collection_import_job_records.h"
#include "core/database/sqlite/modules/collection_items/collection_import_preview.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/modules/collection_items/import_field_definitions.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/utils/text.h"
#include "core/domain/collection/collection_import_payload_validation.h"

namespace shelvora::collection {

namespace {

Json groupOf(const Json& dataFields, const char* name) {
    const Json& group = member(dataFields, name);
    return group.is_object() ? group : Json::object();
}

// Copies whose status or metadata the copy write refuses: the row-by-row path fails the row with
// the store's sentence, where the bulk write would end the whole chunk.
bool copiesWritable(const std::map<std::string, Json>& rowsByLibrary) {
    try {
        for (const auto& [libraryId, rows] : rowsByLibrary) {
            for (const auto& row : rows) {
                Json metadata = row;
                metadata["status"] = normalizeCopyInventoryStatus(member(row, "status"));
                sanitizeCopyMetadata(metadata);
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Work the row-by-row path does and the bulk path leaves out: numbered barcodes, and an inline
// cover image that item creation stores as a file.
bool needsRowByRowWork(const Json& payload, const Json& basic) {
    if (member(normalizeBarcodeSettings(member(payload, "barcodeSettings")), "mode") == "auto") return true;
    const auto key = imageKey(basic);
    const Json& image = member(basic, key ? key->c_str() : "image");
    return image.is_object() && nullableText(image, "dataUrl").has_value();
}

std::optional<FastImportRow> eligibleRow(const sqlite::Row& claimed, const std::string& tenantId,
                                         const std::string& accessionMode, const Json& definitions) {
    FastImportRow row;
    row.itemId = scalarText(member(claimed, "id"));
    if (row.itemId.empty()) return std::nullopt;
    const Json& number = member(claimed, "row_number");
    row.rowNumber = number.is_number_integer() ? number.get<long long>() : 0;

    row.payload = mapFromJson(member(claimed, "payload_json"));
    row.payload["tenant_id"] = tenantId;
    row.explicitIdentifiers = collectionImportHasExplicitCopyIdentifiers(member(row.payload, "copyRows"));
    try {
        validateCollectionImportPayload(row.payload, accessionMode, importDefinitionFor(definitions, row.payload));
    } catch (const CollectionImportPayloadException&) {
        return std::nullopt;
    }
    try {
        row.dataFields = sanitizeCommonCatalogDataFields(member(row.payload, "dataFields"));
        // The organization and library records keep the data fields cleaned this way; a value
        // they refuse fails the row on the row-by-row path.
        row.tenantDataFields = sanitizeTenantCatalogDataFields(member(row.payload, "dataFields"));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    row.basic = groupOf(row.dataFields, "basic");
    row.publication = groupOf(row.dataFields, "publication");
    row.classification = groupOf(row.dataFields, "classification");
    std::tie(row.isbn10, row.isbn13) = basicGroupIsbns(row.basic);
    row.titleKey = fastImportTitleKey(row.basic, row.publication);
    if (!row.isbn10 && !row.isbn13 && !row.titleKey) return std::nullopt;

    row.libraryIds = ItemCreation::libraryIdsForCollectionPayload(row.payload);
    if (row.libraryIds.empty()) return std::nullopt;
    row.copyRowsByLibrary = ItemCreation::copyRowsByLibraryForPayload(row.payload, row.libraryIds);
    for (const auto& libraryId : row.libraryIds) {
        const Json& rows = row.copyRowsByLibrary[libraryId];
        if (!rows.is_array() || rows.empty()) return std::nullopt;
    }
    if (payloadHasImportErrors(row.payload) || member(row.payload, "marcSource").is_object()) return std::nullopt;

    const Json& copyRows = member(row.payload, "copyRows");
    if (copyRows.is_array() && copyRows.size() > kMaxCopyRowsPerSave) return std::nullopt;
    if (!copiesWritable(row.copyRowsByLibrary) || needsRowByRowWork(row.payload, row.basic)) return std::nullopt;

    const Json& typeKey = member(row.payload, "materialTypeKey");
    row.materialTypeKey = typeKey.is_null() ? std::string("book") : scalarText(typeKey);
    if (row.isbn13) row.catalogKey = "13:" + *row.isbn13;
    else if (row.isbn10) row.catalogKey = "10:" + *row.isbn10;
    else row.catalogKey = "title:" + *row.titleKey;
    return row;
}

}  // namespace

std::pair<std::optional<std::string>, std::optional<std::string>> basicGroupIsbns(const Json& basic) {
    const IsbnPair isbns = catalogIsbns(basic);
    return {isbns.isbn10, isbns.isbn13};
}

std::string catalogTitleKey(std::string_view title) { return toLowerUnicode(trim(title)); }

std::optional<std::string> fastImportTitleKey(const Json& basic, const Json& publication) {
    const std::string title = catalogTitleKey(scalarText(member(basic, "title")));
    if (title.empty()) return std::nullopt;
    const Json& given = member(publication, "publicationYear");
    const Json& year = given.is_null() ? member(publication, "year") : given;
    return title + "|" + trim(scalarText(year));
}

std::string storedCatalogTitleKey(const std::string& titleKey, const Json& publishedYear) {
    return titleKey + "|" + trim(scalarText(publishedYear));
}

std::vector<FastImportRow> fastImportEligibleRows(const std::vector<sqlite::Row>& claimed,
                                                  const std::string& tenantId, const std::string& accessionMode,
                                                  const Json& definitions) {
    std::vector<FastImportRow> rows;
    rows.reserve(claimed.size());
    for (const auto& entry : claimed) {
        if (auto row = eligibleRow(entry, tenantId, accessionMode, definitions)) rows.push_back(std::move(*row));
    }
    return rows;
}

}  // namespace shelvora::collection
