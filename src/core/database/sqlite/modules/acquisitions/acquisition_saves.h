#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/acquisitions/acquisition_scope.h"

namespace shelvora::acquisitions {

// Creates (no id) or updates (id given, version checked) a vendor, budget, request or bill and
// answers {"item": the presented record in detail}. A request's lines are replaced as a whole.
Json acqSave(sqlite::Connection& db, const AcqScope& scope, const std::string& resource,
             const std::optional<std::string>& id, const Json& payload, bool viewAccounts);

// A request's lines: a list of 1 to 100 maps, each checked and completed with received
// quantity 0.
Json acqLines(const Json& value);

// Deletes a vendor that no document names, for good; {"item": the vendor's stored row}.
Json acqDeleteVendor(sqlite::Connection& db, const AcqScope& scope, const std::string& id, const Json& payload);

// Writes the changes to a stored row with its version raised by one and "updated_at" now; the row
// holds the new values afterwards.
void acqPatch(sqlite::Connection& db, const AcqScope& scope, const std::string& resource, Json& row,
              const Json& changes);

// Fresh record ids in ascending order, so rows written in one step keep their order when read
// back ordered by id.
std::vector<std::string> acqOrderedIds(std::size_t count);

}  // namespace shelvora::acquisitions
