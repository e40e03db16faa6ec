#include "core/database/sqlite/modules/collection_items/collection_list_filter.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/holding_isbn_override_index.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/errors/errors.h"
#include "core/utils/collection_category_filter.h"
#include "core/utils/text.h"
#include "core/utils/field_bounds.h"
#include "core/utils/search_text.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

namespace shelvora::collection {

namespace {

constexpr std::array<std::string_view, 4> kPeriodicalTypes = {"journal", "magazine", "newspaper", "periodical"};

bool isPeriodicalKey(const std::string& key) {
    const auto lowered = toLowerAscii(trim(key));
    return std::find(kPeriodicalTypes.begin(), kPeriodicalTypes.end(), lowered) != kPeriodicalTypes.end();
}

std::string trimmedOrEmpty(const std::optional<std::string>& value) { return value ? trim(*value) : std::string(); }

// One search term bound in the form its match mode compares.
struct SearchTerm {
    std::string mode;  // "exact", "starts" or "contains"
    std::string argument;

    // The lower-cased value of the expression compared with the argument.
    std::string match(std::string_view expression) const {
        std::string sql = "LOWER(" + std::string(expression) + ")";
        return sql + (mode == "exact" ? " = ?" : " LIKE ? ESCAPE '\\'");
    }
};

// Current identifiers of the given types (a fixed list) whose value matches. Written as a set of
// holdings so that an exact probe can start from the identifier rows.
std::string copyIdentifierSearchSql(const SearchTerm& term, std::string_view types) {
    return "lc.id IN (SELECT ci.library_catalog_id FROM copy_identifiers ci WHERE ci.is_current = 1 AND "
           "ci.removed_at IS NULL AND ci.identifier_type IN (" +
           std::string(types) + ") AND " + term.match("ci.value") + ")";
}

// The lower-cased search text; empty when there is no search.
std::string loweredSearch(const CollectionListFilter& filter) { return toLowerUnicode(trim(boundedSearchText(trimmedOrEmpty(filter.search)))); }

SearchTerm searchTermOf(const CollectionListFilter& filter, const std::string& lowered) {
    SearchTerm term{normalizedCollectionSearchMatch(filter.searchMatch), {}};
    if (term.mode == "exact") {
        term.argument = lowered;
    } else if (term.mode == "starts") {
        term.argument = sqlite::escapeLike(lowered) + "%";
    } else {
        term.argument = "%" + sqlite::escapeLike(lowered) + "%";
    }
    return term;
}

std::string searchFieldOf(const CollectionListFilter& filter) {
    return filter.searchField ? trim(*filter.searchField) : std::string("all");
}

// `organizationRecordRows`: one library's list, whose rows without a holding show the organization's
// record; each scoped value is compared as the row shows it.
void addSearch(std::vector<std::string>& parts, sqlite::Params& args, const CollectionListFilter& filter,
               bool organizationRecordRows) {
    const std::string lowered = loweredSearch(filter);
    if (lowered.empty()) return;
    const SearchTerm term = searchTermOf(filter, lowered);
    const std::string field = searchFieldOf(filter);
    const std::string authorSql = ScopedCatalogSql::authorSearch(term.mode);
    const std::string anyIdentifier = "'accession', 'barcode_qr', 'rfid'";
    std::vector<std::string> options;
    if (field == "isbn13") {
        options = {term.match(ScopedCatalogSql::isbn13())};
    } else if (field == "isbn10") {
        options = {term.match(ScopedCatalogSql::isbn10())};
    } else if (field == "identifier") {
        options = {term.match(ScopedCatalogSql::isbn10()), term.match(ScopedCatalogSql::isbn13()),
                   copyIdentifierSearchSql(term, anyIdentifier), term.match("csi_sort.copy_identifier_text"),
                   term.match("csi_sort.search_text")};
    } else if (field == "accession") {
        options = {copyIdentifierSearchSql(term, "'accession'")};
    } else if (field == "barcode") {
        options = {copyIdentifierSearchSql(term, "'barcode_qr'")};
    } else if (field == "rfid") {
        options = {copyIdentifierSearchSql(term, "'rfid'")};
    } else if (field == "title") {
        options = {term.match(ScopedCatalogSql::title()), term.match(ScopedCatalogSql::subtitle()),
                   term.match("csi_sort.title_text")};
    } else if (field == "author") {
        options = {authorSql};
    } else {
        options = {term.match(ScopedCatalogSql::title()),        term.match(ScopedCatalogSql::subtitle()),
                   term.match(ScopedCatalogSql::publisher()),    term.match(ScopedCatalogSql::isbn10()),
                   term.match(ScopedCatalogSql::isbn13()),       term.match("l.name"),
                   authorSql,                                    copyIdentifierSearchSql(term, anyIdentifier),
                   term.match("csi_sort.copy_identifier_text"), term.match("csi_sort.search_text")};
    }
    if (organizationRecordRows) {
        for (auto& option : options) option = ScopedCatalogSql::withOrganizationRecordOverrides(option);
    }
    parts.push_back("(" + join(options, " OR ") + ")");
    for (std::size_t i = 0; i < options.size(); ++i) args.emplace_back(term.argument);
}

// The moment the "recent" smart list counts back from.
std::string recentSince() { return formatUtcIsoTime(currentStoreClock().now()); }

void addSmartList(std::vector<std::string>& parts, sqlite::Params& args, const std::string& smartList,
                  const std::string& today) {
    if (smartList == "pending_due") {
        parts.push_back(
            "EXISTS (SELECT 1 FROM copies pending WHERE pending.library_catalog_id = lc.id AND pending.tenant_id = "
            "lc.tenant_id AND pending.deleted_at IS NULL AND LOWER(pending.status) = 'pending' AND "
            "LOWER(CAST(COALESCE(CASE WHEN json_valid(pending.copy_metadata_json) THEN "
            "json_extract(pending.copy_metadata_json, '$.archived') END, 0) AS TEXT)) NOT IN ('true', '1'))");
    } else if (smartList == "expected_today") {
        parts.push_back(
            "(lc.local_metadata_json LIKE ? ESCAPE '\\' OR lc.local_metadata_json LIKE ? ESCAPE '\\')");
        args.emplace_back("%\"upcomingIssueDate\":\"" + sqlite::escapeLike(today) + "\"%");
        args.emplace_back("%\"upcomingIssueDate\": \"" + sqlite::escapeLike(today) + "\"%");
    } else if (smartList == "popular") {
        parts.push_back("COALESCE(lcs.total_copies, 0) > 0");
    } else if (smartList == "missing_identifiers") {
        parts.push_back("((COALESCE(c.isbn_10, '') = '' AND COALESCE(c.isbn_13, '') = '') OR "
                        "COALESCE(lcs.current_identifier_count, 0) = 0)");
    } else if (smartList == "missing_cover") {
        parts.push_back("COALESCE(c.cover_url, '') = ''");
    } else if (smartList == "no_copies") {
        parts.push_back("COALESCE(lcs.total_copies, 0) = 0");
    } else if (smartList == "needs_attention") {
        parts.push_back("COALESCE(lcs.attention_count, 0) > 0");
    } else if (smartList == "reference_restricted") {
        parts.push_back("COALESCE(lcs.restricted_count, 0) > 0");
    } else if (smartList == "recent") {
        // Stored times are UTC, as the store's clock is: both sides read as the same zone.
        parts.push_back("datetime(COALESCE(lc.created_at, tc.created_at)) >= datetime(?, '-30 days')");
        args.emplace_back(recentSince());
    }
}

std::string placeholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

}  // namespace

namespace {

// The trigram phrase of an "all fields" search, when its candidates can be read from the indexes.
std::optional<std::string> allFieldsSearchPhrase(const CollectionListFilter& filter, const std::string& lowered) {
    if (lowered.empty()) return std::nullopt;
    // The fields with a narrower list of options (addSearch) read their own indexes.
    static constexpr std::array<std::string_view, 8> kNarrowFields = {"isbn13",  "isbn10", "identifier", "accession",
                                                                       "barcode", "rfid",   "title",      "author"};
    const std::string field = searchFieldOf(filter);
    if (std::find(kNarrowFields.begin(), kNarrowFields.end(), field) != kNarrowFields.end()) return std::nullopt;
    return holdingSearchPhrase(lowered);
}

constexpr const char* kHoldingSearchHits =
    "SELECT hst.library_catalog_id FROM holding_search_fts INNER JOIN holding_search_text hst ON hst.id = "
    "holding_search_fts.rowid WHERE holding_search_fts MATCH ?";

// The fields whose every option compares a value the holding's text holds (its scoped ISBNs, copy
// identifiers and search index row) and never the library's name.
bool searchesHoldingTextOnly(const std::string& field) {
    return field == "isbn13" || field == "isbn10" || field == "identifier";
}

// Every spelling of `lowered` that SQL's LOWER folds to it (each ASCII letter in either case);
// none past `most` of them.
std::optional<std::vector<std::string>> letterCaseSpellings(const std::string& lowered, std::size_t most) {
    std::vector<std::string> spellings{""};
    for (const char ch : lowered) {
        const bool letter = ch >= 'a' && ch <= 'z';
        if (letter && spellings.size() * 2 > most) return std::nullopt;
        const std::size_t count = spellings.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (letter) spellings.push_back(spellings[i] + static_cast<char>(ch - 'a' + 'A'));
            spellings[i] += ch;
        }
    }
    return spellings;
}

// An exact ISBN's candidates read by the value: the holdings of the records whose ISBN, kept as
// typed, is the value in any letter case (an ISBN has at most its X check digit to spell two
// ways), and the holdings that keep an ISBN of their own equal to it. None for a value with more
// letters than a few spellings cover.
std::optional<WhereParts> exactIsbnCandidates(const std::string& field, const std::string& lowered) {
    const auto spellings = letterCaseSpellings(lowered, 16);
    if (!spellings) return std::nullopt;
    const bool thirteen = field == "isbn13";
    const std::string column = thirteen ? "isbn_c.isbn_13" : "isbn_c.isbn_10";
    const std::string_view path =
        thirteen ? ScopedCatalogSql::isbn13Source().overridePath : ScopedCatalogSql::isbn10Source().overridePath;
    WhereParts candidates;
    candidates.sql = "lc.id IN (SELECT isbn_lc.id FROM library_catalogs isbn_lc WHERE isbn_lc.catalog_id IN (SELECT "
                     "isbn_c.id FROM catalogs isbn_c WHERE " +
                     column + " IS NOT NULL AND " + column + " IN (" + placeholders(spellings->size()) +
                     ")) UNION ALL SELECT isbn_own.id FROM library_catalogs isbn_own WHERE " +
                     holdingKeepsIsbnOverride("isbn_own.local_metadata_json", path) + " AND LOWER(" +
                     holdingIsbnOverride("isbn_own.local_metadata_json", path) + ") = ?)";
    for (const auto& spelling : *spellings) candidates.args.emplace_back(spelling);
    candidates.args.emplace_back(lowered);
    return candidates;
}

}  // namespace

