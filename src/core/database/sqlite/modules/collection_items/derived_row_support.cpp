#include "core/database/sqlite/modules/collection_items/derived_row_support.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/database/sqlite/changed_column_update.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/utils/text.h"

namespace shelvora::collection::derived {

namespace {

// The member's value when the map has the key (a null counts as present), else the fallback.
Json keyOrFallback(const Json& map, const char* key, const Json& fallback) {
    const auto it = map.find(key);
    return it != map.end() ? *it : fallback;
}

Json group(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_object() ? *it : Json::object();
}

}  // namespace

const char* tableName(DerivedTable table) {
    return table == DerivedTable::Summary ? "library_catalog_copy_summary" : "copy_search_index";
}

std::string columnText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return {};
}

std::optional<std::string> optionalText(const Json& value) {
    if (value.is_null()) return std::nullopt;
    return columnText(value);
}

sqlite::Value textOrNull(const std::string& text) {
    auto trimmed = trim(text);
    if (trimmed.empty()) return nullptr;
    return trimmed;
}

std::int64_t countOf(sqlite::Connection& executor, const std::string& sql, const sqlite::Params& params) {
    const auto row = executor.queryOne(sql, params);
    if (!row) return 0;
    const auto& count = (*row)["count"];
    return count.is_number() ? count.get<std::int64_t>() : 0;
}

std::string joinNonEmpty(const std::vector<std::string>& parts) {
    // The search texts of a large holding run to megabytes: one allocation, no copy per part.
    std::size_t total = 0;
    for (const auto& part : parts) total += part.size() + 1;
    std::string text;
    text.reserve(total);
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (const auto& part : parts) {
        std::size_t begin = 0, end = part.size();
        while (begin < end && isSpace(part[begin])) ++begin;
        while (end > begin && isSpace(part[end - 1])) --end;
        if (begin == end) continue;
        if (!text.empty()) text += ' ';
        text.append(part, begin, end - begin);
    }
    return text;
}

CatalogColumns catalogColumnsOf(const Json& catalogRow) {
    const auto column = [&](const char* name) {
        const auto it = catalogRow.find(name);
        return it != catalogRow.end() ? *it : Json();
    };
    return {column("local_metadata_json"), column("primary_title"), column("subtitle"), column("publisher_name"),
            column("published_year"), column("isbn_10"), column("isbn_13"), column("lccn"), column("subjects_json"),
            column("metadata_json")};
}

CatalogSearchParts catalogSearchParts(const Json& catalogRow) { return catalogSearchParts(catalogColumnsOf(catalogRow)); }

CatalogSearchParts catalogSearchParts(const CatalogColumns& catalog) {
    const Json localMetadata = mapFromJson(catalog.localMetadataJson);
    const Json dataFields = group(localMetadata, "dataFields");
    const Json basic = group(dataFields, "basic");
    const Json publication = group(dataFields, "publication");
    const Json classification = group(dataFields, "classification");

    const auto [isbn10, isbn13] = catalogIsbns(basic, Json{{"isbn_10", catalog.isbn10}, {"isbn_13", catalog.isbn13}});
    const auto issn = nullableText(basic, "issn");
    Json lccnValue = classification.contains("lccn") ? classification["lccn"] : Json();
    if (lccnValue.is_null()) lccnValue = catalog.lccn;
    const auto lccn = nullableText(lccnValue);

    const auto title = nullableText(keyOrFallback(basic, "title", catalog.primaryTitle));
    const auto subtitle = nullableText(keyOrFallback(basic, "subtitle", catalog.subtitle));
    const auto publisher = nullableText(keyOrFallback(basic, "publisher", catalog.publisherName));
    auto year = nullableText(publication, "publicationYear");
    if (!year) year = nullableText(catalog.publishedYear);

    CatalogSearchParts parts;
    parts.titleText = joinNonEmpty({title.value_or(""), subtitle.value_or("")});
    parts.identifierText = identifierText(isbn10, isbn13, issn, lccn);
    // A local metadata that decoded to a map gives its search text from that map, not from a
    // second decoding of its text; the map is what that decoding would give.
    const auto localText = localMetadata.empty() ? jsonSearchText(catalog.localMetadataJson)
                                                 : flattenSearchText(localMetadata);
    // The record's own values of the fields the library holds otherwise are left out, as the
    // scoped title and the rest above leave them; its subject list follows its subject field.
    std::vector<std::string> replaced;
    const auto recordText = sharedRecordSearchText(catalog.metadataJson, dataFields, replaced);
    const bool subjectsReplaced = std::any_of(replaced.begin(), replaced.end(), [](const std::string& field) {
        return field == "basic.subject" || field == "basic.subjectHeadings";
    });
    const auto subjectsText = subjectsReplaced ? std::nullopt : jsonSearchText(catalog.subjectsJson);
    parts.catalogPart = joinNonEmpty({publisher.value_or(""), year.value_or(""), subjectsText.value_or(""),
                                      recordText.value_or(""), localText.value_or("")});
    return parts;
}

