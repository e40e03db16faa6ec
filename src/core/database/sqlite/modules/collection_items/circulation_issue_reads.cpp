#include "core/database/sqlite/modules/collection_items/circulation_issue_reads.h"

#include <utility>

#include "core/database/sqlite/modules/collection_items/circulation_issue_checks.h"
#include "core/database/sqlite/modules/collection_items/circulation_policy.h"

namespace shelvora::collection {

CirculationIssueReads::CirculationIssueReads(std::string tenantId, std::string memberRef)
    : _tenantId(std::move(tenantId)), _memberRef(std::move(memberRef)) {}

const std::string& CirculationIssueReads::memberIdFor(sqlite::Connection& executor, const std::string& libraryId) {
    // A refusal is not kept: the next copy reads and refuses again.
    if (!_member) _member = circulationMemberLibraries(executor, _tenantId, _memberRef);
    return memberAvailableInLibrary(*_member, libraryId);
}

const Json& CirculationIssueReads::memberRow(sqlite::Connection& executor) {
    if (!_memberRow) {
        _memberRow = circulationMemberForPolicy(executor, _tenantId, _member ? _member->memberId : _memberRef);
    }
    return *_memberRow;
}

const Json& CirculationIssueReads::planRule(sqlite::Connection& executor) {
    if (!_planRule) _planRule = membershipPlanRuleForMember(executor, _tenantId, memberRow(executor));
    return *_planRule;
}

const std::vector<Json>& CirculationIssueReads::borrowingRules(sqlite::Connection& executor,
                                                               const std::string& libraryId) {
    auto found = _rulesByLibrary.find(libraryId);
    if (found == _rulesByLibrary.end()) {
        found = _rulesByLibrary.emplace(libraryId, activeBorrowingRules(executor, _tenantId, libraryId)).first;
    }
    return found->second;
}

const OrganizationCalendarModule::DueDatePolicy& CirculationIssueReads::dueDatePolicy(
    sqlite::Connection& executor, OrganizationCalendarModule& calendar) {
    if (!_dueDatePolicy) _dueDatePolicy = calendar.dueDatePolicy(executor, _tenantId);
    return *_dueDatePolicy;
}

const std::string& CirculationIssueReads::currency(sqlite::Connection& executor) {
    if (!_currency) _currency = circulationCurrencyCode(executor, _tenantId);
    return *_currency;
}

long long CirculationIssueReads::activeCopiesOfTitle(sqlite::Connection& executor, const std::string& memberId,
                                                    const std::string& catalogId) {
    if (!_activeCopiesByTitle) _activeCopiesByTitle = memberActiveCopiesByTitle(executor, _tenantId, memberId);
    const auto found = _activeCopiesByTitle->find(catalogId);
    return found == _activeCopiesByTitle->end() ? 0 : found->second;
}

void CirculationIssueReads::loanOpened(const std::optional<std::string>& catalogId) {
    // Before the first read there is nothing to keep: the read will find the loan.
    if (_activeCopiesByTitle && catalogId) ++(*_activeCopiesByTitle)[*catalogId];
}

}  // namespace shelvora::collection