std::optional<WhereParts> collectionSearchCandidates(const CollectionListFilter& filter, const std::string& tenantId) {
    const std::string lowered = loweredSearch(filter);
    WhereParts candidates;
    if (!lowered.empty() && searchesHoldingTextOnly(searchFieldOf(filter))) {
        const std::string field = searchFieldOf(filter);
        if ((field == "isbn13" || field == "isbn10") && normalizedCollectionSearchMatch(filter.searchMatch) == "exact") {
            if (auto byValue = exactIsbnCandidates(field, lowered)) return byValue;
        }
        const auto phrase = holdingSearchPhrase(lowered);
        if (!phrase) return std::nullopt;
        candidates.sql = "lc.id IN (" + std::string(kHoldingSearchHits) + ")";
        candidates.args.emplace_back(*phrase);
        return candidates;
    }
    const auto phrase = allFieldsSearchPhrase(filter, lowered);
    if (!phrase) return std::nullopt;
    candidates.sql = "lc.id IN (" + std::string(kHoldingSearchHits) +
                     " UNION ALL SELECT named_lc.id FROM library_catalogs named_lc WHERE named_lc.tenant_id = ? AND "
                     "named_lc.library_id IN (SELECT named.id FROM libraries named WHERE " +
                     searchTermOf(filter, lowered).match("named.name") + ") AND named_lc.deleted_at IS NULL)";
    candidates.args.emplace_back(*phrase);
    candidates.args.emplace_back(tenantId);
    candidates.args.emplace_back(searchTermOf(filter, lowered).argument);
    return candidates;
}


