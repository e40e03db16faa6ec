#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/models/member_type.h"
#include "core/services/interfaces/member_service.h"

namespace shelvora {

// The query of the members page: the applied search, the filters, the smart list, the sort and
// the page. Changing what is shown goes through these steps, so the page only renders.
struct MemberListQueryState {
    std::string appliedSearch;
    std::string appliedSearchField = "all";
    std::string appliedSearchMatch = "contains";
    std::string statusFilter = "all";
    std::string memberTypeFilter = "all";
    std::string membershipPlanFilter = "all";
    std::string libraryFilter = "all";
    std::string smartList = "all";
    int page = 0;  // from 0
    int pageSize = 25;
    int sortColumnIndex = 0;
    bool sortAscending = true;

    // The library the query names: the chosen one, else the active library, else "all".
    std::string effectiveLibraryFilter(const std::optional<std::string>& activeLibraryId) const;

    // Applies a search; false (nothing changes) when text, field and match are already applied.
    bool applySearch(const std::string& text, const std::string& field, const std::string& match);
    // Back to no search; true when the list must be reloaded.
    bool clearSearch();
    // A click on a column: the same column flips the direction, another sorts ascending.
    void sortBy(int index);
    // The filters other than "all" (status, member type, plan, library); the smart list and the
    // search do not count.
    int activeFilterCount() const;
    // The number of pages for `total` members (at least 1).
    int pageCount(long long total) const;

    // The list request for the service (pages counted from 1).
    MemberListQuery listQuery(const std::vector<MemberTypeField>& fieldColumns,
                              const std::optional<std::string>& activeLibraryId, bool withLookups) const;
    // The filter map a batch over "all filtered members" sends.
    nlohmann::ordered_json batchFilters(const std::optional<std::string>& activeLibraryId) const;
};

// Digits with a comma before every group of three from the right: 1234567 -> "1,234,567".
std::string memberCompactNumber(long long value);
// The header's count "total/overall", the overall total replaced by the total when below 1.
std::string memberTotalsText(long long total, long long overallTotal);

}  // namespace shelvora
