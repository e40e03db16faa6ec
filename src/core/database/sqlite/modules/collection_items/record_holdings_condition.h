#pragma once

#include <string>
#include <string_view>

namespace shelvora::sqlite {
class Connection;
}

// Triggers on a catalogue record that only work on the holdings of that record skip records that
// have none (a record an import has just made): one indexed probe instead of their statements.
namespace shelvora::collection {

// True when a library catalogue refers to the record whose id `recordId` (an SQL expression) gives.
std::string recordHasHoldings(std::string_view recordId);

// Drops the trigger `name` when it exists and its text lacks `condition` (made by an earlier
// version), so that the caller's CREATE TRIGGER IF NOT EXISTS makes it again in its current form;
// whether it dropped one.
bool dropTriggerWithout(sqlite::Connection& db, const std::string& name, std::string_view condition);

}  // namespace shelvora::collection