std::optional<SelectedLibrarySlotNarrowing> selectedLibrarySearchCandidates(const CollectionListFilter& filter) {
    const std::string lowered = loweredSearch(filter);
    const auto phrase = allFieldsSearchPhrase(filter, lowered);
    if (!phrase) return std::nullopt;
    SelectedLibrarySlotNarrowing narrowing;
    // A held record's row matches only through its holding's text; a virtual row (no holding)
    // only through the record's own text.
    // A common term's trigrams name most holdings: the holdings' index is read once for both arms.
    narrowing.holdingHits.sql = kHoldingSearchHits;
    narrowing.holdingHits.args = {*phrase};
    narrowing.recordSlots.sql =
        "slot_tc.catalog_id IN (SELECT cst.catalog_id FROM catalog_search_fts INNER JOIN catalog_search_text cst ON "
        "cst.id = catalog_search_fts.rowid WHERE catalog_search_fts MATCH ? UNION ALL SELECT hit_lc.catalog_id FROM "
        "library_catalogs hit_lc WHERE hit_lc.id IN (SELECT id FROM collection_holding_hits))";
    narrowing.recordSlots.args = {*phrase};
    narrowing.ownSlots.sql = "own_lc.id IN (SELECT id FROM collection_holding_hits)";
    const SearchTerm term = searchTermOf(filter, lowered);
    narrowing.libraryNameMatch.sql = term.match("l.name");
    narrowing.libraryNameMatch.args = {term.argument};
    return narrowing;
}

