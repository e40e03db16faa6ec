#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/acquisitions/acquisition_scope.h"

namespace shelvora::acquisitions {

// The stored row of that id in the scope's organization and library (and of the resource's kind
// for documents); "not_found" when there is none, "invalid_payload" for a resource without a table.
Json acqRow(sqlite::Connection& db, const std::string& resource, const std::string& id, const AcqScope& scope);

// Stored rows as the screens show them: related vendor, budget, order and request names resolved,
// flags as booleans, a budget's available amount, a bill's variance and (with viewAccounts) its
// expense status, an event's actor name; with detail also the lines and the financial document.
// Each related kind is read once for all the rows, with one IN query.
Json acqPresentRows(sqlite::Connection& db, const std::string& resource, const std::vector<Json>& rows, bool detail,
                    bool viewAccounts);
Json acqPresent(sqlite::Connection& db, const std::string& resource, const Json& row, bool detail, bool viewAccounts);

}  // namespace shelvora::acquisitions
