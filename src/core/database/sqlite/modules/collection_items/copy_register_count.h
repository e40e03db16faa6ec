#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shelvora::sqlite {
class Connection;
}

// The numbered live copies per organization and library, kept by triggers on copies in the
// transaction of every write, so that the accession register's total, when nothing but whose
// copies are listed narrows it, reads a few tally rows instead of counting every copy of the
// organization (about 7k index pages at 600k copies).
//
// copy_register_count: one row per organization, library and status as stored (tally_key is the
// three values, each quote()d, so NULLs and value types stay apart) with the copies that are not
// deleted and have an accession number other than ''. A row may fall to zero copies. The status
// lets the status filter's total read the tally too.
namespace shelvora::collection {

inline constexpr const char* kCopyRegisterCountTable = "copy_register_count";

// Creates the tally and its triggers and counts every copy once when one of them is missing (a new
// store, an older one, or one restored without its triggers). Nothing while the copies table is
// missing; cheap when all is in place.
void ensureCopyRegisterCount(sqlite::Connection& db);

// Whether the tally and every trigger that keeps it exist.
bool copyRegisterCountReady(sqlite::Connection& db);

// The organization's numbered live copies, of every library or of the given ones (none listed:
// none counted), of every status or of those that lower-case to `loweredStatus`. None while the
// tally is not ready.
std::optional<std::int64_t> keptCopyRegisterCount(sqlite::Connection& db, const std::string& tenantId,
                                                  const std::optional<std::vector<std::string>>& libraryIds,
                                                  const std::optional<std::string>& loweredStatus = std::nullopt);

// The libraries (none: a copy of no library) that hold numbered live copies of the organization,
// from the tally. None while the tally is not ready.
std::optional<std::vector<std::optional<std::string>>> copyRegisterLibraries(sqlite::Connection& db,
                                                                             const std::string& tenantId);

}  // namespace shelvora::collection