std::vector<std::string> normalizedCollectionMaterialTypeKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> result;
    for (const auto& key : keys) {
        auto text = trim(key);
        if (text.empty() || std::find(result.begin(), result.end(), text) != result.end()) continue;
        result.push_back(std::move(text));
    }
    return result;
}

void requireCollectionListFilter(const CollectionListFilter& filter) {
    field_bounds::requireSearchTexts({&filter.search, &filter.searchField, &filter.materialType, &filter.category,
                                      &filter.libraryId, &filter.status, &filter.identifierState});
    for (const auto& key : filter.materialTypeKeys) {
        if (auto refusal = field_bounds::searchRefusal(key)) throw StateError(*refusal);
    }
    field_bounds::requireChoice("Search match", filter.searchMatch, {"contains", "starts", "exact"});
    field_bounds::requireChoice("Material type mode", filter.materialTypeMode, {"include", "exclude"});
    field_bounds::requireChoice("Smart list", filter.smartList,
                                {"all", "pending_due", "expected_today", "popular", "missing_identifiers", "missing_cover",
                                 "no_copies", "needs_attention", "reference_restricted", "recent"});
}

std::string normalizedCollectionSearchMatch(const std::optional<std::string>& searchMatch) {
    const auto mode = toLowerAscii(trimmedOrEmpty(searchMatch));
    return mode == "starts" || mode == "exact" ? mode : "contains";
}

