#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// The collection list's filters, row sources and order as SQL over the fixed aliases lc
// (library_catalogs), tc (tenant_catalogs), c (catalogs), l (libraries), lcs (copy summary) and
// csi_sort (search index). Every value is bound; every name and keyword comes from the lists here.
namespace shelvora::collection {

// The inputs of the collections page (absent and empty mean the same unless said otherwise).
struct CollectionListFilter {
    std::optional<std::string> search;
    std::optional<std::string> searchField;
    std::optional<std::string> searchMatch;
    std::optional<std::string> smartList;
    std::optional<std::string> materialType;
    std::vector<std::string> materialTypeKeys;
    std::optional<std::string> materialTypeMode;
    // The JSON-encoded category text (decodeCollectionCategoryFilter).
    std::optional<std::string> category;
    std::optional<std::string> libraryId;
    std::optional<std::string> status;
    std::optional<std::string> identifierState;
};

// A condition text ("" or beginning with "AND ") and its arguments in order.
struct WhereParts {
    std::string sql;
    sqlite::Params args;
};

// Refuses (StateError) a filter a person could not have chosen, before any SQL: a search or
// filter text over the search bound, a match mode, smart list or material-type mode outside its
// list. The sentence never echoes the value.
void requireCollectionListFilter(const CollectionListFilter& filter);

// The filter conditions. accessibleLibraryIds: the actor's libraries when no library is chosen and
// the actor is restricted (none otherwise). organizationToday: "YYYY-MM-DD", the organization's
// day, for the "expected_today" smart list. Throws what decodeCollectionCategoryFilter throws.
WhereParts collectionItemWhere(const CollectionListFilter& filter,
                               const std::optional<std::vector<std::string>>& accessibleLibraryIds,
                               const std::string& organizationToday);

// For an "all fields", ISBN or identifier search of three or more characters: "lc.id IN (...)", a
// set of holdings that holds every holding the search condition can match (the text index finds the
// term, or, for "all fields", the holding of the organization's library whose name matches; an
// exact ISBN reads the records' ISBN indexes and the holdings that keep an ISBN of their own), and
// its arguments. It narrows the rows the search condition is
// tested on; it never replaces that condition. None for other searches.
std::optional<WhereParts> collectionSearchCandidates(const CollectionListFilter& filter, const std::string& tenantId);

// The same narrowing for one library's list, whose rows include the organization's records the
// library does not hold (virtual rows, matched on the record's own text): a condition for each arm
// of its row source that keeps every row the search can match and drops the rest. It holds only
// while the chosen library's name does not match the term (libraryNameMatch, a condition over l):
// a matching name matches every row. None for other searches.
struct SelectedLibrarySlotNarrowing {
    WhereParts holdingHits;  // the holdings' index read once, as the table collection_holding_hits(id)
    WhereParts recordSlots;  // over slot_tc, the organization records' arm
    WhereParts ownSlots;     // over own_lc, the library's own holdings' arm
    WhereParts libraryNameMatch;
};
std::optional<SelectedLibrarySlotNarrowing> selectedLibrarySearchCandidates(const CollectionListFilter& filter);

// "ORDER BY <expression> ASC|DESC" from the fixed sort keys. With holdingsOnly (the all-libraries
// source, where every row has a library record) the title order reads the stored key alone, so
// that its index serves the page, and the type and library orders break their ties by the
// holding's place in the index that walks each value (walkCollectionValues).
std::string collectionItemOrder(const std::optional<std::string>& sortKey, bool sortAsc, bool targetsPeriodicals,
                                bool searchIndexJoined, bool holdingsOnly = false);

// Whether that order is one library's list title order (the default, and any key it does not know).
bool collectionOrderIsLibraryListTitle(const std::optional<std::string>& sortKey, bool searchIndexJoined);

// Whether the material type filter names a periodical type (journal, magazine, newspaper, periodical).
bool collectionRequestTargetsPeriodicals(const CollectionListFilter& filter);

// Keys trimmed, blanks and repeats dropped (first kept), order kept.
std::vector<std::string> normalizedCollectionMaterialTypeKeys(const std::vector<std::string>& keys);

// "starts" or "exact"; anything else is "contains".
std::string normalizedCollectionSearchMatch(const std::optional<std::string>& searchMatch);

// Whether the unfiltered count (material type keys alone) can skip the record, summary and index.
bool canUseFastCollectionCount(const CollectionListFilter& filter);

// The material types a filter of types alone lists: its chosen type, else its type keys taken in
// (or, excluding, left out); every type when there are no keys. None when any other term filters.
struct CollectionTypeSelection {
    std::vector<std::string> keys;
    bool exclude = false;
};
std::optional<CollectionTypeSelection> collectionTypeOnlySelection(const CollectionListFilter& filter);

// A filter of types alone beside at most a copy status and a smart list: the status as the list
// compares it (copyStatusToken; empty for none), the smart list (empty for none or "all") and the
// type selection of the rest. None when any other term filters.
struct CollectionNarrowedTypeSelection {
    CollectionTypeSelection types;
    std::string statusToken;
    std::string smartList;
};
std::optional<CollectionNarrowedTypeSelection> collectionNarrowedTypeSelection(const CollectionListFilter& filter);

// The "recent" smart list's condition as two that exclude each other, for the every-library list:
// holdings created in the last 30 days by their own creation time, and holdings without one by
// their record's, so that an index by the holdings' creation time serves each.
std::array<WhereParts, 2> recentCollectionItemArms();

// The effective material type of a row: the library record's, else the organization's, else book.
inline constexpr const char* kEffectiveMaterialType = "COALESCE(lc.material_type_key, tc.material_type_key, 'book')";

// "WITH collection_slots ... SELECT <columns> FROM" the one-library row source and its joins,
// ending in "WHERE 1 = 1". Its leading arguments come from selectedLibraryCollectionSlotArgs with
// the same narrowing. slotsOnly leaves out the catalogue record and the copy summary (the fast count).
std::string selectFromSelectedLibrarySlots(std::string_view columns, bool joinSearchIndex, bool slotsOnly = false,
                                           const SelectedLibrarySlotNarrowing* narrowing = nullptr);
// The same select over listed slots: its first argument is a JSON array of [tenant_catalog_id,
// catalog_id, library_catalog_id] (libraryTitlePageCandidates), then the library and organization.
std::string selectFromListedLibrarySlots(std::string_view columns);
sqlite::Params selectedLibraryCollectionSlotArgs(const std::string& tenantId, const std::string& libraryId,
                                                 const SelectedLibrarySlotNarrowing* narrowing = nullptr);
// "SELECT <columns> FROM" the all-libraries row source, ending in "WHERE lc.tenant_id = ? AND
// lc.deleted_at IS NULL". With sameTenantRecord the organization record is joined only when it
// belongs to the same organization. With walkListTitle the rows are read in the organization's list
// title order from its index (library_catalogs_list_sort_title, which must exist), whatever the
// statistics say, so that a title-ordered page stops at its last row. With byHoldingKeys the
// organization term is kept out of the choice of index: the search names its holdings' ids.
std::string selectFromAllLibraries(std::string_view columns, bool joinSearchIndex, bool sameTenantRecord = false,
                                   bool walkListTitle = false, bool byHoldingKeys = false);
// The same select with the holdings read first, through `holdingIndex` (a fixed index name).
std::string selectFromAllLibrariesThrough(std::string_view columns, std::string_view holdingIndex);
// Whether the filter searches one identifier of the copies (accession number, barcode, RFID) for
// an exact value: its holdings come from the identifiers' value index, a few ids, and the
// organization's holdings are never walked to check each against them.
bool collectionSearchNamesHoldings(const CollectionListFilter& filter);
// Whether the filter searches an ISBN or the identifiers for an exact value: its text index
// candidates are the few holdings that hold the value, so once the search is narrowed to them
// they are read by their ids, not found by walking the organization's holdings.
bool collectionSearchCandidatesAreFew(const CollectionListFilter& filter);

}  // namespace shelvora::collection
