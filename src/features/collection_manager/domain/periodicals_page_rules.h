#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/session_collection_row.h"

// The periodicals page's own rules: its query, the saved column order, the text a title is
// matched on, and the layout breakpoints of its bar and grid.
namespace shelvora::periodicals {

struct PeriodicalsQuery {
    std::string search;  // applied, trimmed
    std::string searchField = "all";  // "all", "title", "publicationType", "vendor"
    std::string matchMode = "contains";  // "contains", "starts", "exact"
    std::string smartList = "all";  // "all", "pending_due", "expected_today", "popular"
    std::string materialType;
    std::string category;
    std::string libraryFilter;
    std::string status;
    std::string sortKey = "title";
    bool sortAscending = true;

    bool operator==(const PeriodicalsQuery&) const = default;
};

const std::vector<std::string>& periodicalSearchFieldKeys();
const std::vector<std::string>& periodicalMatchModeKeys();
const std::vector<std::string>& periodicalSmartListKeys();
// "", "Available", "missing", "archived".
const std::vector<std::string>& periodicalStatusFilterValues();
// The columns that sort: "title", "type", "copies", "status".
bool isSortablePeriodicalColumn(const std::string& key);

// The search field the store searches: "title" for "title", else "all".
std::string periodicalRepositorySearchField(const std::string& field);
// The store matches "contains", "starts" and "exact" on all data and on titles itself; only a
// publication-type or vendor search is narrowed on the loaded page.
bool periodicalSearchNarrowsOnPage(const PeriodicalsQuery& query);
// The match mode sent to the store: the query's own, "contains" when the page narrows.
std::string periodicalRepositoryMatchMode(const PeriodicalsQuery& query);

// The text a row is matched on for a search field.
std::string periodicalSearchValue(const SessionCollectionRow& row, const std::string& field);
// Case-insensitive "exact", "starts" or (any other mode) "contains".
bool periodicalRowMatches(const SessionCollectionRow& row, const std::string& field, const std::string& mode,
                          const std::string& search);

// The cover of a title: its image address, else the first usable image of its basic data fields
// (a text, or the first address a stored image map holds); empty when it has none.
std::string periodicalCoverImageValue(const SessionCollectionRow& row);

// Material type, category, library and status, each when not empty.
int periodicalActiveFilterCount(const PeriodicalsQuery& query);
// The library every call sends: the filter, else the active library, both trimmed.
std::string periodicalEffectiveLibraryId(const std::string& libraryFilter, const std::string& activeLibraryId);
// The library of the one-library list used before libraries arrive: the active one, else
// "main-library".
std::string periodicalFallbackLibraryId(const std::string& activeLibraryId);

// "title", "recordArrival", "copies", "type", "frequency", "latestIssueDate", "upcomingDate",
// "currentShelfLocation", "status", "monthlyCost", "actions".
const std::vector<std::string>& defaultPeriodicalColumnOrder();
// The order the page shipped with before "copies" moved next to the arrival buttons.
const std::vector<std::string>& formerDefaultPeriodicalColumnOrder();
// A saved order as kept: keys trimmed, "libraryAccess" read as "currentShelfLocation", blanks
// and repeats dropped; the default order when nothing is left or it is the former default.
std::vector<std::string> normalizePersistedPeriodicalColumnOrder(const std::vector<std::string>& keys);
// The stored preference: a list goes through the rule above; anything else is the default.
std::vector<std::string> periodicalColumnOrderFromPreference(const nlohmann::ordered_json& stored);
// The columns to show for an order: known keys once, the missing ones after, "title" first and
// "actions" last.
std::vector<std::string> orderedPeriodicalColumns(const std::vector<std::string>& order);

// The periodical material types in their order: "newspaper", "magazine", "journal", then the
// rest by name (the key when unnamed); the built-in periodical types when none is.
std::vector<CollectionMaterialTypePreset> periodicalMaterialTypesOf(const std::vector<CollectionMaterialTypePreset>& all);

// Grid columns for a width: 4 from 1,000, 3 from 720, 2 from 460, else 1.
int periodicalGridColumnCount(int width);
// Whether the bar's controls stack (under 900) and the search box width in one row.
bool periodicalSearchBarStacks(int width);
int periodicalSearchBoxWidth(int width);

}  // namespace shelvora::periodicals