bool collectionRequestTargetsPeriodicals(const CollectionListFilter& filter) {
    const auto single = trimmedOrEmpty(filter.materialType);
    if (!single.empty()) return isPeriodicalKey(single);
    std::vector<std::string> keys;
    for (const auto& key : filter.materialTypeKeys) {
        if (!trim(key).empty()) keys.push_back(key);
    }
    if (keys.empty() || trimmedOrEmpty(filter.materialTypeMode) == "exclude") return false;
    return std::any_of(keys.begin(), keys.end(), isPeriodicalKey);
}

bool canUseFastCollectionCount(const CollectionListFilter& filter) {
    if (filter.category && !filter.category->empty()) return false;
    for (const auto* value : {&filter.search, &filter.materialType, &filter.status, &filter.identifierState}) {
        if (!trimmedOrEmpty(*value).empty()) return false;
    }
    const auto smartList = trimmedOrEmpty(filter.smartList);
    if (!smartList.empty() && smartList != "all") return false;
    const auto mode = trimmedOrEmpty(filter.materialTypeMode);
    if (normalizedCollectionMaterialTypeKeys(filter.materialTypeKeys).empty()) return mode.empty();
    return mode.empty() || mode == "include" || mode == "exclude";
}

std::optional<CollectionTypeSelection> collectionTypeOnlySelection(const CollectionListFilter& filter) {
    const auto chosen = trimmedOrEmpty(filter.materialType);
    if (chosen.empty()) {
        if (!canUseFastCollectionCount(filter)) return std::nullopt;
        return CollectionTypeSelection{normalizedCollectionMaterialTypeKeys(filter.materialTypeKeys),
                                       trimmedOrEmpty(filter.materialTypeMode) == "exclude"};
    }
    // A chosen type is the list's only type term (collectionItemWhere): the keys and mode go unread.
    CollectionListFilter others = filter;
    others.materialType.reset();
    others.materialTypeKeys.clear();
    others.materialTypeMode.reset();
    if (!canUseFastCollectionCount(others)) return std::nullopt;
    return CollectionTypeSelection{{chosen}, false};
}

std::array<WhereParts, 2> recentCollectionItemArms() {
    const std::string since = recentSince();
    return {WhereParts{"AND datetime(lc.created_at) >= datetime(?, '-30 days')", {since}},
            WhereParts{"AND lc.created_at IS NULL AND datetime(tc.created_at) >= datetime(?, '-30 days')", {since}}};
}

std::optional<CollectionNarrowedTypeSelection> collectionNarrowedTypeSelection(const CollectionListFilter& filter) {
    CollectionListFilter rest = filter;
    rest.status.reset();
    rest.smartList.reset();
    auto types = collectionTypeOnlySelection(rest);
    if (!types) return std::nullopt;
    const auto status = trimmedOrEmpty(filter.status);
    const auto smartList = trimmedOrEmpty(filter.smartList);
    return CollectionNarrowedTypeSelection{std::move(*types), status.empty() ? std::string() : copyStatusToken(status),
                                           smartList == "all" ? std::string() : smartList};
}

