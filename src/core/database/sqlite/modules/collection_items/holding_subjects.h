#pragma once

#include <string>
#include <string_view>

namespace shelvora::sqlite {
class Connection;
}

// The subject each live holding is listed under (the library's own subject in its metadata, else
// the first subject of the shared catalogue record), kept by triggers on holdings and catalogue
// records in the transaction of every write, so that the collection reports' subject filter lists
// a library's subjects by index seeks instead of reading every holding and its record.
//
// holding_subjects: one row per live holding with a record and a subject that is text with
// something besides spaces; indexed by organization, library and subject.
//
// Holdings a bulk write inserts or changes under a holding upkeep deferral are worked out at its
// end (holding_upkeep_deferral.h), like the collection reports' copy tally.
namespace shelvora::collection {

inline constexpr const char* kHoldingSubjectsTable = "holding_subjects";
inline constexpr const char* kHoldingSubjectsIndex = "idx_holding_subjects_library_subject";
inline constexpr std::string_view kHoldingSubjectsRecordInsertTrigger = "holding_subjects_v1_records_insert";

// Creates the list and its triggers and fills it once from every holding when one of them is
// missing (a new store, an older one, or one restored without its triggers). Nothing while a table
// it reads is missing; cheap when all is in place.
void ensureHoldingSubjects(sqlite::Connection& db);

// Whether the list and every trigger that keeps it exist.
bool holdingSubjectsReady(sqlite::Connection& db);

// The statements that list the holdings `holdings` (a parenthesised list or subquery of holding
// ids) again as they stand now.
std::string holdingSubjectsRefreshSql(const std::string& holdings);

// The statement this build makes the trigger `name` with, as sqlite_master keeps it; empty for a
// name that is not one of its triggers.
std::string holdingSubjectsTriggerSql(std::string_view name);

}  // namespace shelvora::collection
