#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/member.h"

namespace shelvora {

// The members ticked on the members page: a set of ids, or every member matching the query less
// the ids in the set (all-filtered mode). Paging keeps it; a new query clears it.
class MemberSelection {
public:
    bool allFiltered() const { return _allFiltered; }
    // The ticked ids, or in all-filtered mode the excluded ones.
    const std::set<std::string>& ids() const { return _ids; }
    std::size_t excludedCount() const { return _allFiltered ? _ids.size() : 0; }
    bool isEmpty() const { return !_allFiltered && _ids.empty(); }

    bool isSelected(const std::string& memberId) const;
    // How many members the selection covers when the query matches `total`.
    long long selectedCount(long long total) const;

    // Ticks or unticks one member (in all-filtered mode: its exclusion).
    void toggle(const std::string& memberId);
    // The header tick of one page: all of them on unless all are on already.
    void togglePage(const std::vector<std::string>& pageIds);
    // Whether the header tick of a page shows on.
    bool isPageSelected(const std::vector<std::string>& pageIds) const;
    void clear();
    void selectAllFiltered();

private:
    std::set<std::string> _ids;
    bool _allFiltered = false;
};

// Which members a batch over the selection names: the ticked ids ("selected"), or every member
// matching `filters` less the excluded ids ("filtered").
struct MemberBatchScope {
    std::string sourceMode;
    std::vector<std::string> memberIds;
    std::vector<std::string> excludeMemberIds;
    nlohmann::ordered_json filters = nlohmann::ordered_json::object();
};
MemberBatchScope memberBatchScope(const MemberSelection& selection, const nlohmann::ordered_json& filters);

// One page of the current query, counted from 1; the answer's members and total.
struct MemberQueryPage {
    std::vector<Member> members;
    long long total = 0;
};
using MemberQueryPageFetch = std::function<MemberQueryPage(long long page, long long perPage)>;
class MemberService;
struct MemberListQuery;
// Pages of `query` read from the service, without lookups.
MemberQueryPageFetch memberQueryPageFetch(std::shared_ptr<MemberService> members, std::string tenantId,
                                          const MemberListQuery& query);

// The members the selection covers, in query order: the current page when it already holds them
// all, otherwise the query read page by page (`perPage` members each) until they are found or the
// query ends. Every selected member is gathered, however many there are.
std::vector<Member> collectSelectedMembers(const MemberSelection& selection, long long total,
                                           const std::vector<Member>& currentPage,
                                           const MemberQueryPageFetch& fetchPage, long long perPage = 1000);

}  // namespace shelvora
