#include "core/database/sqlite/modules/collection_items/copy_summary.h"

#include <algorithm>
#include <unordered_set>

#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/derived_row_support.h"
#include "core/database/sqlite/modules/collection_items/lending_restriction_flag.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

using derived::columnText;
using derived::countOf;
using derived::textOrNull;

// Status comparisons trim every kind of white space, as the status token does.
constexpr const char* kStatusWord = "LOWER(TRIM(status, ' ' || char(9) || char(10) || char(11) || char(12) || char(13)))";

std::string summaryPlaceholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

const std::vector<std::string>& attentionStatuses() {
    static const std::vector<std::string> statuses{"lost", "damaged", "under repair", "withdrawn", "retired"};
    return statuses;
}

std::string copyStatusToken(const std::string& value) {
    const std::string lowered = toLowerAscii(trim(value));
    std::string token;
    token.reserve(lowered.size());
    bool inSpace = false;
    for (char c : lowered) {
        if (isAsciiSpace(c)) {
            if (!inSpace) token += ' ';
            inSpace = true;
        } else {
            token += c;
            inSpace = false;
        }
    }
    std::replace(token.begin(), token.end(), '|', ' ');
    return token;
}

std::string copyStatusToken(const Json& value) {
    if (value.is_string()) return copyStatusToken(value.get<std::string>());
    if (value.is_number() || value.is_boolean()) return copyStatusToken(value.dump());
    return {};
}

std::string statusSummaryFromValues(const std::vector<std::string>& values, std::int64_t available,
                                    std::int64_t total) {
    if (total == 0) return "no_copies";
    std::unordered_set<std::string> tokens;
    for (const auto& value : values) {
        auto token = copyStatusToken(value);
        if (!token.empty()) tokens.insert(std::move(token));
    }
    if (tokens.size() == 1 && *tokens.begin() != "available") return *tokens.begin();
    return available >= 1 ? "available" : "unavailable";
}

std::optional<std::string> statusSummaryTextFromValues(const std::vector<std::string>& values) {
    std::vector<std::string> tokens;
    std::unordered_set<std::string> seen;
    for (const auto& value : values) {
        auto token = copyStatusToken(value);
        if (token.empty() || !seen.insert(token).second) continue;
        tokens.push_back(std::move(token));
    }
    if (tokens.empty()) return std::nullopt;
    return "|" + join(tokens, "|") + "|";
}

bool isRestrictedLendingRestriction(const Json& copyMetadata) {
    const auto restriction = copyMetadataLendingRestriction(copyMetadata);
    if (!restriction) return false;
    const auto word = toLowerAscii(*restriction);
    return word == "reference only" || word == "restricted" || word == "special approval";
}

// --- Counts ---------------------------------------------------------------------------------

std::int64_t activeCopyCount(sqlite::Connection& executor, const std::string& libraryCatalogId) {
    return countOf(executor,
                   "SELECT COUNT(*) AS count FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL",
                   {libraryCatalogId});
}

std::int64_t activeCopyStatusCount(sqlite::Connection& executor, const std::string& libraryCatalogId,
                                   const std::vector<std::string>& statusWords) {
    if (statusWords.empty()) return 0;
    sqlite::Params params{libraryCatalogId};
    for (const auto& word : statusWords) params.emplace_back(word);
    return countOf(executor,
                   std::string("SELECT COUNT(*) AS count FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL AND ") +
                       kStatusWord + " IN (" + summaryPlaceholders(statusWords.size()) + ")",
                   params);
}

std::int64_t activeCirculationCopyCount(sqlite::Connection& executor, const std::string& libraryCatalogId,
                                        const std::string& tenantId, const std::string& libraryId) {
    std::string sql = "SELECT COUNT(DISTINCT ";
    sql += derived::kCirculationCopyKey;
    sql += ") AS count FROM circulation_transactions WHERE library_catalog_id = ? AND tenant_id = ? AND library_id = ? AND ";
    sql += derived::kActiveCirculationCondition;
    return countOf(executor, sql, {libraryCatalogId, tenantId, libraryId});
}

std::int64_t activeCopyRestrictedCount(sqlite::Connection& executor, const std::string& libraryCatalogId) {
    std::string sql = "SELECT COUNT(*) AS count FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL AND ";
    // With the stored flag this reads only the holding's restricted copies from their index.
    sql += restrictedCopyCondition(executor);
    return countOf(executor, sql, {libraryCatalogId});
}

