#pragma once

#include <string>

#include "core/database/sqlite/modules/acquisitions/acquisition_scope.h"

namespace shelvora::acquisitions {

// One page of a resource under the query's filters, search and sort:
// {"items", "total", "page", "perPage"}.
Json acqQueryList(sqlite::Connection& db, const std::string& resource, const Json& query, const AcqScope& scope,
                  bool viewAccounts);

// The text with "!", "%" and "_" escaped for LIKE ... ESCAPE '!', then "%": a prefix pattern in
// which the search's own wildcards count literally.
std::string acqPrefixPattern(const std::string& search);

}  // namespace shelvora::acquisitions
