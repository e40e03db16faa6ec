#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/utils/calendar_date.h"

// The periodical summary of an item (frequency, latest and upcoming issue dates, latest schedule
// date, this month's cost) and the shelf location of its current issue, from its data fields and
// CollectionCopyRow maps. Dates are calendar days; "today" is the organization's day.
namespace shelvora::collection {

// The sanitised data fields, with the computed members added to their "periodical" group when the
// item is a periodical (isPeriodicalMetadataPayload).
Json periodicalDataFieldsWithIssueSummary(const Json& dataFields, const std::string& materialTypeKey,
                                          const Json& copyRows, const CalendarDate& today);

// A periodical type key, a "periodical" map in the data fields, or a copy with an issue field.
bool isPeriodicalMetadataPayload(const Json& dataFields, const std::string& materialTypeKey, const Json& copyRows);

// The received shelf locations of the newest issue that is not wholly archived, joined by ", ".
std::string periodicalCurrentShelfLocation(const Json& copyRows);

// One publication step of the frequency: calendar days, months (a day past the month's end
// carries over) or years; an unknown frequency steps 36,500 days.
CalendarDate addPeriodicalFrequency(const CalendarDate& date, const std::string& frequency);

// The first 10 characters of a value's trimmed text as YYYY-MM-DD; none for blank, "-" or no date.
std::optional<CalendarDate> periodicalDateValue(const Json& value);
std::string periodicalFormatDate(const CalendarDate& date);

// Sum of this month's prices of received copies, in minor units summed exactly: "15", "19.50";
// else the stored monthly cost, else "0".
std::string periodicalMonthlyCostValue(const Json& dataFields, const Json& copyRows, const CalendarDate& today);

}  // namespace shelvora::collection
