#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/accession_register_count.h"

namespace shelvora {
class SqliteDatabase;
}

// A register search that no index narrows (a term too short for the trigram indexes) tests every
// numbered copy of the organization. Read at once, its count held the store for seconds; it is
// read instead range by range of each library's register order (accession number regardless of
// letter case, then id), each range a short read of its own with the store free between. The same
// walk keeps, per library, the first copies a page of the register's default order can take; the
// page is then ordered from those few. A copy written across the walk's position meanwhile may be
// counted twice or not at all, as with any count taken while the register changes.
namespace shelvora::collection {

// Index entries per range: a few tens of milliseconds of the search's tests on each.
inline constexpr long long kRegisterEntriesPerRead = 1024;

struct RegisterWalk {
    std::int64_t total = 0;
    // The rowids the page is chosen from: per library the first `needed` matching copies in the
    // order, with every copy sharing the last one's accession number.
    std::vector<std::int64_t> pageCandidates;
};

// Walks the numbered live copies of `tenantId` (of `libraries` alone when given, else of every
// library its copies name) that pass `conditions`, whose copy conditions name "cp.deleted_at IS
// NULL" and "cp.accession_number <> ''" (the register order index holds only those copies).
RegisterWalk walkRegisterInRanges(SqliteDatabase& database, const AccessionRegisterConditions& conditions,
                                  const std::string& tenantId,
                                  const std::optional<std::vector<std::string>>& libraries, bool ascending,
                                  std::int64_t needed, long long entriesPerRead = kRegisterEntriesPerRead);

}  // namespace shelvora::collection