WhereParts collectionItemWhere(const CollectionListFilter& filter,
                               const std::optional<std::vector<std::string>>& accessibleLibraryIds,
                               const std::string& organizationToday) {
    std::vector<std::string> parts;
    sqlite::Params args;
    const auto libraryId = trimmedOrEmpty(filter.libraryId);

    if (accessibleLibraryIds) {
        const auto ids = normalizedCollectionMaterialTypeKeys(*accessibleLibraryIds);
        if (ids.empty()) {
            parts.push_back("1 = 0");
        } else {
            parts.push_back("l.id IN (" + placeholders(ids.size()) + ")");
            for (const auto& id : ids) args.emplace_back(id);
        }
    }

    const auto materialType = trimmedOrEmpty(filter.materialType);
    if (!materialType.empty()) {
        parts.push_back(std::string(kEffectiveMaterialType) + " = ?");
        args.emplace_back(materialType);
    } else if (const auto keys = normalizedCollectionMaterialTypeKeys(filter.materialTypeKeys); !keys.empty()) {
        const bool exclude = trimmedOrEmpty(filter.materialTypeMode) == "exclude";
        parts.push_back(std::string(kEffectiveMaterialType) + (exclude ? " NOT IN (" : " IN (") +
                        placeholders(keys.size()) + ")");
        for (const auto& key : keys) args.emplace_back(key);
    }

    std::optional<std::string_view> categoryFilter;
    if (filter.category) categoryFilter = *filter.category;
    std::optional<std::string_view> categoryType;
    if (filter.materialType) categoryType = *filter.materialType;
    if (const auto category = decodeCollectionCategoryFilter(categoryFilter, categoryType)) {
        parts.push_back(libraryId.empty() ? "lc.recorded_category = ?"
                                          : "COALESCE(lc.recorded_category, tc.recorded_category) = ?");
        args.emplace_back(*category);
    }

    if (!libraryId.empty()) {
        parts.push_back("l.id = ?");
        args.emplace_back(libraryId);
    }

    if (const auto status = trimmedOrEmpty(filter.status); !status.empty()) {
        const auto token = copyStatusToken(status);
        if (token == "issued") {
            parts.push_back("COALESCE(lcs.issued_count, 0) > 0");
        } else {
            parts.push_back("lcs.status_text LIKE ? ESCAPE '\\'");
            args.emplace_back("%|" + sqlite::escapeLike(token) + "|%");
        }
    }

    const auto identifierState = trimmedOrEmpty(filter.identifierState);
    if (identifierState == "missing_catalog_identifier") {
        parts.push_back("COALESCE(c.isbn_10, '') = '' AND COALESCE(c.isbn_13, '') = ''");
    } else if (identifierState == "missing_copy_identifier") {
        parts.push_back("COALESCE(lcs.current_identifier_count, 0) = 0");
    }

    const auto smartList = filter.smartList ? trim(*filter.smartList) : std::string("all");
    addSmartList(parts, args, smartList, organizationToday);
    addSearch(parts, args, filter, !libraryId.empty());

    WhereParts where;
    if (!parts.empty()) where.sql = "AND " + join(parts, " AND ");
    where.args = std::move(args);
    return where;
}

std::string collectionItemOrder(const std::optional<std::string>& sortKey, bool sortAsc, bool targetsPeriodicals,
                                bool searchIndexJoined, bool holdingsOnly) {
    const std::string key = sortKey ? *sortKey : std::string();
    std::string expression;
    const std::string direction = sortAsc ? " ASC" : " DESC";
    if (key == "type" && holdingsOnly) {
        // Equal types in the order of the holdings' type index (walkCollectionValues).
        return std::string("ORDER BY ") + kEffectiveMaterialType + direction + ", lc.library_id" + direction +
               ", lc.rowid" + direction;
    } else if (key == "libraryAccess" && holdingsOnly) {
        // A library's holdings by their stored list title, as its title index keeps them; libraries
        // of one name by their id.
        return "ORDER BY l.name" + direction + ", lc.library_id" + direction + ", lc.list_sort_title" + direction +
               ", lc.rowid" + direction;
    } else if (key == "type") {
        expression = kEffectiveMaterialType;
    } else if (key == "libraryAccess") {
        expression = "l.name";
    } else if (key == "isbn13") {
        expression = ScopedCatalogSql::isbn13();
    } else if (key == "isbn10") {
        expression = ScopedCatalogSql::isbn10();
    } else if (key == "identifiers") {
        expression = "COALESCE(" + ScopedCatalogSql::isbn13() + ", " + ScopedCatalogSql::isbn10() + ", " +
                     ScopedCatalogSql::title() + ")";
    } else if (key == "copies") {
        expression = targetsPeriodicals ? "COALESCE(lcs.current_periodical_issue_count, 0)"
                                        : "COALESCE(lcs.total_copies, 0)";
    } else if (key == "status") {
        expression = "CASE WHEN COALESCE(lcs.issued_count, 0) > 0 THEN 'issued' ELSE COALESCE(lcs.status_summary, "
                     "'no_copies') END";
    } else if (searchIndexJoined) {
        expression = "COALESCE(csi_sort.title_text, " + ScopedCatalogSql::title() + ")";
    } else if (holdingsOnly) {
        // The stored scoped title of the holding, kept by triggers; equal titles in the order of
        // its index.
        return "ORDER BY lc.list_sort_title" + direction + ", lc.rowid" + direction;
    } else {
        // A virtual row has no holding: its scoped title is the record's. Equal titles keep the
        // order of the title indexes (libraryTitlePageCandidates): holdings first, then by row.
        return "ORDER BY CASE WHEN lc.id IS NULL THEN c.primary_title ELSE lc.list_sort_title END" + direction +
               ", lc.id IS NULL ASC, COALESCE(lc.rowid, c.rowid)" + direction;
    }
    return "ORDER BY " + expression + (sortAsc ? " ASC" : " DESC");
}

