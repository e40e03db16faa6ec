#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::data_quality {

// What a scan's start counts of the catalogue records, per organization and library: the live
// records whose shared record is there. Kept by triggers on both tables, so that a start reads a
// few rows instead of looking up 300k shared records. Made, or counted again, whenever the tally
// or one of its triggers is missing; otherwise nothing is done. The members a start counts come
// from the dashboard's member tally.
void ensureQualitySourceTallies(sqlite::Connection& db);

// The start's count of `phase` ("members" or "catalog") over the libraries, from the tallies; none
// when they cannot give it: a tally is not kept, or members are counted over several libraries
// (a member of two of them counts once, which per-library counts cannot tell).
std::optional<long long> qualityTalliedSources(sqlite::Connection& db, const std::string& tenantId,
                                               const std::vector<std::string>& libraryIds, const std::string& phase);

}  // namespace shelvora::data_quality
