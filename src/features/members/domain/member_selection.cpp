#include "features/members/domain/member_selection.h"

#include <algorithm>

#include "core/services/interfaces/member_service.h"

namespace shelvora {

bool MemberSelection::isSelected(const std::string& memberId) const {
    return _ids.count(memberId) != (_allFiltered ? 1u : 0u);
}

long long MemberSelection::selectedCount(long long total) const {
    if (!_allFiltered) return static_cast<long long>(_ids.size());
    return std::max(total - static_cast<long long>(_ids.size()), 0LL);
}

void MemberSelection::toggle(const std::string& memberId) {
    if (!_ids.erase(memberId)) _ids.insert(memberId);
}

void MemberSelection::togglePage(const std::vector<std::string>& pageIds) {
    // In all-filtered mode the set holds exclusions: a page with none excluded gets all excluded.
    const bool allInSet = std::all_of(pageIds.begin(), pageIds.end(), [&](const auto& id) { return _ids.count(id); });
    const bool noneInSet = std::none_of(pageIds.begin(), pageIds.end(), [&](const auto& id) { return _ids.count(id); });
    const bool remove = _allFiltered ? !noneInSet : allInSet;
    for (const auto& id : pageIds) {
        if (remove) {
            _ids.erase(id);
        } else {
            _ids.insert(id);
        }
    }
}

bool MemberSelection::isPageSelected(const std::vector<std::string>& pageIds) const {
    return !pageIds.empty() &&
           std::all_of(pageIds.begin(), pageIds.end(), [&](const auto& id) { return isSelected(id); });
}

void MemberSelection::clear() {
    _ids.clear();
    _allFiltered = false;
}

void MemberSelection::selectAllFiltered() {
    _ids.clear();
    _allFiltered = true;
}

MemberBatchScope memberBatchScope(const MemberSelection& selection, const nlohmann::ordered_json& filters) {
    MemberBatchScope scope;
    const std::vector<std::string> ids(selection.ids().begin(), selection.ids().end());
    if (selection.allFiltered()) {
        scope.sourceMode = "filtered";
        scope.excludeMemberIds = ids;
        scope.filters = filters;
    } else {
        scope.sourceMode = "selected";
        scope.memberIds = ids;
    }
    return scope;
}

MemberQueryPageFetch memberQueryPageFetch(std::shared_ptr<MemberService> members, std::string tenantId,
                                          const MemberListQuery& query) {
    return [members = std::move(members), tenantId = std::move(tenantId), query](long long page, long long perPage) {
        MemberListQuery request = query;
        request.includeSupport = false;
        request.page = page;
        request.perPage = perPage;
        MemberListResult answer = members->getMembers(tenantId, request);
        return MemberQueryPage{std::move(answer.members), answer.total};
    };
}

std::vector<Member> collectSelectedMembers(const MemberSelection& selection, long long total,
                                           const std::vector<Member>& currentPage,
                                           const MemberQueryPageFetch& fetchPage, long long perPage) {
    const long long wanted = selection.selectedCount(total);
    std::vector<Member> kept;
    if (wanted <= 0) return kept;
    if (!selection.allFiltered()) {
        for (const auto& member : currentPage) {
            if (selection.isSelected(member.id)) kept.push_back(member);
        }
        if (static_cast<long long>(kept.size()) >= wanted) return kept;
        kept.clear();
    }
    for (long long page = 1;; ++page) {
        MemberQueryPage answer = fetchPage(page, perPage);
        for (auto& member : answer.members) {
            if (selection.isSelected(member.id)) kept.push_back(std::move(member));
        }
        if (static_cast<long long>(answer.members.size()) < perPage) break;
        if (!selection.allFiltered() && static_cast<long long>(kept.size()) >= wanted) break;
        if (selection.allFiltered() && page * perPage >= answer.total) break;
    }
    if (static_cast<long long>(kept.size()) > wanted) kept.resize(static_cast<std::size_t>(wanted));
    return kept;
}

}  // namespace shelvora