namespace {

// The created_at a rewritten row keeps: its own, trimmed, or the refresh time when it has none.
constexpr const char* kKeptCreatedAt = "COALESCE(NULLIF(TRIM(created_at), ''), ?)";

}  // namespace

void writeSummaryRow(sqlite::Connection& executor, const SummaryRow& row, const std::string& refreshedAt) {
    // A stored row is updated in place (its created_at kept): a replace would rewrite the entry of
    // every index of the table, an update only those of the columns that change.
    executor.execute(
        "UPDATE library_catalog_copy_summary SET tenant_id = ?, library_id = ?, total_copies = ?, "
        "current_periodical_issue_count = ?, available_count = ?, issued_count = ?, lost_count = ?, damaged_count = ?, "
        "withdrawn_count = ?, attention_count = ?, restricted_count = ?, current_identifier_count = ?, "
        "status_summary = ?, status_text = ?, refreshed_at = ?, created_at = " + std::string(kKeptCreatedAt) +
            ", updated_at = ? WHERE library_catalog_id = ?",
        {textOrNull(row.tenantId), textOrNull(row.libraryId), row.total, row.periodicalCount, row.available, row.issued,
         row.lost, row.damaged, row.withdrawn, row.attention, row.restricted, row.identified,
         textOrNull(row.statusSummary), textOrNull(row.statusText), refreshedAt, refreshedAt, refreshedAt,
         textOrNull(row.libraryCatalogId)});
    if (executor.changes() > 0) return;
    executor.execute(
        "INSERT OR REPLACE INTO library_catalog_copy_summary (library_catalog_id, tenant_id, library_id, total_copies, "
        "current_periodical_issue_count, available_count, issued_count, lost_count, damaged_count, withdrawn_count, "
        "attention_count, restricted_count, current_identifier_count, status_summary, status_text, refreshed_at, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {textOrNull(row.libraryCatalogId), textOrNull(row.tenantId), textOrNull(row.libraryId), row.total,
         row.periodicalCount, row.available, row.issued, row.lost, row.damaged, row.withdrawn, row.attention,
         row.restricted, row.identified, textOrNull(row.statusSummary), textOrNull(row.statusText), refreshedAt,
         refreshedAt, refreshedAt});
}

void writeSearchIndexRow(sqlite::Connection& executor, const SearchIndexRow& row, const std::string& refreshedAt) {
    // A stored row is updated in place, naming only the columns that change: each one named
    // rewrites its entries in the table's indexes, and while the texts the holding's search text
    // is built from stay the same, the triggers that rebuild that text (a large one for a large
    // holding) do not fire.
    const auto stored = executor.queryOne(
        "SELECT tenant_id, library_id, catalog_id, material_type_key, title_text, identifier_text, "
        "copy_identifier_text, shelf_text, status_text, search_text, refreshed_at, created_at, updated_at "
        "FROM copy_search_index WHERE library_catalog_id = ?",
        {textOrNull(row.libraryCatalogId)});
    if (stored) {
        std::vector<sqlite::ColumnValue> columns = {
            {"tenant_id", textOrNull(row.tenantId)},
            {"library_id", textOrNull(row.libraryId)},
            {"catalog_id", textOrNull(row.catalogId)},
            {"material_type_key", textOrNull(row.materialTypeKey)},
            {"title_text", textOrNull(row.titleText)},
            {"identifier_text", textOrNull(row.identifierText)},
            {"copy_identifier_text", textOrNull(row.copyIdentifierText)},
            {"shelf_text", textOrNull(row.shelfText)},
            {"status_text", textOrNull(row.statusText)},
            {"search_text", textOrNull(row.searchText)},
            {"refreshed_at", refreshedAt},
            {"updated_at", refreshedAt}};
        // The row keeps its created_at; one without (empty or blank) takes the refresh time.
        const auto& created = stored->at("created_at");
        if (!created.is_string() || trim(created.get<std::string>()).empty()) {
            columns.push_back({"created_at", refreshedAt});
        }
        sqlite::updateChangedColumns(executor, "copy_search_index", "library_catalog_id",
                                     textOrNull(row.libraryCatalogId), *stored, columns);
        return;
    }
    executor.execute(
        "INSERT OR REPLACE INTO copy_search_index (library_catalog_id, tenant_id, library_id, catalog_id, "
        "material_type_key, title_text, identifier_text, copy_identifier_text, shelf_text, status_text, search_text, "
        "refreshed_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {textOrNull(row.libraryCatalogId), textOrNull(row.tenantId), textOrNull(row.libraryId),
         textOrNull(row.catalogId), textOrNull(row.materialTypeKey), textOrNull(row.titleText),
         textOrNull(row.identifierText), textOrNull(row.copyIdentifierText), textOrNull(row.shelfText),
         textOrNull(row.statusText), textOrNull(row.searchText), refreshedAt, refreshedAt, refreshedAt});
}

}  // namespace shelvora::collection::derived
