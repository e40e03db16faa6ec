#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shelvora::sqlite {
class Connection;
}

// The counted copies added up per organization, library, status and the holding's material type,
// recorded category and reporting department, kept by triggers on copies, holdings and catalogue
// records in the transaction of every write, so the collection reports' figures and groups read a
// few hundred tally rows instead of every copy, holding and record of a library.
//
// copy_report_tally: one row per key (tally_key is the six key values, each quote()d, so NULLs and
// value types stay apart) with the copies, those with a recorded acquisition cost, and the sum of
// those costs in minor units. A row may fall to zero copies; readers skip such rows.
//
// copy_report_tally_holdings: the holdings whose copies count (live, their record present) with the
// key values their copies are counted under. A copy's triggers read this, not the holding, so a
// write to a holding that other triggers carry to its copies moves the copies exactly once, in
// whichever order the triggers run.
//
// A copy counts as the collection reports count it: not deleted, not a placeholder of an issue that
// never arrived (copies.no_arrival), under a live holding whose catalogue record exists.
namespace shelvora::collection {

inline constexpr const char* kCopyReportTallyTable = "copy_report_tally";

// Creates the tally and its triggers and counts every copy once when one of them is missing (a new
// store, an older one, or one restored without its triggers). Nothing while the copies'
// report values (copy_report_values.h) or a table it reads is missing; cheap when all is in place.
void ensureCopyReportTally(sqlite::Connection& db);

// Whether the tally and every trigger that keeps it exist.
bool copyReportTallyReady(sqlite::Connection& db);

// The statement this build makes the tally trigger `name` with, as sqlite_master keeps it; empty
// for a name that is not one of its triggers.
std::string copyReportTallyTriggerSql(std::string_view name);

// The statements that count the copies of the holdings `holdings` (a parenthesised list or
// subquery of holding ids) again under the holdings' values now, as the holding triggers do.
// `rowids`, when given, is a subquery of the same holdings' rowids: they are then read in the
// table's order rather than in the order of their ids.
std::string copyReportTallyRecountSql(const std::string& holdings, const std::string& rowids = {});
// The same for holdings the tally does not count yet (see copyReportTallyCountsAnyOf): nothing of
// theirs is taken out first.
std::string copyReportTallyCountSql(const std::string& holdings, const std::string& rowids = {});
// Whether the tally counts any of the holdings `holdings` (as above).
bool copyReportTallyCountsAnyOf(sqlite::Connection& db, const std::string& holdings);

// The tally's triggers for a new copy and a changed one, and what they come to for every copy of a
// rowid range as it stands, in one grouped statement: for a bulk write that takes them away while it
// appends copies and changes no other.
std::array<std::string_view, 2> copyReportTallyCopyTriggers();
void countCopiesInRowids(sqlite::Connection& db, std::int64_t first, std::int64_t last);

}  // namespace shelvora::collection
