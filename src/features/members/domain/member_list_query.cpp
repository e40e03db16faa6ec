#include "features/members/domain/member_list_query.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"
#include "features/members/domain/member_table_columns.h"

namespace shelvora {

std::string MemberListQueryState::effectiveLibraryFilter(const std::optional<std::string>& activeLibraryId) const {
    if (libraryFilter != "all") return libraryFilter;
    const std::string active = trim(activeLibraryId.value_or(""));
    return active.empty() ? "all" : active;
}

bool MemberListQueryState::applySearch(const std::string& text, const std::string& field, const std::string& match) {
    const std::string trimmed = trim(text);
    if (trimmed == appliedSearch && field == appliedSearchField && match == appliedSearchMatch) return false;
    appliedSearch = trimmed;
    appliedSearchField = field;
    appliedSearchMatch = match;
    page = 0;
    return true;
}

bool MemberListQueryState::clearSearch() {
    const bool reload = !isBlank(appliedSearch) || appliedSearchField != "all" || appliedSearchMatch != "contains";
    appliedSearch.clear();
    appliedSearchField = "all";
    appliedSearchMatch = "contains";
    page = 0;
    return reload;
}

void MemberListQueryState::sortBy(int index) {
    if (index == sortColumnIndex) {
        sortAscending = !sortAscending;
    } else {
        sortColumnIndex = index;
        sortAscending = true;
    }
    page = 0;
}

int MemberListQueryState::pageCount(long long total) const {
    const long long size = std::max(pageSize, 1);
    return static_cast<int>(std::max((total + size - 1) / size, 1LL));
}

MemberListQuery MemberListQueryState::listQuery(const std::vector<MemberTypeField>& fieldColumns,
                                                const std::optional<std::string>& activeLibraryId,
                                                bool withLookups) const {
    MemberListQuery query;
    query.includeSupport = withLookups;
    query.libraryId = effectiveLibraryFilter(activeLibraryId);
    query.memberTypeId = memberTypeFilter;
    query.membershipPlanId = membershipPlanFilter;
    query.page = page + 1;
    query.perPage = pageSize;
    query.search = appliedSearch;
    query.searchField = appliedSearchField;
    query.searchMatch = appliedSearchMatch;
    query.smartList = smartList;
    query.sortAsc = sortAscending;
    query.sortKey = memberSortKeyForColumn(sortColumnIndex, fieldColumns);
    query.status = statusFilter;
    return query;
}

nlohmann::ordered_json MemberListQueryState::batchFilters(const std::optional<std::string>& activeLibraryId) const {
    return nlohmann::ordered_json{{"search", appliedSearch},
                                  {"search_field", appliedSearchField},
                                  {"search_match", appliedSearchMatch},
                                  {"status", statusFilter},
                                  {"member_type_id", memberTypeFilter},
                                  {"membership_plan_id", membershipPlanFilter},
                                  {"library_id", effectiveLibraryFilter(activeLibraryId)},
                                  {"smart_list", smartList}};
}

int MemberListQueryState::activeFilterCount() const {
    int count = 0;
    for (const std::string* filter : {&statusFilter, &memberTypeFilter, &membershipPlanFilter, &libraryFilter}) {
        if (*filter != "all") ++count;
    }
    return count;
}

std::string memberCompactNumber(long long value) {
    const bool negative = value < 0;
    const auto magnitude = static_cast<unsigned long long>(value);
    const std::string digits = std::to_string(negative ? 0ULL - magnitude : magnitude);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return negative ? "-" + grouped : grouped;
}

std::string memberTotalsText(long long total, long long overallTotal) {
    return memberCompactNumber(total) + "/" + memberCompactNumber(overallTotal < 1 ? total : overallTotal);
}

}  // namespace shelvora
