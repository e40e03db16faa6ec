#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/organization_calendar_module.h"
#include "core/database/sqlite/sqlite_connection.h"

// What an issue reads that no issue changes: the member with the libraries they may borrow in,
// their plan's rule, each library's borrowing rules, the currency and the calendar's settings and
// zone. An issue keeps them for itself; a batch issue to one member keeps them for every copy.
// The member's open loans by title are read once too, and the batch counts its own issues in;
// holds (and the dated holidays) are read for each copy.
namespace shelvora::collection {

class CirculationIssueReads {
public:
    CirculationIssueReads(std::string tenantId, std::string memberRef);

    // The member id when the member exists and may borrow in the library; refuses otherwise.
    const std::string& memberIdFor(sqlite::Connection& executor, const std::string& libraryId);
    // The member's whole row (after memberIdFor).
    const Json& memberRow(sqlite::Connection& executor);
    // The member's plan as a rule (membershipPlanRuleForMember).
    const Json& planRule(sqlite::Connection& executor);
    // The library's active borrowing rules (activeBorrowingRules).
    const std::vector<Json>& borrowingRules(sqlite::Connection& executor, const std::string& libraryId);
    // The organization's currency code.
    const std::string& currency(sqlite::Connection& executor);
    // The organization's due-date policy, its settings and zone read once.
    const OrganizationCalendarModule::DueDatePolicy& dueDatePolicy(sqlite::Connection& executor,
                                                                  OrganizationCalendarModule& calendar);

    // The member's open loans of the title (catalog id); the first call reads every title's
    // count, later calls answer from them plus the loans counted in with loanOpened.
    long long activeCopiesOfTitle(sqlite::Connection& executor, const std::string& memberId,
                                  const std::string& catalogId);
    // Counts in a loan of the title that this batch has committed; a copy without a title is
    // counted under none, as the read leaves it out.
    void loanOpened(const std::optional<std::string>& catalogId);

private:
    std::string _tenantId;
    std::string _memberRef;
    std::optional<CirculationMemberLibraries> _member;
    std::optional<Json> _memberRow;
    std::optional<Json> _planRule;
    std::map<std::string, std::vector<Json>> _rulesByLibrary;
    std::optional<std::string> _currency;
    std::optional<OrganizationCalendarModule::DueDatePolicy> _dueDatePolicy;
    std::optional<std::map<std::string, long long>> _activeCopiesByTitle;
};

}  // namespace shelvora::collection
