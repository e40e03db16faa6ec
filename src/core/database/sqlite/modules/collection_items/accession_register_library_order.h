#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// The register ordered by library name reads a page library by library: the libraries that hold
// numbered live copies (from the kept count, copy_register_count.h) in name order, each one's
// copies on its accession-number index, until the page is full. Sorting every copy by its
// library's name for one page read the organization's whole register.
namespace shelvora::collection {

// The rowids of one page ordered by library name (copies of no known library, or of a library
// without a name, first ascending and last descending), then accession number and id ascending;
// libraries that share a name have their copies read together. `where` (aliases cp; it names the
// organization, the live and numbered copies) and `args` are the register's copy conditions.
// None while the kept count is not in place.
std::optional<std::vector<std::int64_t>> registerLibraryPage(sqlite::Connection& db, const std::string& tenantId,
                                                             bool ascending, const std::string& where,
                                                             const sqlite::Params& args, int limit, int offset);

}  // namespace shelvora::collection
