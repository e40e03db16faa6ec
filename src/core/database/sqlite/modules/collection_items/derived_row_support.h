#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// Shared pieces of the derived-row writers (single refresh, imported and bulk forms). Internal to
// copy_summary, copy_search_index and bulk_refresh.
namespace shelvora::collection::derived {

// An open issue or renewal that holds its copy.
inline constexpr const char* kActiveCirculationCondition =
    "closed_at IS NULL AND LOWER(transaction_type) IN ('issue', 'renewal') "
    "AND LOWER(status) IN ('issued', 'renewed', 'active', 'open')";
// One value per copy on loan: the open-loan key, else the copy id.
inline constexpr const char* kCirculationCopyKey = "COALESCE(NULLIF(active_copy_lookup_key, ''), copy_id)";

inline constexpr const char* kCopyHasIdentifierCondition =
    "(TRIM(COALESCE(accession_number, '')) <> '' OR TRIM(COALESCE(barcode, '')) <> '' "
    "OR TRIM(COALESCE(qr_code, '')) <> '' OR TRIM(COALESCE(rfid_uid, '')) <> '')";

// The copies columns that a CollectionCopyRow is read from.
inline constexpr const char* kCopyRowColumns =
    "id, copy_uuid, library_id, accession_number, barcode, qr_code, rfid_uid, shelf_location, status, "
    "copy_metadata_json, created_at, updated_at";

enum class DerivedTable { Summary, SearchIndex };
const char* tableName(DerivedTable table);

// A column value as text: texts as stored, numbers as JSON writes them, null as "".
std::string columnText(const Json& value);
// The same, none for null.
std::optional<std::string> optionalText(const Json& value);
// The trimmed text, or NULL when that is empty: every text column of the derived rows.
sqlite::Value textOrNull(const std::string& text);
// The count column of one COUNT query; null reads as 0.
std::int64_t countOf(sqlite::Connection& executor, const std::string& sql, const sqlite::Params& params);

// One library_catalog_copy_summary row, updated in place when stored (created_at kept), else
// inserted.
struct SummaryRow {
    std::string libraryCatalogId, tenantId, libraryId;
    std::int64_t total = 0, periodicalCount = 0, available = 0, issued = 0, lost = 0, damaged = 0, withdrawn = 0,
                 attention = 0, restricted = 0, identified = 0;
    std::string statusSummary;
    std::string statusText;
};
void writeSummaryRow(sqlite::Connection& executor, const SummaryRow& row, const std::string& refreshedAt);

// One copy_search_index row, written the same way.
struct SearchIndexRow {
    std::string libraryCatalogId, tenantId, libraryId, catalogId, materialTypeKey;
    std::string titleText, identifierText, copyIdentifierText, shelfText, statusText, searchText;
};
void writeSearchIndexRow(sqlite::Connection& executor, const SearchIndexRow& row, const std::string& refreshedAt);

// The columns of a library catalogue joined to its record that its search-index row's catalogue
// parts are built from, each as the row read gives it (null, number or text).
struct CatalogColumns {
    Json localMetadataJson, primaryTitle, subtitle, publisherName, publishedYear, isbn10, isbn13, lccn, subjectsJson,
        metadataJson;
};
// The same columns of a row read by name (refreshCopySearchIndex's read).
CatalogColumns catalogColumnsOf(const Json& catalogRow);

// The catalogue parts of a search-index row; the same for the single and the bulk refresh.
struct CatalogSearchParts {
    std::string titleText;
    std::string identifierText;
    std::string catalogPart;
};
CatalogSearchParts catalogSearchParts(const CatalogColumns& catalog);
CatalogSearchParts catalogSearchParts(const Json& catalogRow);

// The non-empty parts, each trimmed, joined by one blank.
std::string joinNonEmpty(const std::vector<std::string>& parts);

}  // namespace shelvora::collection::derived
