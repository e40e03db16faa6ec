#pragma once

#include <string>

namespace shelvora::sqlite {
class Connection;
}

// Whether a copy's lending restriction restricts lending, stored on each copy
// (copies.lending_restricted, 1 or 0) so that a holding's summary counts its restricted copies
// from a small index instead of reading every copy's metadata. The value is a function of
// copy_metadata_json alone and answers as isRestrictedLendingRestriction does on the copy row
// read back: the first of lendingRestriction, lending_restriction and lendingrestriction that
// holds a non-blank scalar, trimmed and compared whole in any letter case with "reference only",
// "restricted" and "special approval". Metadata that is no JSON restricts nothing. Triggers keep
// the value in step on every insert and metadata change; a one-time fill covers older copies.
namespace shelvora::collection {

// The value as an SQL expression (1 or 0) over the metadata text `m` (a column or NEW.column).
std::string lendingRestrictedValue(const std::string& m);

// Adds the column, its index and triggers, and fills it once. Does nothing while the copies table
// does not exist; may run any number of times.
void ensureLendingRestrictionFlag(sqlite::Connection& db);

// Whether the column and its triggers exist, so that the stored values can be trusted.
bool lendingRestrictionFlagExists(sqlite::Connection& db);

// The condition on a copies row: the stored flag when it can be trusted, else the metadata read.
std::string restrictedCopyCondition(sqlite::Connection& db);

}  // namespace shelvora::collection
