#include "core/database/sqlite/modules/collection_items/circulation_renewal_terms.h"

#include <chrono>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/organization_calendar_module.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::collection {

RenewalTerms renewalTerms(SqliteDatabase& database, sqlite::Connection& executor, const std::string& tenantId,
                          const Json& loan, const Json& policy, const std::optional<std::string>& requestedDueAt) {
    const Json* source = &member(member(policy, "renewal"), "renewalDays");
    if (source->is_null()) source = &member(member(policy, "borrowing"), "loanDays");
    RenewalTerms terms;
    terms.days = source->is_null() ? 14 : circulationIntegerOr(*source, 14);
    if (terms.days < 1) terms.days = 1;
    const auto base = parseCirculationTime(executor, memberText(loan, "due_at")).value_or(circulationClockNow(database));
    // A loan due never stays due never: days added to the clock's last instant would wrap.
    const bool dueNever = base == std::chrono::system_clock::time_point::max();
    auto due = dueNever ? base : circulationDaysAfter(base, terms.days);
    if (requestedDueAt) {
        if (const auto requested = parseCirculationTime(executor, *requestedDueAt); requested && *requested < due) {
            due = *requested;
        }
    }
    if (due == std::chrono::system_clock::time_point::max()) {
        terms.dueAt = circulationTimeText(due);
        return terms;
    }
    terms.dueAt = circulationTimeText(database.organizationCalendar().applyLocalCalendarDueDatePolicy(executor, tenantId, due));
    return terms;
}

}  // namespace shelvora::collection
