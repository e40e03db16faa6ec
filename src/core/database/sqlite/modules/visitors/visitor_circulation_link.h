#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::visitors {

// Inside the caller's transaction: the member's open visit in the library (opened as a member
// visit by "circulation", "returning" for "item_returned" and "borrowing" otherwise, with its
// "entry" audit row, when there is none), with one activity for the circulation transaction (an
// activity of that kind already recorded for it is left as it is). Returns the serialised visit.
nlohmann::ordered_json associateVisitorCirculationInTransaction(sqlite::Connection& transaction,
                                                                const std::string& activityType,
                                                                const std::string& libraryId,
                                                                const std::string& memberId,
                                                                const std::string& circulationTransactionId,
                                                                const std::string& tenantId,
                                                                const std::string& actorId, const std::string& now);

}  // namespace shelvora::visitors
