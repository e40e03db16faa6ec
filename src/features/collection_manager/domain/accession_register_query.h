#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// What one accession register request asks for (search, smart list, filters, sort), and the
// values the register page derives from its rows and totals.
namespace shelvora {

struct AccessionRegisterQuery {
    std::string search;  // the applied search text, trimmed
    std::string searchField = "all";
    std::string searchMatch = "contains";
    std::string smartList = "all";
    std::string libraryFilter;  // the library chosen in the filter panel; empty for none
    std::string materialType;
    std::string category;  // in the category filter field's encoding
    std::string status;
    std::string shelfLocation;
    std::string vendor;
    std::string accessionPrefix;
    bool includeBlank = false;
    std::string sortKey = "accessionNumber";
    bool sortAscending = true;

    // The library named in every request: the chosen library, else the active one, else empty
    // (every library the user may reach).
    std::string effectiveLibraryId(const std::string& activeLibraryId) const;
    // How many of the seven filters and "include blank" are set.
    int activeFilterCount() const;
    // The same key flips the direction; another key sorts by it ascending.
    void toggleSort(const std::string& key);
    // The seven text filters emptied and "include blank" off.
    void clearFilters();
};

// The register's choices, in the order shown.
const std::vector<std::string>& accessionSearchFieldKeys();
const std::vector<std::string>& accessionSearchMatchKeys();
const std::vector<std::string>& accessionSmartListKeys();
// The copy statuses offered before those found in the rows.
const std::vector<std::string>& accessionBaseStatuses();
inline constexpr int kAccessionPageSizes[] = {10, 25, 50, 100};

// The total divided by the page size, rounded up; 1 for an empty register.
int accessionRegisterPageCount(std::int64_t total, int pageSize);
// Minutes, seconds and milliseconds as "MM:SS:mmm" (1,234 ms gives "00:01:234").
std::string accessionLoadTimeText(std::int64_t milliseconds);
// The distinct trimmed texts of one key in the rows, blanks dropped, sorted by lower-case form.
std::vector<std::string> accessionRowOptions(const nlohmann::ordered_json& rows, const std::string& key);
// The distinct leading non-digit parts of the rows' accession numbers ("ACC-00012" gives "ACC-").
std::vector<std::string> accessionPrefixOptions(const nlohmann::ordered_json& rows);
// `first` then the texts of `more` not already listed (exact comparison), in order.
std::vector<std::string> accessionMergedOptions(const std::vector<std::string>& first,
                                                const std::vector<std::string>& more);
// The table column that shows the sort arrow for a key; none for a key it does not sort by.
std::optional<int> accessionSortColumn(const std::string& sortKey);

// The text of a row's value, trimmed; "-" when absent or blank.
std::string accessionCellText(const nlohmann::ordered_json& row, const std::string& key);
// The first non-blank of "imageUrl", "coverUrl", "coverImageUrl", "cover_image_url", trimmed.
std::string accessionCoverReference(const nlohmann::ordered_json& row);
// A cell's text cut into plain and highlighted runs: every occurrence of the trimmed query,
// compared without letter case (ASCII), is a highlighted run in the text's own letter case. An
// empty query gives the whole text as one plain run.
struct AccessionTextRun {
    std::string text;
    bool highlighted = false;
    bool operator==(const AccessionTextRun&) const = default;
};
std::vector<AccessionTextRun> accessionHighlightRuns(const std::string& text, const std::string& query);

// The "items" entries of an answer that are maps, in order (none without "items").
nlohmann::ordered_json accessionAnswerItems(const nlohmann::ordered_json& answer);
// The copy a row stands for: its "copyId", else its "id", as text; empty without either.
std::string accessionCopyId(const nlohmann::ordered_json& row);

}  // namespace shelvora