std::int64_t currentIdentifierCopyCount(sqlite::Connection& executor, const std::string& libraryCatalogId) {
    std::string sql =
        "SELECT COUNT(DISTINCT copy_id) AS count FROM (SELECT copy_id FROM copy_identifiers WHERE library_catalog_id = ? "
        "AND is_current = 1 AND removed_at IS NULL AND normalized_value IS NOT NULL AND normalized_value <> '' "
        "UNION ALL SELECT id AS copy_id FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL AND ";
    sql += derived::kCopyHasIdentifierCondition;
    sql += ")";
    return countOf(executor, sql, {libraryCatalogId, libraryCatalogId});
}

std::optional<std::string> copyStatusSummaryText(sqlite::Connection& executor, const std::string& libraryCatalogId) {
    std::vector<std::string> statuses;
    for (const auto& row : executor.query(
             "SELECT DISTINCT status FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL", {libraryCatalogId})) {
        statuses.push_back(columnText(row["status"]));
    }
    return statusSummaryTextFromValues(statuses);
}

// --- Refresh --------------------------------------------------------------------------------

void refreshLibraryCatalogCopySummary(sqlite::Connection& executor, const std::string& libraryCatalogId) {
    refreshLibraryCatalogCopySummary(executor, libraryCatalogId, nullptr);
}

void refreshLibraryCatalogCopySummary(sqlite::Connection& executor, const std::string& libraryCatalogId,
                                      const HoldingCopyScan* given) {
    const auto catalog = executor.queryOne(
        "SELECT id, tenant_id, library_id, material_type_key, deleted_at FROM library_catalogs WHERE id = ? LIMIT 1",
        {libraryCatalogId});
    if (!catalog || !(*catalog)["deleted_at"].is_null()) {
        executor.execute("DELETE FROM library_catalog_copy_summary WHERE library_catalog_id = ?", {libraryCatalogId});
        return;
    }
    const std::string tenantId = columnText((*catalog)["tenant_id"]);
    const std::string libraryId = columnText((*catalog)["library_id"]);
    if (tenantId.empty() || libraryId.empty()) return;

    std::optional<HoldingCopyScan> own;
    const HoldingCopyScan& scan = given != nullptr ? *given : own.emplace(HoldingCopyScan::read(executor, libraryCatalogId));
    const auto& counts = scan;
    const auto total = counts.total;
    const auto issued = activeCirculationCopyCount(executor, libraryCatalogId, tenantId, libraryId);
    const auto restricted = scan.restricted;
    const auto identified = scan.identified;

    std::int64_t periodicalCount = 0;
    if (isPeriodicalMaterialType(derived::optionalText((*catalog)["material_type_key"]))) {
        Json copies = Json::array();
        for (const auto& row : executor.query(std::string("SELECT ") + derived::kCopyRowColumns +
                                                  " FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL "
                                                  "ORDER BY created_at",
                                              {libraryCatalogId})) {
            copies.push_back(serializeCopyRow(row));
        }
        periodicalCount = periodicalCurrentIssueCount(copies);
    }

    const auto statusText = statusSummaryTextFromValues(scan.statuses);
    // Loans of copies that are not marked available must not push the count below zero.
    const auto available = std::max<std::int64_t>(0, counts.available - issued);
    std::vector<std::string> statusValues;
    if (statusText) {
        for (auto& part : split(*statusText, '|')) {
            if (!isBlank(part)) statusValues.push_back(std::move(part));
        }
    }
    const auto statusSummary = statusSummaryFromValues(statusValues, available, total);

    derived::writeSummaryRow(executor,
                             {libraryCatalogId, tenantId, libraryId, total, periodicalCount, available, issued,
                              counts.lost, counts.damaged, counts.withdrawn, counts.attention, restricted, identified,
                              statusSummary, statusText.value_or("")},
                             utcNow());
}

void refreshLibraryCatalogDerivedData(sqlite::Connection& executor, const std::string& libraryCatalogId) {
    const auto catalog =
        executor.queryOne("SELECT id, deleted_at FROM library_catalogs WHERE id = ? LIMIT 1", {libraryCatalogId});
    if (catalog && trim(columnText((*catalog)["deleted_at"])).empty()) {
        // One read of the copies serves both rows.
        const HoldingCopyScan scan = HoldingCopyScan::read(executor, libraryCatalogId);
        refreshLibraryCatalogCopySummary(executor, libraryCatalogId, &scan);
        refreshCopySearchIndex(executor, libraryCatalogId, &scan);
        return;
    }
    executor.execute("DELETE FROM library_catalog_copy_summary WHERE library_catalog_id = ?", {libraryCatalogId});
    executor.execute("DELETE FROM copy_search_index WHERE library_catalog_id = ?", {libraryCatalogId});
}

}  // namespace shelvora::collection