bool collectionOrderIsLibraryListTitle(const std::optional<std::string>& sortKey, bool searchIndexJoined) {
    static constexpr std::array<std::string_view, 7> kOtherKeys = {"type",   "libraryAccess", "isbn13", "isbn10",
                                                                   "identifiers", "copies",   "status"};
    const std::string key = sortKey ? *sortKey : std::string();
    return !searchIndexJoined && std::find(kOtherKeys.begin(), kOtherKeys.end(), key) == kOtherKeys.end();
}

sqlite::Params selectedLibraryCollectionSlotArgs(const std::string& tenantId, const std::string& libraryId,
                                                 const SelectedLibrarySlotNarrowing* narrowing) {
    sqlite::Params args;
    if (narrowing) args.insert(args.end(), narrowing->holdingHits.args.begin(), narrowing->holdingHits.args.end());
    args.emplace_back(libraryId);
    args.emplace_back(tenantId);
    if (narrowing) args.insert(args.end(), narrowing->recordSlots.args.begin(), narrowing->recordSlots.args.end());
    args.emplace_back(tenantId);
    args.emplace_back(libraryId);
    if (narrowing) args.insert(args.end(), narrowing->ownSlots.args.begin(), narrowing->ownSlots.args.end());
    args.emplace_back(libraryId);
    args.emplace_back(tenantId);
    return args;
}

namespace {

// "SELECT <columns> FROM" the slots named collection_slots and the joins of one library's rows.
std::string selectFromLibrarySlots(std::string_view columns, bool joinSearchIndex, bool slotsOnly) {
    std::string sql = "SELECT " + std::string(columns) + " FROM collection_slots slot ";
    if (!slotsOnly) sql += "INNER JOIN catalogs c ON c.id = slot.catalog_id ";
    sql += "INNER JOIN libraries l ON l.id = ? AND l.tenant_id = ? "
           "LEFT JOIN tenant_catalogs tc ON tc.id = slot.tenant_catalog_id "
           "LEFT JOIN library_catalogs lc ON lc.id = slot.library_catalog_id ";
    if (!slotsOnly) sql += "LEFT JOIN library_catalog_copy_summary lcs ON lcs.library_catalog_id = lc.id ";
    if (joinSearchIndex) sql += "LEFT JOIN copy_search_index csi_sort ON csi_sort.library_catalog_id = lc.id ";
    return sql + "WHERE 1 = 1";
}

}  // namespace

std::string selectFromListedLibrarySlots(std::string_view columns) {
    return "WITH collection_slots(tenant_catalog_id, catalog_id, library_catalog_id) AS (SELECT "
           "json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]') FROM json_each(?)) " +
           selectFromLibrarySlots(columns, false, false);
}

