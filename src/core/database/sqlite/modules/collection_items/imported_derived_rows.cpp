// The imported form of the derived-row refresh: both rows of a library catalogue that an import
// has just created, built from the saved payload and copy rows instead of read back.
#include <algorithm>
#include <unordered_set>

#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/derived_row_support.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

using derived::joinNonEmpty;
using derived::textOrNull;

Json group(const Json& map, const char* key) {
    if (!map.is_object()) return Json::object();
    const auto it = map.find(key);
    return it != map.end() && it->is_object() ? *it : Json::object();
}

// map[key], else fallback[key] when the first is null or missing.
Json memberOr(const Json& map, const Json& fallback, const char* key) {
    auto value = member(map, key);
    return value.is_null() ? member(fallback, key) : value;
}

std::vector<Json> rowList(const Json& copyRows) {
    std::vector<Json> rows;
    if (!copyRows.is_array()) return rows;
    for (const auto& row : copyRows) rows.push_back(row);
    return rows;
}

std::vector<std::string> normalizedStatuses(const std::vector<Json>& rows) {
    std::vector<std::string> statuses;
    statuses.reserve(rows.size());
    for (const auto& row : rows) statuses.push_back(normalizeCopyInventoryStatus(member(row, "status")));
    return statuses;
}

// Each non-blank value once, at its first occurrence, joined by blanks.
class DistinctText {
public:
    void add(const std::optional<std::string>& value) {
        if (value && !value->empty() && _seen.insert(*value).second) _parts.push_back(*value);
    }
    std::string text() const { return join(_parts, " "); }

private:
    std::unordered_set<std::string> _seen;
    std::vector<std::string> _parts;
};

}  // namespace

void refreshImportedLibraryCatalogDerivedData(sqlite::Connection& executor, const std::string& tenantId,
                                              const std::string& libraryId, const std::string& libraryCatalogId,
                                              const std::string& catalogId, const Json& payload,
                                              const Json& copyRows) {
    const auto rows = rowList(copyRows);
    const auto statuses = normalizedStatuses(rows);
    const auto total = static_cast<std::int64_t>(rows.size());
    std::int64_t available = 0, lost = 0, damaged = 0, withdrawn = 0, attention = 0, restricted = 0, identified = 0;
    const auto& attentionWords = attentionStatuses();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& status = statuses[i];
        available += status == "available";
        lost += status == "lost";
        damaged += status == "damaged";
        withdrawn += status == "withdrawn";
        attention += std::find(attentionWords.begin(), attentionWords.end(), status) != attentionWords.end();
        restricted += isRestrictedLendingRestriction(rows[i]);
        identified += nullableText(rows[i], "accessionNumber") || nullableText(rows[i], "barcode") ||
                      nullableText(rows[i], "qrCode") || nullableText(rows[i], "rfidUid");
    }
    const auto periodicalCount = periodicalCurrentIssueCount(copyRows.is_array() ? copyRows : Json::array());
    const auto statusSummary = statusSummaryFromValues(statuses, available, total);
    const auto statusText = statusSummaryTextFromValues(statuses);

    const std::string now = utcNow();
    // Imported copies are new: none of them is on loan yet.
    derived::writeSummaryRow(executor,
                             {libraryCatalogId, tenantId, libraryId, total, periodicalCount, available, 0, lost,
                              damaged, withdrawn, attention, restricted, identified, statusSummary,
                              statusText.value_or("")},
                             now);
    refreshImportedCopySearchIndex(executor, tenantId, libraryId, libraryCatalogId, catalogId, payload, copyRows, now);
}

void refreshImportedCopySearchIndex(sqlite::Connection& executor, const std::string& tenantId,
                                    const std::string& libraryId, const std::string& libraryCatalogId,
                                    const std::string& catalogId, const Json& payload, const Json& copyRows,
                                    const std::string& refreshedAt) {
    const Json dataFields = group(payload, "dataFields");
    const Json basic = group(dataFields, "basic");
    const Json publication = group(dataFields, "publication");
    const Json classification = group(dataFields, "classification");

    Json isbnSource = Json::object();
    for (const char* key : {"isbn", "isbn10", "isbn13"}) isbnSource[key] = memberOr(basic, payload, key);
    const auto [isbn10, isbn13] = catalogIsbns(isbnSource);
    const auto issn = nullableText(memberOr(basic, payload, "issn"));
    const auto lccn = nullableText(memberOr(classification, payload, "lccn"));
    const auto title = nullableText(memberOr(basic, payload, "title"));
    const auto subtitle = nullableText(memberOr(basic, payload, "subtitle"));
    const auto titleText = joinNonEmpty({title.value_or(""), subtitle.value_or("")});
    const auto identifiers = identifierText(isbn10, isbn13, issn, lccn);

    const auto rows = rowList(copyRows);
    const auto statuses = normalizedStatuses(rows);
    DistinctText copyIdentifiers, shelves, statusWords;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const char* key : {"accessionNumber", "barcode", "qrCode", "rfidUid"}) {
            copyIdentifiers.add(nullableText(rows[i], key));
        }
        shelves.add(nullableText(rows[i], "shelfLocation"));
        statusWords.add(statuses[i]);
    }
    const auto publisher = nullableText(memberOr(basic, payload, "publisher"));
    const auto year = nullableText(memberOr(publication, payload, "publicationYear"));
    const auto catalogPart =
        joinNonEmpty({publisher.value_or(""), year.value_or(""), flattenSearchText(payload).value_or("")});
    const auto metadataPart = flattenSearchText(copyRows).value_or("");
    const auto copyIdentifierText = copyIdentifiers.text();
    const auto shelfText = shelves.text();
    const auto statusText = statusWords.text();
    const auto searchText = joinNonEmpty(
        {titleText, identifiers, catalogPart, copyIdentifierText, shelfText, statusText, metadataPart});

    derived::writeSearchIndexRow(executor,
                                 {libraryCatalogId, tenantId, libraryId, catalogId,
                                  derived::columnText(member(payload, "materialTypeKey")), titleText, identifiers,
                                  copyIdentifierText, shelfText, statusText, searchText},
                                 refreshedAt);
}

}  // namespace shelvora::collection
