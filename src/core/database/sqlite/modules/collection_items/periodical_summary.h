#pragma once

#include <functional>
#include <initializer_list>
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
// The same, asking for the day only when the item is a periodical: finding the organization's day
// reads the store, which most items (books) never need.
Json periodicalDataFieldsWithIssueSummary(const Json& dataFields, const std::string& materialTypeKey,
                                          const Json& copyRows, const std::function<CalendarDate()>& today);
// The same for data fields already sanitised for the organization's record.
Json periodicalSanitisedDataFieldsWithIssueSummary(Json fields, const std::string& materialTypeKey, const Json& copyRows,
                                                   const std::function<CalendarDate()>& today);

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

// The pieces the summary is made of, shared with the screens so a title shows the dates the
// store keeps. Frequency: the first usable "frequency", "publicationFrequency" or
// "periodicalFrequency" of the data fields (top level, then each group), "Daily" when none.
std::string periodicalFrequencyValue(const Json& dataFields);
// "Irregular" (any case, spaces around) or "-": no next date is ever computed.
bool isIrregularPeriodicalFrequency(const std::string& frequency);
// The first usable value of the names in the data fields (top level, then each map group).
std::string periodicalNestedString(const Json& dataFields, std::initializer_list<const char*> names);
bool isMissingPeriodicalCopy(const Json& copy);
// The latest issue, publication or cover date of every copy (missing ones included), else the
// stored schedule date.
std::optional<CalendarDate> periodicalLatestScheduleDate(const Json& dataFields, const Json& copyRows);
// The latest such date of the copies that are not missing, else the stored latest issue date.
std::optional<CalendarDate> periodicalLatestIssueDate(const Json& dataFields, const Json& copyRows);
// The next expected issue: the schedule date one frequency step on, else the stored upcoming date
// ("" when none).
std::string periodicalUpcomingIssueDate(const Json& dataFields, const Json& copyRows);

// Sum of this month's prices of received copies, in minor units summed exactly: "15", "19.50";
// else the stored monthly cost, else "0".
std::string periodicalMonthlyCostValue(const Json& dataFields, const Json& copyRows, const CalendarDate& today);

}  // namespace shelvora::collection
