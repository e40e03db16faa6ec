#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// What every removal or transfer of copies shares: the two removal guards, the ending of the
// removed copies' active relations and the recognition of an identifier race in the engine.
// Everything here runs on the caller's executor and opens no transaction.
namespace shelvora::collection {

inline constexpr const char* kCopiesInCirculationMessage =
    "One or more copies are currently in circulation. Return or close the circulation transaction "
    "before removing the copy.";
inline constexpr const char* kCopiesHaveCirculationHistoryMessage =
    "Only unused copies with no circulation, reservation, or transaction history can be deleted.";
inline constexpr const char* kCopyIdentifierRaceMessage =
    "A copy identifier is already used in this library. Please refresh and try again.";

// Throws StateError(kCopiesInCirculationMessage) when any of the copies (deleted ones included)
// is held by an open issue, renewal or reservation. Blank and repeated ids are ignored.
void assertCopiesCanBeRemoved(sqlite::Connection& executor, const std::vector<std::string>& copyIds);

// The ids of the copies that an open issue or renewal holds: a status laid over them would hide
// the loan. Blank and repeated ids are ignored.
std::set<std::string> copiesOnLoan(sqlite::Connection& executor, const std::vector<std::string>& copyIds);

// Throws StateError(kCopiesHaveCirculationHistoryMessage) when any circulation transaction or
// circulation event, in any state and organization, names one of the copies by id or uuid.
void assertCopiesHaveNoCirculationHistory(sqlite::Connection& executor, const std::vector<std::string>& copyIds);

// Ends every active copy_relations row in which one of the given stored copies (copies rows
// with at least id and tenant_id) is parent or child, recording "relation_ended" on each known
// side, with one update for all of them. reason goes on the events and as their batch type.
void closeActiveCopyRelationsForCopies(sqlite::Connection& executor, const std::vector<Json>& copies,
                                       const std::string& reason, const std::optional<std::string>& batchId);

// True for an engine failure (sqlite::SqliteError) caused by a duplicate copy identifier, which
// the checks before a write did not foresee.
bool isCopyIdentifierConstraintError(const std::exception& error);

// Runs work; an engine failure that isCopyIdentifierConstraintError recognises is rethrown as
// StateError(kCopyIdentifierRaceMessage); every other failure passes unchanged.
void mapCopyIdentifierRace(const std::function<void()>& work);

// The copy columns that the batch writes read, in a fixed order, joined by ", "; each preceded by
// "<prefix>." when the trimmed prefix is not empty.
std::string copyMutationSelectColumns(std::string_view prefix = {});

}  // namespace shelvora::collection
