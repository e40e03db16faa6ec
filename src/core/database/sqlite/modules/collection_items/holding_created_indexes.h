#pragma once

namespace shelvora::sqlite {
class Connection;
}

// The "recent" smart list's count by the holdings' creation time: the live holdings of an
// organization by the moment they were created (as datetime() reads the stored text), and apart
// those without a creation time of their own (the list takes their record's). The count then reads
// the holdings created in the last 30 days, never every holding of the organization.
namespace shelvora::collection {

inline constexpr const char* kHoldingCreatedIndex = "library_catalogs_live_created";
inline constexpr const char* kHoldingUndatedIndex = "library_catalogs_live_undated";

// Creates both indexes; does nothing while the holdings table or its columns are missing.
void ensureHoldingCreatedIndexes(sqlite::Connection& db);

// Whether both indexes exist.
bool holdingCreatedIndexesExist(sqlite::Connection& db);

}  // namespace shelvora::collection
