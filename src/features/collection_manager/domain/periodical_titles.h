#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/calendar_date.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/periodical_receiving.h"
#include "features/collection_manager/domain/session_collection_row.h"

// Periodical titles entering and leaving the page: the summary a saved copy table or a new
// title carries, the add form's issue-date default, the default material type, the CSV export,
// and how a batch over selected titles is cut so the store reaches every copy.
namespace shelvora::periodicals {

using Json = nlohmann::ordered_json;

// The row's data fields with the "periodical" group recomputed from `copyRows` (the store's
// summary plus the page's latest no-arrival date). With `clearEmptySchedule` and no rows, the
// three schedule dates become empty and the no-arrival date and monthly cost stay as stored.
Json periodicalDataFieldsWithIssueSummary(const SessionCollectionRow& row, const Json& copyRows, const CalendarDate& today,
                                          bool clearEmptySchedule = false);

// A new title's payload as stored: the standard "issueDate" defaulted to `today`, one copy row per
// "copyCount" (the payload's own rows laid over the standard fields), issue keys made unique,
// "copyCount" the number of rows and the periodical group computed. Throws std::invalid_argument
// when "copyFields", its "standard", "copyRows", "dataFields" or its "basic" is of another kind.
Json periodicalPayloadWithIssueSummary(const Json& payload, const CalendarDate& today, const PeriodicalArrivalStamp& stamp);

// The type with the standard "issueDate" field defaulting to `issueDate` (non-map entries of the
// standard list dropped).
CollectionMaterialTypePreset withPeriodicalIssueDateDefault(const CollectionMaterialTypePreset& type,
                                                            const std::string& issueDate);

// "newspaper" when offered; "book" without any periodical type; else the first type's key.
std::string defaultPeriodicalTypeKey(const std::vector<CollectionMaterialTypePreset>& periodicalTypes);

// One line of "periodicals-export.csv": every cell quoted (inner quotes doubled), a cell that
// would start a formula guarded with a leading "'".
std::string periodicalCsvLine(const std::vector<std::string>& cells);
// The whole file: the lines joined by a line feed, none after the last, no byte-order mark.
std::string periodicalsExportCsv(const std::vector<std::vector<std::string>>& lines);

// The store reaches at most this many copies a request by criteria (when asked to).
inline constexpr long long kPeriodicalBatchCopyLimit = 5000;
// Titles a request holds at most, and titles a slice holds when their copies are not known.
inline constexpr std::size_t kPeriodicalBatchTitleLimit = 1000;
inline constexpr std::size_t kPeriodicalBatchUnknownSlice = 100;

// The selected titles cut into requests, in order: titles whose copy count is known (from the
// loaded rows) go together while their copies stay within the copy limit; the others 100 at a
// time. A title with more copies than the limit goes alone (its answer then says so).
std::vector<std::vector<std::string>> periodicalBatchSlices(const std::vector<std::string>& ids,
                                                            const std::map<std::string, long long>& knownCopies);

// Whether an answer reached the copy limit, so copies of its titles may remain untouched.
bool periodicalBatchReachedLimit(const Json& answer);

}  // namespace shelvora::periodicals
