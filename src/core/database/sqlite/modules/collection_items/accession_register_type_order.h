#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// The register ordered by material type (the holding's) reads a page type by type: the types in
// order on the holdings' type index, and each type's copies in accession-number order. Sorting
// every copy by its holding's type for one page read every copy and its holding.
//
// A type's copies are found walking each library's live copies in accession order and testing
// their holding's type, a short way for a common type; a type whose copies the walk meets too
// rarely has its copies read through its holdings and sorted, which is short because they are few.
namespace shelvora::collection {

// The rowids of one page ordered by material type (NULL first ascending, last descending), then
// accession number and id ascending. `where` (aliases cp; it names the organization, the live and
// numbered copies, and leaves out the holdings that cannot be listed) and `args` are the register's
// copy conditions; `libraries` the libraries whose copies are listed (none: every library). None
// while the kept count or an index the walk reads is not in place.
// How far a library's copies are walked for one type: the first read's rows (0: twice the rows
// asked, at least 32; each next read doubles them), and the most copies walked before the type's
// copies are sorted instead.
struct RegisterTypeWalk {
    std::int64_t firstRead = 0;
    std::int64_t mostWalked = 4096;
};

std::optional<std::vector<std::int64_t>> registerTypePage(sqlite::Connection& db, const std::string& tenantId,
                                                          bool ascending, const std::string& where,
                                                          const sqlite::Params& args,
                                                          const std::optional<std::vector<std::string>>& libraries,
                                                          int limit, int offset, RegisterTypeWalk walk = {});

}  // namespace shelvora::collection
