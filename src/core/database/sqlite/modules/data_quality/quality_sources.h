#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::data_quality {

// Rows read per batch of a scan.
inline constexpr int kQualityBatchSize = 100;

// The rows a scan walks, one source per phase ("members", "catalog", "copies"), over the library
// list of the phase's scope key. Sources are paged by id after a cursor, never by offset, so a
// batch costs the same however far the scan has gone. An empty list matches no row.
std::vector<sqlite::Row> qualitySourceBatch(sqlite::Connection& db, const std::string& tenantId,
                                            const std::vector<std::string>& libraryIds, const std::string& phase,
                                            const std::string& cursor);
long long qualitySourceCount(sqlite::Connection& db, const std::string& tenantId,
                             const std::vector<std::string>& libraryIds, const std::string& phase);

// "?, ?, ?" for n values.
std::string placeholders(size_t count);

}  // namespace shelvora::data_quality