std::string selectFromSelectedLibrarySlots(std::string_view columns, bool joinSearchIndex, bool slotsOnly,
                                           const SelectedLibrarySlotNarrowing* narrowing) {
    std::string sql =
        (narrowing ? "WITH collection_holding_hits(id) AS MATERIALIZED (" + narrowing->holdingHits.sql + "), "
                   : std::string("WITH ")) +
        "collection_slots(tenant_catalog_id, catalog_id, library_catalog_id) AS ("
        "SELECT slot_tc.id, slot_tc.catalog_id, slot_lc.id FROM tenant_catalogs slot_tc "
        "LEFT JOIN library_catalogs slot_lc ON slot_lc.tenant_id = slot_tc.tenant_id AND slot_lc.library_id = ? "
        "AND slot_lc.tenant_catalog_id = slot_tc.id AND slot_lc.catalog_id = slot_tc.catalog_id "
        "AND slot_lc.deleted_at IS NULL "
        "WHERE slot_tc.tenant_id = ? AND slot_tc.detached_at IS NULL " +
        (narrowing ? "AND " + narrowing->recordSlots.sql + " " : std::string()) +
        "UNION ALL "
        "SELECT NULL, own_lc.catalog_id, own_lc.id FROM library_catalogs own_lc "
        "WHERE own_lc.tenant_id = ? AND own_lc.library_id = ? AND own_lc.deleted_at IS NULL " +
        (narrowing ? "AND " + narrowing->ownSlots.sql + " " : std::string()) +
        "AND NOT EXISTS (SELECT 1 FROM tenant_catalogs own_tc WHERE own_tc.id = own_lc.tenant_catalog_id "
        "AND own_tc.tenant_id = own_lc.tenant_id AND own_tc.catalog_id = own_lc.catalog_id "
        "AND own_tc.detached_at IS NULL)) ";
    return sql + selectFromLibrarySlots(columns, joinSearchIndex, slotsOnly);
}

bool collectionSearchNamesHoldings(const CollectionListFilter& filter) {
    const std::string field = searchFieldOf(filter);
    return !loweredSearch(filter).empty() && normalizedCollectionSearchMatch(filter.searchMatch) == "exact" &&
           (field == "accession" || field == "barcode" || field == "rfid");
}

bool collectionSearchCandidatesAreFew(const CollectionListFilter& filter) {
    return normalizedCollectionSearchMatch(filter.searchMatch) == "exact" &&
           searchesHoldingTextOnly(searchFieldOf(filter));
}

namespace {

// The all-libraries select; with a walk index the holdings are read first, through it.
std::string selectFromAllLibrariesVia(std::string_view columns, bool joinSearchIndex, bool sameTenantRecord,
                                      std::string_view walkIndex, bool byHoldingKeys) {
    std::string sql = "SELECT " + std::string(columns) +
                      (walkIndex.empty() ? std::string(" FROM library_catalogs lc INNER JOIN ")
                                         : " FROM library_catalogs lc INDEXED BY " + std::string(walkIndex) +
                                               " CROSS JOIN ") +
                      "catalogs c ON c.id = lc.catalog_id LEFT JOIN tenant_catalogs tc ON tc.id = lc.tenant_catalog_id";
    if (sameTenantRecord) sql += " AND tc.tenant_id = lc.tenant_id";
    sql += " LEFT JOIN libraries l ON l.id = lc.library_id "
           "LEFT JOIN library_catalog_copy_summary lcs ON lcs.library_catalog_id = lc.id ";
    if (joinSearchIndex) sql += "LEFT JOIN copy_search_index csi_sort ON csi_sort.library_catalog_id = lc.id ";
    return sql + (byHoldingKeys ? "WHERE +lc.tenant_id = ?" : "WHERE lc.tenant_id = ?") + " AND lc.deleted_at IS NULL";
}

}  // namespace

std::string selectFromAllLibraries(std::string_view columns, bool joinSearchIndex, bool sameTenantRecord,
                                   bool walkListTitle, bool byHoldingKeys) {
    return selectFromAllLibrariesVia(columns, joinSearchIndex, sameTenantRecord,
                                     walkListTitle ? "library_catalogs_list_sort_title" : "", byHoldingKeys);
}

std::string selectFromAllLibrariesThrough(std::string_view columns, std::string_view holdingIndex) {
    return selectFromAllLibrariesVia(columns, false, false, holdingIndex, false);
}

}  // namespace shelvora::collection
