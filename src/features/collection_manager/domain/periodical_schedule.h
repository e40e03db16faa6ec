#pragma once

#include <optional>
#include <string>

#include "core/utils/calendar_date.h"
#include "features/collection_manager/domain/session_collection_row.h"

// What the periodicals page shows of a title's schedule, computed with the same rules the store
// uses for its summary, so a figure is the same before and after a reload. "today" is always the
// organization's day.
namespace shelvora::periodicals {

std::string periodicalFrequencyText(const SessionCollectionRow& row);
std::optional<CalendarDate> periodicalLatestSchedule(const SessionCollectionRow& row);
// "YYYY-MM-DD", the stored upcoming date as found, or "-".
std::string periodicalUpcomingDateText(const SessionCollectionRow& row);
// "YYYY-MM-DD" or "-".
std::string periodicalLatestIssueDateText(const SessionCollectionRow& row);
// The no-arrival of the latest scheduled date, "-" when an issue of that date arrived or none
// was recorded.
std::string periodicalLatestNoArrivalDateText(const SessionCollectionRow& row);
// This month of the organization, summed in minor units.
std::string periodicalMonthlyCostText(const SessionCollectionRow& row, const CalendarDate& today);

// Regular titles whose expected date is today or has passed (and stays due until an issue or a
// no-arrival is recorded).
bool isPeriodicalDueToday(const SessionCollectionRow& row, const CalendarDate& today);
// 0 while the title is due, else the row's count of current issues.
long long periodicalCurrentIssueCount(const SessionCollectionRow& row, const CalendarDate& today);
// Whether "Record Arrival" and "No Arrival" are offered for the title today.
bool shouldShowPeriodicalArrivalActions(const SessionCollectionRow& row, const CalendarDate& today);

}  // namespace shelvora::periodicals
